#include <csignal>

#include <QApplication>

#include "app/AppForm.h"
#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    // Answered on the terminal, also where there is no display.
    if (AsksForInformation(argc, argv)) {
        return ShowInformation(argc, argv);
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
    return QApplication::exec();
}
