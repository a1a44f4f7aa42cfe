// The yardstick for the program's first frame: a bare Qt 6 window of the program's size
// (623 x 247 with its menu bar), shown and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(623, 247);
    window.setWindowTitle("bare");
    window.show();
    return QApplication::exec();
}
