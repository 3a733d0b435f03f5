#include "admin/korvane_admin_app.h"

#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/auth_guard.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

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
    setMinimumSize(minimumUsableSize);
    // The minimum grew the unshown window; that is not a size asked for (see showEvent).
    setAttribute(Qt::WA_Resized, false);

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

void KorvaneAdminApp::fitToScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
    m_fittedFrame = frame;
    const QSize size = preferredSize.boundedTo(available.size().shrunkBy(frame)).expandedTo(minimumSize());
    resize(size);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(available.center());
    // A screen smaller than the minimum: the title bar stays on it, the rest runs off the far edges.
    outer.moveTopLeft(QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    move(outer.topLeft());
}

void KorvaneAdminApp::showEvent(QShowEvent* event)
{
    PageStack::showEvent(event);
    // Placed when first shown, unless sized before; later shows keep what the operator made of it.
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        if (!testAttribute(Qt::WA_Resized))
            fitToScreen();
    }
}

bool KorvaneAdminApp::event(QEvent* event)
{
    const bool handled = PageStack::event(event);
    // The window manager's frame arrives after the window is shown (and again if it changes):
    // fit once more to keep the frame, title bar and status bar inside the screen.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible() && windowHandle() &&
        m_fittedFrame && windowHandle()->frameMargins() != *m_fittedFrame)
        QMetaObject::invokeMethod(this, &KorvaneAdminApp::fitToScreen, Qt::QueuedConnection);
    return handled;
}

} // namespace korvane
