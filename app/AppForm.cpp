#include "app/AppForm.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include <algorithm>

#include "app/DocumentFlow.h"
#include "app/MemoBrowser.h"
#include "app/MemoCopy.h"
#include "app/RecentUsedFilesMenu.h"
#include "app/RomajiLoader.h"
#include "app/StatusPanels.h"
#include "app/WindowPlacement.h"
#include "support/Message.h"
#include "support/PathString.h"
#include "ui/MessageBoxes.h"
#include "ui/UiSeam.h"

namespace {
// The designed client area (below the menu bar).
constexpr int kClientWidth = 472;
constexpr int kClientHeight = 318;
// Room beside the tool bar's own width, so that the search field is not
// squeezed to its least.
constexpr int kToolBarRoom = 80;
// How long the status bar tells that the book was read again.
constexpr int kReloadedNoticeMs = 15000;
}  // namespace

TBroltMemoAppForm::TBroltMemoAppForm(QWidget* parent)
    : QMainWindow(parent), placement(std::make_unique<WindowPlacement>(this)) {
    setObjectName("BroltMemoAppForm");
    setWindowTitle(QString::fromStdString(Message(MessageId::AppName)));
    setWindowIcon(QIcon(":/icons/brolteck-memo.svg"));
    setFont(QFont("ＭＳ Ｐゴシック", 9));
    // No tool-bar toggling menu on the window's background.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // A file dropped anywhere on the window opens: the read-only content
    // and the list pass drops on to it.
    setAcceptDrops(true);

    romaji = new RomajiLoader(this);
    CreateActions();
    BuildMenus();
    BuildWidgets();
    BuildToolBar();
    // The designed size where nothing is stored, wide enough for the whole
    // tool bar, within the screen.
    QSize first(std::max(kClientWidth, tbBasic->sizeHint().width() + kToolBarRoom),
                kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        first = first.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    resize(first);

    // The enabled states follow what they depend on, as it changes.
    memoDoc.SetChangeListener([this] {
        UpdateActions();
        UpdateFileState();
    });
    connect(browser, &MemoBrowser::SelectionChanged, this, &TBroltMemoAppForm::UpdateActions);
    connect(romaji, &RomajiLoader::Loaded, this, [this] {
        if (!romaji->Available()) {
            statusBar()->showMessage(romaji->Unavailable().section('\n', 0, 0));
        }
        ApplySearchSwitches();  // the search in force, read as romaji now
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !qobject_cast<QMenuBar*>(now)) {
            lastControl = now;
        }
        UpdateActions();
    });
    // Placement: a pending outer size is applied, and the normal bounds
    // noted, whenever the event loop is about to wait.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { placement->Idle(); });
    UpdateActions();
}

TBroltMemoAppForm::~TBroltMemoAppForm() {
    // The widgets go before the window's own members: nothing they tell on
    // their way out may reach the window any more.
    memoDoc.SetChangeListener({});
    QObject::disconnect(qApp, nullptr, this, nullptr);
    browser->disconnect();
    flow->disconnect();
}

