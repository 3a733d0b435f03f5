// A second launch of the console, reduced to its first step: single_instance_probe <server> [link].
// Exits 0 when it handed the link to a running console, 3 when it would run as the console itself.

#include "core/platform/single_instance.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const QString server = args.takeAt(1);
    korvane::SingleInstance instance(server);
    return instance.start(args) ? 3 : 0;
}
