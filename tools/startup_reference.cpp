// startup_reference: the Qt programs the start-up benchmark measures Kestro
// against, each the least a Qt Widgets program does to show a window.
//   startup_reference --t0 <ns> label   one window showing one label ("Hello"),
//                                       held by the window's layout
//   startup_reference --t0 <ns> empty   one empty QMainWindow
// It links Qt Widgets alone, so it pays for no library Kestro needs and it does not.
#include "startup_child.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    const long long t0 = startup::StartTime(argc, argv);
    if (t0 < 0 || argc < 4) return 2;
    QApplication app(argc, argv);
    if (std::strcmp(argv[3], "empty") == 0) {
        QMainWindow window;
        window.show();
        return startup::ReportWhenIdle(app, window, t0);
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Hello"));
    window.show();
    return startup::ReportWhenIdle(app, window, t0);
}
