// Start and close of the main window, the document flows it offers its
// commands, and its settings.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <exception>

#include "app/AppForm.h"
#include "app/DiskWatch.h"
#include "app/RecentUsedFilesMenu.h"
#include "support/Message.h"
#include "support/PathString.h"
#include "ui/MessageBoxes.h"
#include "ui/PathName.h"
#include "ui/Settings.h"

namespace {
// How long the status bar tells that the book was read again.
constexpr int kReloadedNoticeMs = 15000;
}  // namespace

void TBroltMemoAppForm::FormCreate(const QStringList& arguments) {
    std::vector<std::string> files;
    for (const QString& name : arguments) {
        files.push_back(ToPath(name));
    }
    FormCreate(files);
}

void TBroltMemoAppForm::FormCreate(const std::vector<std::string>& files) {
    recentFiles->ReadFromIni(GetIniFile());
    LoadWindowSettings();
    placement.MarkChanged();
    ApplyFonts();
    AdjustStatusPanels();
    if (!files.empty()) {
        OpenDocument(files.front());
        StartInstances({files.begin() + 1, files.end()});
    } else if (ReadOpenLastFile()) {
        const path_string last = recentFiles->FileAt(0);
        if (!last.empty()) {
            OpenDocument(last);
        }
    }
    RefreshEntryList(true);
}

void TBroltMemoAppForm::UpdateTitle() {
    const path_string name(memoDoc.FileName());
    const QString shown = name.empty() ? QString::fromStdString(Message(MessageId::Untitled))
                                       : FromPath(name.file_name());
    setWindowTitle(shown + QString::fromStdString(Message(MessageId::TitleSuffix)));
    diskWatch->Follow(memoDoc.FileName());
    UpdateFileState();
}

void TBroltMemoAppForm::NewDocument() {
    flow->New();
    ClearSearch();
}

SaveResult TBroltMemoAppForm::SaveDocument(bool useCurrentName) {
    return flow->Save(useCurrentName);
}

void TBroltMemoAppForm::LookAtDisk() {
    // Never under a modal dialog or box: the edit dialog works on the book
    // as it is. Closing it activates the window, which looks then. Nor while
    // a book is being read: it replaces this one, and is looked at when taken.
    if (QApplication::activeModalWidget() || Loading()) {
        return;
    }
    if (flow->LookAtDisk()) {
        statusBar()->showMessage("ディスク上で変更されたため読み込み直しました", kReloadedNoticeMs);
    }
    UpdateFileState();
}

bool TBroltMemoAppForm::QuerySaveModified() {
    return flow->MayDiscard(DiscardFor::Replace);
}

void TBroltMemoAppForm::RecentFileClick(QAction* sender) {
    // Taken before the question: saving an unnamed book there puts its new
    // name at the top of the list and shifts the entries.
    const path_string clicked = recentFiles->FileOf(sender);
    if (QuerySaveModified()) {
        OpenDocument(clicked);
    }
}

void TBroltMemoAppForm::StartInstances(const std::vector<std::string>& files) {
    const QString program = QCoreApplication::applicationFilePath();
    for (const std::string& path : files) {
        Seam().StartDetached(program, {PathArgument(path)});
    }
}

void TBroltMemoAppForm::OpenDroppedFiles(const std::vector<std::string>& files) {
    if (!files.empty() && QuerySaveModified()) {
        OpenDocument(files.front());
        StartInstances({files.begin() + 1, files.end()});
    }
}

bool TBroltMemoAppForm::FormCloseQuery() {
    return flow->MayDiscard(DiscardFor::Quit);
}

void TBroltMemoAppForm::FormClose() {
    loader->Cancel();  // a book still being read is not wanted any more
    // A settings file that cannot be written is reported, but does not keep
    // the user from quitting.
    try {
        SaveWindowSettings();
        recentFiles->WriteToIni(GetIniFile());
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

QString TBroltMemoAppForm::ReadFontSetting(int index) const {
    return ReadFontDescriptor(index, FontToString(font()));
}

void TBroltMemoAppForm::ApplyFonts() {
    QFont headword = font();
    StringToFont(ReadFontSetting(0), headword);
    lblEntryWord->setFont(headword);
    QFont content = font();
    StringToFont(ReadFontSetting(1), content);
    memoContent->setFont(content);
}

void TBroltMemoAppForm::LoadWindowSettings() {
    const IniFile& ini = GetIniFile();
    placement.RestoreBounds(ini);
    const WindowLayout layout =
        ReadWindowLayout({geometry().width() / 3, !tbBasic->isHidden(), !statusBar()->isHidden()});
    const int client = geometry().width();
    const int list =
        std::clamp(layout.listWidth, 16, std::max(16, client - 16 - spltEntry->handleWidth()));
    spltEntry->setSizes({list, std::max(16, client - list - spltEntry->handleWidth())});
    tbBasic->setVisible(layout.showToolBar);
    statusBar()->setVisible(layout.showStatusBar);
    placement.RestoreState(ini);
}

void TBroltMemoAppForm::SaveWindowSettings() {
    placement.Store(GetIniFile());
    WriteWindowLayout({treeEntryWord->width(), !tbBasic->isHidden(), !statusBar()->isHidden()});
}
