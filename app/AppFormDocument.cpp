// Start and close of the main window, what the document flow tells it, and
// its settings.

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QToolBar>

#include <exception>

#include "app/AppForm.h"
#include "app/DocumentFlow.h"
#include "app/MemoBrowser.h"
#include "app/RecentUsedFilesMenu.h"
#include "app/RomajiLoader.h"
#include "app/SearchField.h"
#include "app/StatusPanels.h"
#include "app/WindowPlacement.h"
#include "support/Collation.h"
#include "support/Message.h"
#include "support/PathString.h"
#include "ui/MessageBoxes.h"
#include "ui/PathName.h"
#include "ui/Settings.h"

void TBroltMemoAppForm::FormCreate(const std::vector<std::string>& files) {
    recentFiles->ReadFromIni(GetIniFile());
    SetNumericOrdering(ReadNumericOrder());  // before any book is read

    const IniFile& ini = GetIniFile();
    placement->RestoreBounds(ini);
    const WindowLayout layout =
        ReadWindowLayout({geometry().width() / 3, !tbBasic->isHidden(), !statusBar()->isHidden()});
    browser->SetListWidth(layout.listWidth, geometry().width());
    tbBasic->setVisible(layout.showToolBar);
    statusBar()->setVisible(layout.showStatusBar);
    placement->RestoreState(ini);
    placement->MarkChanged();

    ApplyFonts();
    statusPanels->Adjust();
    if (!files.empty()) {
        flow->Open(files.front());
        StartInstances({files.begin() + 1, files.end()});
    } else if (ReadOpenLastFile()) {
        const path_string last = recentFiles->FileAt(0);
        if (!last.empty()) {
            flow->Open(last);
        }
    }
    UpdateTitle();
    searchSwitches = ReadSearchSwitches();
    ApplySearchSwitches();
    browser->ShowBook(true);
}

void TBroltMemoAppForm::UpdateTitle() {
    const path_string name(memoDoc.FileName());
    const QString shown = name.empty() ? QString::fromStdString(Message(MessageId::Untitled))
                                       : FromPath(name.file_name());
    setWindowTitle(shown + QString::fromStdString(Message(MessageId::TitleSuffix)));
    UpdateFileState();
}

void TBroltMemoAppForm::UpdateFileState() {
    statusPanels->ShowFileState({memoDoc.ReadOnly(), memoDoc.GetModified(), flow->Notice(),
                                 flow->NoticeReason(), memoDoc.Data().Encoding()});
    // The search field checks its text against what the book can hold.
    if (edtSearch) {
        edtSearch->SetEncoding(memoDoc.Data().Encoding());
    }
}

void TBroltMemoAppForm::BookOpened(bool) {
    // A failed open keeps the book shown; a new one shows with its own hits.
    browser->ShowBook(true);
    UpdateActions();
}

void TBroltMemoAppForm::StartInstances(const std::vector<std::string>& files) {
    const QString program = QCoreApplication::applicationFilePath();
    for (const std::string& path : files) {
        Seam().StartDetached(program, {PathArgument(path)});
    }
}

void TBroltMemoAppForm::OpenDroppedFiles(const std::vector<std::string>& files) {
    if (!files.empty() && flow->MayDiscard(DiscardFor::Replace)) {
        flow->Open(files.front());
        StartInstances({files.begin() + 1, files.end()});
    }
}

bool TBroltMemoAppForm::FormCloseQuery() {
    return flow->MayDiscard(DiscardFor::Quit);
}

void TBroltMemoAppForm::FormClose() {
    flow->DropLoad();  // a book still being read is not wanted any more
    // A settings file that cannot be written is reported, but does not keep
    // the user from quitting.
    try {
        placement->Store(GetIniFile());
        WriteWindowLayout({browser->ListWidth(), !tbBasic->isHidden(), !statusBar()->isHidden()});
        recentFiles->WriteToIni(GetIniFile());
    } catch (const std::exception& e) {
        ShowException(this, e);
    }
}

void TBroltMemoAppForm::LeaveWork() {
    flow->DropLoad();
    browser->AbandonSearches();
    romaji->Abandon();
}

void TBroltMemoAppForm::ApplyFonts() {
    QFont headword = font();
    StringToFont(ReadFontDescriptor(0, FontToString(font())), headword);
    QFont content = font();
    StringToFont(ReadFontDescriptor(1, FontToString(font())), content);
    browser->ApplyFonts(headword, content);
}
