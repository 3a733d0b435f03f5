#include "korvane_admin_app.h"
#include "startup_probe.h"

#include "state/provider_container.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // 1. Bind the toolkit to the platform.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane Admin"));

    // 5. The root view inside the root provider scope.
    korvane::state::ProviderContainer container;
    korvane::KorvaneAdminApp root(container);
    korvane::installStartupProbe(&root);
    root.show();
    return app.exec();
}
