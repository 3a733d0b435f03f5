#include "admin/features/auth/widgets/auth_guard.h"

#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/screens/login_screen.h"
#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/ui/navigation/focus_on_show.h"
#include "core/backend/supabase_client.h"

#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace korvane {

// ---------------------------------------------------------- AuthLoadingScreen

AuthLoadingScreen::AuthLoadingScreen(SupabaseClient* client, QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setSpacing(16); // a hidden button takes no room, so the spinner alone is centred
    l->addStretch(1);
    l->addWidget(new ProgressSpinner(this, 36, 4, QColor(Win98AdminTheme::navy)), 0, Qt::AlignCenter);
    // Outlined: a raised face is silver and would not show on the silver view.
    m_cancel = new ThemedButton(QStringLiteral("Cancel"), ThemedButton::Kind::Outlined, this);
    l->addWidget(m_cancel, 0, Qt::AlignHCenter);
    l->addStretch(1);
    m_cancel->setVisible(client && client->isBrowserSignInPending());
    if (client)
        connect(client, &SupabaseClient::browserSignInPendingChanged, m_cancel, [this](bool pending) {
            m_cancel->setVisible(pending);
            // The view arrived before the browser was opened: Cancel takes the focus once shown.
            QWidget* focused = window()->focusWidget();
            if (pending && isVisible() && (!focused || !isAncestorOf(focused)))
                m_cancel->setFocus(Qt::OtherFocusReason);
        });
    connect(m_cancel, &QPushButton::clicked, this, &AuthLoadingScreen::cancelRequested);

    // The operator's keys land on Cancel, and Escape cancels the wait for the browser as Cancel does.
    focusOnShow(this, m_cancel);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] {
        if (m_cancel->isVisible())
            emit cancelRequested();
    });
    escape->setContext(Qt::WidgetWithChildrenShortcut);
}

void AuthLoadingScreen::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(Win98AdminTheme::silver));
}

// ------------------------------------------------------------ AuthErrorScreen

AuthErrorScreen::AuthErrorScreen(const QString& message, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = buildErrorCard(QStringLiteral("Authentication Error"), message, 480, &m_message, this);
    auto* col = box->contentLayout();
    m_retry = new ThemedButton(QStringLiteral("Retry"), ThemedButton::Kind::Raised, box);
    col->addWidget(m_retry, 0, Qt::AlignHCenter);

    outer->addWidget(box, 0, Qt::AlignCenter);
    focusOnShow(this, m_retry); // Enter or Space retries at once
}

QString AuthErrorScreen::message() const
{
    return m_message->text();
}

void AuthErrorScreen::setMessage(const QString& message)
{
    m_message->setText(message);
}

void AuthErrorScreen::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(Win98AdminTheme::silver));
}

// ------------------------------------------------------------------ AuthGuard

AuthGuard::AuthGuard(ProviderContainer& container, ChildBuilder child, QWidget* parent)
    : ConsumerWidget(container, parent), m_child(std::move(child))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void AuthGuard::build()
{
    const AuthState state = watch(authStateProvider);
    const View next = state.when([](const AuthState::Initial&) { return View::Loading; },
                                 [](const AuthState::Loading&) { return View::Loading; },
                                 [](const AuthState::Authenticated&) { return View::Child; },
                                 [](const AuthState::Unauthenticated&) { return View::Login; },
                                 [](const AuthState::Error&) { return View::Error; });
    if (next == m_view) {
        if (auto* error = qobject_cast<AuthErrorScreen*>(m_current))
            error->setMessage(*state.errorMessage());
        return;
    }

    QWidget* view = nullptr;
    switch (next) {
    case View::Loading: {
        auto* loading = new AuthLoadingScreen(read(supabaseClientProvider), this);
        connect(
            loading, &AuthLoadingScreen::cancelRequested, this,
            [this] { readNotifier(authStateProvider)->cancelGoogleSignIn(); }, Qt::QueuedConnection);
        view = loading;
        break;
    }
    case View::Child:
        view = m_child(this);
        break;
    case View::Login:
        view = new LoginScreen(container(), this);
        break;
    // Queued: the new state replaces the view whose button was clicked.
    case View::Error: {
        auto* error = new AuthErrorScreen(*state.errorMessage(), this);
        connect(
            error->retryButton(), &QPushButton::clicked, this, [this] { readNotifier(authStateProvider)->retry(); },
            Qt::QueuedConnection);
        view = error;
        break;
    }
    case View::None:
        break;
    }
    // The previous view leaves the tree now, taking its view state (and the forms it watched)
    // with it.
    delete m_current;
    m_current = view;
    m_view = next;
    m_layout->addWidget(view);
}

} // namespace korvane
