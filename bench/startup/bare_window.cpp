/*
 * Shows an empty 1280x800 window carrying the start-up probe, and nothing else.
 */
#include "bench/startup/startup_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    korvane::installStartupProbe(&window);
    window.show();
    return app.exec();
}
