#include "admin/features/auth/providers/auth_provider.h"

#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"

namespace korvane {

namespace {
QString unexpected(const std::exception_ptr& e)
{
    return QStringLiteral("An unexpected error occurred: ") + errorText(e);
}
} // namespace

AuthNotifier::AuthNotifier(SupabaseClient* client, SignOutNotice signOutNotice)
    : StateNotifier(AuthState::initial()), m_client(client), m_signOutNotice(std::move(signOutNotice)),
      m_context(std::make_unique<QObject>())
{
    // Every announced change decides the state by its session alone; the kind of event is not looked at.
    QObject::connect(m_client, &SupabaseClient::authStateChanged, m_context.get(),
                     [this](const AuthStateChange& change) { _set(_fromSession(change.session)); });
    // A browser sign-in whose code exchange failed would otherwise leave the waiting view up for
    // good; only that wait is ended, a settled state is left alone.
    QObject::connect(m_client, &SupabaseClient::authStateChangeError, m_context.get(), [this](const QString& message) {
        if (state().isLoading())
            _set(AuthState::error(message));
    });
    _checkSession();
}

AuthState AuthNotifier::_fromSession(const std::optional<AuthSession>& session)
{
    return session ? AuthState::authenticated(session->user) : AuthState::unauthenticated();
}

void AuthNotifier::_checkSession()
{
    _set(_fromSession(m_client->currentSession()));
}

void AuthNotifier::_notice(std::optional<QString> text)
{
    if (!m_signOutNotice)
        return;
    try {
        m_signOutNotice(std::move(text));
    } catch (const state::ContainerDisposedError&) {
        // The run is ending: nobody is left to read it.
    }
}

QString AuthNotifier::signOutNoticeText()
{
    return QStringLiteral("Signed out on this computer only: the authentication service was not reached and may still "
                          "hold the session.");
}

void AuthNotifier::_set(AuthState next)
{
    // The operation and the event of one sign-in both report the same user; publish it once.
    if (next == state())
        return;
    setState(std::move(next));
}

QCoro::Task<> AuthNotifier::signInWithEmail(QString email, QString password)
{
    auto self = shared_from_this();
    _notice(std::nullopt);
    _set(AuthState::loading());
    std::optional<AuthState> outcome;
    try {
        const AuthResponse response = co_await m_client->signInWithPassword(email, password);
        outcome =
            response.user ? AuthState::authenticated(*response.user) : AuthState::error(QStringLiteral("Login failed"));
    } catch (const AuthException& e) {
        outcome = AuthState::error(e.message());
    } catch (...) {
        outcome = AuthState::error(unexpected(std::current_exception()));
    }
    _set(std::move(*outcome));
}

QCoro::Task<> AuthNotifier::signUpWithEmail(QString email, QString password, QString fullName)
{
    auto self = shared_from_this();
    _notice(std::nullopt);
    _set(AuthState::loading());
    std::optional<AuthState> outcome;
    try {
        Json data = Json::object();
        data["full_name"] = fullName.toStdString();
        const AuthResponse response = co_await m_client->signUp(email, password, std::move(data));
        // Also without a session (e-mail confirmation pending): the user came back.
        outcome = response.user ? AuthState::authenticated(*response.user)
                                : AuthState::error(QStringLiteral("Signup failed"));
    } catch (const AuthException& e) {
        outcome = AuthState::error(e.message());
    } catch (...) {
        outcome = AuthState::error(unexpected(std::current_exception()));
    }
    _set(std::move(*outcome));
}

QCoro::Task<> AuthNotifier::signInWithGoogle()
{
    auto self = shared_from_this();
    _notice(std::nullopt);
    _set(AuthState::loading());
    try {
        const bool opened = co_await m_client->signInWithOAuth(QStringLiteral("google"), SupabaseClient::kRedirectUrl);
        // Opened: stay loading until the client announces the completed sign-in.
        if (!opened)
            _set(AuthState::error(QStringLiteral("No web browser could be opened for Google sign-in")));
    } catch (const AuthException& e) {
        _set(AuthState::error(e.message()));
    } catch (...) {
        _set(AuthState::error(unexpected(std::current_exception())));
    }
}

QCoro::Task<> AuthNotifier::signOut()
{
    auto self = shared_from_this();
    _notice(std::nullopt);
    _set(AuthState::loading());
    // The client drops the session (and the kept copy) and announces the sign-out before its
    // request goes out: that announcement shows the sign-in window, whatever the service answers
    // and however long it takes. The state is not touched after the wait, which may outlast a new
    // sign-in.
    try {
        co_await m_client->signOut();
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        debugPrint(QStringLiteral("Sign out failed: ") + failure);
        _notice(signOutNoticeText());
    }
}

void AuthNotifier::retry()
{
    _checkSession();
}

void AuthNotifier::cancelGoogleSignIn()
{
    if (!state().isLoading() || !m_client->isBrowserSignInPending())
        return;
    m_client->cancelBrowserSignIn();
    _checkSession();
}

} // namespace korvane
