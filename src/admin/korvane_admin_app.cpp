#include "admin/korvane_admin_app.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/auth_guard.h"

#include <QApplication>
#include <QLocale>

namespace korvane {

KorvaneAdminApp::KorvaneAdminApp(state::ProviderContainer& container, QWidget* parent)
    : PageStack(parent), m_container(container)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Win98AdminTheme::apply(*app);
    // English (United States) is the only locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(QStringLiteral("Korvane Admin"));
    resize(1280, 800);

    m_gate = new AuthGuard(
        m_container,
        [&c = m_container](QWidget* parent) -> QWidget* {
            // LOGOUT signs out without waiting; the gate follows the sign-in state.
            return new AdminMainScreen(
                c, [&c] { c.readNotifier(authStateProvider)->signOut(); }, parent);
        },
        this);
    pushPage(m_gate);
}

} // namespace korvane
