#include "korvane_admin_app.h"

#include "page_registry.h"

namespace korvane {

KorvaneAdminApp::KorvaneAdminApp(state::ProviderContainer& container, QWidget* parent)
    : QStackedWidget(parent), m_container(container)
{
    setWindowTitle(QStringLiteral("Korvane Admin"));
    resize(1280, 800);
    addWidget(createPage(0, m_container, this));
}

void KorvaneAdminApp::pushPage(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
}

void KorvaneAdminApp::popPage()
{
    if (count() <= 1)
        return;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    top->deleteLater();
    setCurrentIndex(count() - 1);
}

} // namespace korvane
