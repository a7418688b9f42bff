#include <csignal>

#include <QApplication>

#include "app/AppForm.h"
#include "app/CommandLine.h"
#include "app/PrintCommand.h"
#include "app/Startup.h"
#include "memo/BroltMemoData.h"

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
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    const std::vector<std::string> files = FileArguments(argc, argv);
    SetUpApplication(app);
    TBroltMemoAppForm window;
    window.FormCreate(files);
    window.show();
    const int status = QApplication::exec();
    // The system takes the book's memory back at once when the process ends;
    // freeing a million memos one by one would keep it a second longer.
    static auto* const left = new BroltMemoData;
    window.Document().Data().Swap(*left);
    return status;
}
