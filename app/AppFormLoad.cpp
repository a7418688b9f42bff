// Opening a book: read on the loader's thread while the window stays
// usable, then taken on the window's thread at a quiet moment.

#include <QApplication>
#include <QStatusBar>
#include <QTimer>

#include "app/AppForm.h"
#include "app/BookLoader.h"
#include "support/PathString.h"
#include "ui/PathName.h"

namespace {
// How soon a book that could not be taken yet is tried again.
constexpr int kTakeAgainMs = 50;
}  // namespace

void TBroltMemoAppForm::OpenDocument(const std::string& path) {
    const std::string target = DocumentFlow::OpenTarget(path);
    loader->Start(target);
    // The busy cursor of work in the background: the window still answers.
    setCursor(Qt::BusyCursor);
    statusBar()->showMessage(
        QString("「%1」を読み込んでいます…").arg(FromPath(path_string(target).file_name())));
    UpdateActions();
    UpdateMenuState();
}

bool TBroltMemoAppForm::Loading() const {
    return loader->Busy();
}

void TBroltMemoAppForm::TakeLoadedBook() {
    // Never under a dialog, a box or an open menu, nor within a flow: they
    // work on the book as it is.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || flow->Busy()) {
        QTimer::singleShot(kTakeAgainMs, this, [this] { TakeLoadedBook(); });
        return;
    }
    std::optional<BookLoader::Loaded> loaded = loader->Take();
    if (!loaded) {
        return;  // dropped, or taken already
    }
    unsetCursor();
    statusBar()->clearMessage();
    const bool read = flow->Opened(*loaded);
    if (read) {
        loader->Discard(std::move(loaded->book));  // the previous book
        // A search in force is the new book's: its hits, never the old one's.
        search.Rerun(memoDoc.Data());
        // The watch follows the book from now on; a change made while it
        // was being read shows at this look.
        QMetaObject::invokeMethod(
            this, [this] { LookAtDisk(); }, Qt::QueuedConnection);
    }
    RefreshEntryList(true);
    UpdateActions();
    UpdateMenuState();
    emit BookOpened(read);
}
