#include "app/AppForm.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "app/DiskWatch.h"
#include "app/EntryListModel.h"
#include "app/HeadwordView.h"
#include "app/RecentUsedFilesMenu.h"
#include "app/StatusPanels.h"
#include "support/Message.h"

namespace {
// The designed client area (below the menu bar).
constexpr int kClientWidth = 472;
constexpr int kClientHeight = 318;
constexpr int kListWidth = 136;
}  // namespace

TBroltMemoAppForm::TBroltMemoAppForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("BroltMemoAppForm");
    setWindowTitle(QString::fromStdString(Message(MessageId::AppName)));
    setWindowIcon(QIcon(":/icons/brolteck-memo.svg"));
    setFont(QFont("ＭＳ Ｐゴシック", 9));
    // No tool-bar toggling menu on the window's background.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // A file dropped anywhere on the window opens: the read-only content
    // and the list pass drops on to it.
    setAcceptDrops(true);

    CreateActions();
    BuildMenus();
    BuildToolBar();
    BuildSearchField();
    BuildWidgets();
    recentFiles = std::make_unique<RecentUsedFilesMenu>(
        FileMenu, SettingItem, [this](QAction* item) { RecentFileClick(item); }, 5);
    flow = std::make_unique<DocumentFlow>(
        this, memoDoc, *recentFiles,
        DocumentFlow::Hooks{[this] { UpdateTitle(); }, [this] { KeepSelectedHeadword(); },
                            [this] { ShowReplacedBook(); }});
    diskWatch = new DiskWatch([this] { LookAtDisk(); }, this);
    loader = std::make_unique<BookLoader>([this] { TakeLoadedBook(); });

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    // The idle hook: bounds tracking and the actions' enabled states run
    // whenever the event loop is about to wait.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                AppIdle();
                UpdateActions();
                UpdateFileState();
            });
    // And once more right before a shortcut is matched.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !qobject_cast<QMenuBar*>(now)) {
            lastControl = now;
        }
    });
}

TBroltMemoAppForm::~TBroltMemoAppForm() {
    qApp->removeEventFilter(this);
}

void TBroltMemoAppForm::BuildWidgets() {
    spltEntry = new QSplitter(Qt::Horizontal, this);
    spltEntry->setObjectName("spltEntry");
    spltEntry->setHandleWidth(4);
    spltEntry->setChildrenCollapsible(false);

    treeEntryWord = new QListView(spltEntry);
    treeEntryWord->setObjectName("treeEntryWord");
    treeEntryWord->setMinimumWidth(16);
    treeEntryWord->setUniformItemSizes(true);
    treeEntryWord->setIconSize(QSize(16, 16));
    treeEntryWord->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeEntryWord->setSelectionMode(QAbstractItemView::SingleSelection);
    entryModel = new EntryListModel(memoDoc.Data(), this);
    entryModel->SetHits(&search);
    treeEntryWord->setModel(entryModel);
    connect(treeEntryWord->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { treeEntryWordChange(); });
    treeEntryWord->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(treeEntryWord, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowEntryPopup(pos); });

    pnlContent = new QWidget(spltEntry);
    pnlContent->setObjectName("pnlContent");
    pnlContent->setMinimumWidth(16);
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    headwordView = new HeadwordView(pnlContent);
    lblEntryWord = headwordView->Label();
    layout->addWidget(headwordView);

    memoContent = new QPlainTextEdit(pnlContent);
    memoContent->setObjectName("memoContent");
    memoContent->setReadOnly(true);
    memoContent->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memoContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette face = memoContent->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    memoContent->setPalette(face);
    memoContent->setEnabled(false);
    layout->addWidget(memoContent, 1);

    // The list keeps its width when the window is resized.
    spltEntry->setStretchFactor(0, 0);
    spltEntry->setStretchFactor(1, 1);
    spltEntry->setSizes({kListWidth, kClientWidth - kListWidth - spltEntry->handleWidth()});
    setCentralWidget(spltEntry);

    // The status bar's own message area shows the hints; the panels are
    // permanent labels.
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    statusPanels = std::make_unique<StatusPanels>(bar);

    // The keys go to the list at start, not to the search field before it.
    treeEntryWord->setFocus();
}

void TBroltMemoAppForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TBroltMemoAppForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    switch (event->type()) {
        case QEvent::WindowStateChange: {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool was = change->oldState() & Qt::WindowMinimized;
            const bool is = windowState() & Qt::WindowMinimized;
            if (is && !was) {
                placement.Minimized();
            } else if (was && !is) {
                placement.Restored();
            }
            placement.MarkChanged();
            break;
        }
        case QEvent::ActivationChange:
            // Coming back to the window: another program may have changed
            // the book meanwhile. After the activation has been handled, as
            // the look may ask something.
            if (isActiveWindow()) {
                QMetaObject::invokeMethod(
                    this, [this] { LookAtDisk(); }, Qt::QueuedConnection);
            }
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // System font or metrics changed: the position panel is re-measured.
            if (statusPanels) {
                AdjustStatusPanels();
            }
            break;
        default:
            break;
    }
}

namespace {

// The local files among the dragged items, as the bytes of their names: a
// URL keeps bytes that are no UTF-8 percent-encoded.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                files.push_back(
                    QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                        .toStdString());
            }
        }
    }
    return files;
}

}  // namespace

void TBroltMemoAppForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void TBroltMemoAppForm::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty()) {
        return;
    }
    event->acceptProposedAction();
    // After the drop has ended: the question is modal, and the program the
    // file came from waits for the drop's end.
    QMetaObject::invokeMethod(
        this, [this, files] { OpenDroppedFiles(files); }, Qt::QueuedConnection);
}

void TBroltMemoAppForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    placement.MarkChanged();
}

void TBroltMemoAppForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placement.MarkChanged();
}

void TBroltMemoAppForm::AppIdle() {
    placement.Idle();
}

bool TBroltMemoAppForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            UpdateActions();
            UpdateMenuState();  // Ctrl+A works exactly while the content has the focus
            // The read-only content would take Ctrl+C, Ctrl+Z and the like for
            // itself; the window's commands come first.
            if ((watched == memoContent || watched == treeEntryWord) &&
                IsWindowShortcut(static_cast<QKeyEvent*>(event))) {
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (watched == treeEntryWord) {
                const auto* key = static_cast<QKeyEvent*>(event);
                // "/" goes to the search field, as in many a list.
                if (key->key() == Qt::Key_Slash &&
                    (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                    actFocusSearch->trigger();
                    return true;
                }
                // Enter on a row edits it, as a double click does.
                if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                    (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                    QMetaObject::invokeMethod(
                        this, [this] { treeEntryWordDblClick(); }, Qt::QueuedConnection);
                    return true;
                }
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == treeEntryWord->viewport()) {
                // After the click has been handled: the dialog is modal.
                QMetaObject::invokeMethod(
                    this, [this] { treeEntryWordDblClick(); }, Qt::QueuedConnection);
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}
