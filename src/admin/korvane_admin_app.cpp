#include "admin/korvane_admin_app.h"

#include "admin/main_window_loader.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/auth_guard.h"

#include <QApplication>
#include <QLocale>

namespace korvane {

KorvaneAdminApp::KorvaneAdminApp(state::ProviderContainer& container, QWidget* parent)
    : PageStack(parent), m_container(container), m_mainWindow(std::make_unique<MainWindowLoader>())
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Win98AdminTheme::apply(*app);
    // English (United States) is the only locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(QStringLiteral("Korvane Admin"));
    resize(1280, 800);

    m_gate = new AuthGuard(
        m_container,
        [&c = m_container, &loader = *m_mainWindow](QWidget* parent) -> QWidget* {
            // Loaded on the first signed-in view: at once for a kept session, after sign-in otherwise.
            // LOGOUT signs out without waiting; the gate follows the sign-in state.
            return loader.create(
                c, [&c] { c.readNotifier(authStateProvider)->signOut(); }, parent);
        },
        this);
    pushPage(m_gate);
}

KorvaneAdminApp::~KorvaneAdminApp() = default;

} // namespace korvane
