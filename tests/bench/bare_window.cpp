// The floor of a window's start for tests/bench/start_bench.sh: a Qt
// application that shows an empty main window of the program's first size
// and does nothing else.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("bare window");
    window.resize(531, 400);
    window.show();
    return QApplication::exec();
}