void TBroltMemoAppForm::BuildWidgets() {
    browser = new MemoBrowser(memoDoc, this);
    setCentralWidget(browser);
    // The window's shortcuts come first in the two views (see eventFilter).
    browser->List()->installEventFilter(this);
    browser->ContentView()->installEventFilter(this);
    connect(browser, &MemoBrowser::EditRequested, this, [this] {
        // As its rule allows, asked right now: a disabled action does not run.
        UpdateActions();
        Act(Command::EditMemo)->trigger();
    });
    connect(browser, &MemoBrowser::ContextMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();
        puMainMenu->popup(at);
    });

    // The status bar's own message area shows the hints; the panels are
    // permanent labels.
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setAccessibleName("ステータスバー");
    bar->setSizeGripEnabled(false);
    statusPanels = std::make_unique<StatusPanels>(bar);
    connect(browser, &MemoBrowser::PositionChanged, this,
            [this](int position, int count) { statusPanels->ShowPosition(position, count); });
    connect(browser, &MemoBrowser::HitsChanged, this, [this](const std::string& text, int count) {
        statusPanels->ShowHits(!text.empty(), count);
        UpdateActions();
    });

    memoCopy = new MemoCopy(this);
    connect(memoCopy, &MemoCopy::Copied, this, [this] {
        if (statusBar()->currentMessage() == kCopyingMemo) {
            statusBar()->clearMessage();
        }
    });

    recentFiles = std::make_unique<RecentUsedFilesMenu>(
        findChild<QMenu*>("FileMenu"), Act(Command::Setting),
        [this](QAction* item) {
            // Taken before the question: saving an unnamed book there puts
            // its new name at the top of the list and shifts the entries.
            const path_string clicked = recentFiles->FileOf(item);
            if (flow->MayDiscard(DiscardFor::Replace)) {
                flow->Open(clicked);
            }
        },
        5);
    flow = new DocumentFlow(this, memoDoc, *recentFiles);
    // What the window waits for in the background, in the status bar.
    const auto showBusy = [this] {
        statusPanels->ShowBusy(flow->Loading()        ? loadingText
                               : browser->Searching() ? QString("検索しています…")
                                                      : QString());
        UpdateActions();
    };
    connect(flow, &DocumentFlow::LoadStarted, this, [this, showBusy](const QString& name) {
        loadingText = QString("「%1」を読み込んでいます…").arg(name);
        showBusy();
    });
    connect(flow, &DocumentFlow::LoadEnded, this, showBusy);
    connect(browser, &MemoBrowser::SearchingChanged, this, showBusy);
    // A search from the find dialog, once through.
    connect(browser, &MemoBrowser::FindEnded, this, [this](int count) {
        if (count > 0) {
            Seam().Beep();
        } else {
            ShowMessageId(this, MessageId::NotFound, MB_ICONINFORMATION);
        }
    });
    connect(flow, &DocumentFlow::Opened, this, &TBroltMemoAppForm::BookOpened);
    connect(flow, &DocumentFlow::FileNameChanged, this, &TBroltMemoAppForm::UpdateTitle);
    connect(flow, &DocumentFlow::FileStateChanged, this, [this] {
        UpdateFileState();
        UpdateActions();
    });
    connect(flow, &DocumentFlow::Replacing, browser, &MemoBrowser::KeepSelection);
    connect(flow, &DocumentFlow::Replaced, browser, &MemoBrowser::ShowKeptSelection);
    connect(flow, &DocumentFlow::Said, this,
            [this](const QString& text) { statusBar()->showMessage(text, kReloadedNoticeMs); });
    connect(flow, &DocumentFlow::Reloaded, this, [this] {
        statusBar()->showMessage("ディスク上で変更されたため読み込み直しました", kReloadedNoticeMs);
    });

    // The keys go to the list at start, not to the search field before it.
    browser->List()->setFocus();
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
                placement->Minimized();
            } else if (was && !is) {
                placement->Restored();
            }
            placement->MarkChanged();
            break;
        }
        case QEvent::ActivationChange:
            // Coming back to the window: another program may have changed
            // the book meanwhile. After the activation has been handled, as
            // the look may ask something.
            if (isActiveWindow()) {
                QMetaObject::invokeMethod(flow, &DocumentFlow::LookAtDisk, Qt::QueuedConnection);
            }
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // System font or metrics changed: the position panel is re-measured.
            if (statusPanels) {
                statusPanels->Adjust();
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
    placement->MarkChanged();
}

void TBroltMemoAppForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placement->MarkChanged();
}

bool TBroltMemoAppForm::eventFilter(QObject* watched, QEvent* event) {
    // The read-only content and the list would take Ctrl+C, Ctrl+Z and the
    // like for themselves; the window's commands come first.
    if (event->type() == QEvent::ShortcutOverride &&
        IsWindowShortcut(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
