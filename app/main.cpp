#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/AppForm.h"
#include "app/CommandLine.h"
#include "app/PrintCommand.h"
#include "app/Startup.h"

namespace {

// Shows the window until it closes; returns the event loop's status. The
// window is never destroyed (see main), but the application is: its end
// hands what the program put on the clipboard to the desktop's clipboard
// manager, and leaves the display server cleanly.
int RunWindow(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    const std::vector<std::string> files = FileArguments(argc, argv);
    SetUpApplication(app);
    auto* window = new TBroltMemoAppForm;
    window->FormCreate(files);
    window->show();
    const int status = QApplication::exec();
    // A read, a search or the dictionary's load tells nothing more.
    window->LeaveWork();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered on the terminal, also where there is no display.
    if (AsksForInformation(argc, argv)) {
        return ShowInformation(argc, argv);
    }
    std::string pdf;
    if (AsksForPdf(argc, argv, pdf)) {
        // No window: where there is no display, none is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QApplication app(argc, argv);
        const std::vector<std::string> books = FileArguments(argc, argv);
        SetUpApplication(app);
        return PrintBookToPdf(pdf, books);
    }
    if (!DisplayAvailable()) {
        return 1;
    }
    // A save beyond the file-size limit must fail with a message, not end
    // the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const int status = RunWindow(argc, argv);
    // The window has closed: what the user has is saved or given up, and the
    // settings file is written (every write reaches it at once, and no lock
    // is held between them). What is left is work nobody waits for: a book
    // still being read, a search, the romaji dictionary's load, each on a
    // thread of its own, and the memory of the book shown, its hits and its
    // history. The process ends here without running the destructors of
    // statics, which those threads may still be using, and without freeing
    // the memory piece by piece: the system takes it back whole.
    std::fflush(nullptr);
    std::_Exit(status);
}
