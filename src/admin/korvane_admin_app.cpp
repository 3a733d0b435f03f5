#include "admin/korvane_admin_app.h"

#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/auth_guard.h"

#include <QApplication>
#include <QLocale>

namespace korvane {

namespace {

// The theme goes on before the root widget is made. A widget takes the application's font and
// palette when it is made, and until the event loop runs a later change does not reach it, nor
// the pages that take theirs from it.
QWidget* applyTheme(QWidget* parent)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Win98AdminTheme::apply(*app);
    return parent;
}

} // namespace

KorvaneAdminApp::KorvaneAdminApp(state::ProviderContainer& container, QWidget* parent)
    : PageStack(applyTheme(parent)), m_container(container)
{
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
