#include "core/backend/supabase_client.h"

#include "core/backend/auth_types_p.h"
#include "core/backend/network_transport.h"
#include "core/foundation/date_time.h"
#include "core/platform/debug_console.h"
#include "core/platform/settings.h"
#include "core/platform/url_launcher.h"

#include <QDateTime>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <coroutine>
#include <utility>

namespace korvane {

using namespace auth_detail;

namespace {

const QString kAuthPrefix = QStringLiteral("[Auth] ");
const QString kDisposed = QStringLiteral("The authentication client was disposed");
constexpr int kMaxRetryDelayMs = 30000;
constexpr qsizetype kMaxCodeLength = 1024;
constexpr qsizetype kMaxErrorLength = 1000;

void authDebugLine(const QString& text)
{
    debugPrint(kAuthPrefix + text);
}

} // namespace

SupabaseClient::SupabaseClient(SupabaseClientOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_store(m_options.store),
      m_transport(std::make_unique<NetworkTransport>())
{
    qRegisterMetaType<korvane::AuthStateChange>();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setTimerType(Qt::PreciseTimer);
    connect(m_refreshTimer, &QTimer::timeout, this, &SupabaseClient::_onRefreshTimer);

    QUrl base(m_options.url.trimmed(), QUrl::StrictMode);
    if (base.isValid()) {
        m_authUrl = base;
        QString path = base.path();
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        m_authUrl.setPath(path + QStringLiteral("/auth/v1"));
        m_authUrl.setQuery(QString());
        m_authUrl.setFragment(QString());
    }
    m_storageKey = storageKeyFor(base);
}

SupabaseClient::~SupabaseClient()
{
    *m_alive = false;
    // Requests still on the wire fail with the disposed error as the transport goes.
    m_transport.reset();
}

QString SupabaseClient::storageKeyFor(const QUrl& backendUrl)
{
    const QString host = backendUrl.host();
    return QStringLiteral("sb-") + host.section(QLatin1Char('.'), 0, 0) + QStringLiteral("-auth-token");
}

std::optional<AuthUser> SupabaseClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

std::int64_t SupabaseClient::_now() const
{
    return _nowMs() / 1000;
}

std::int64_t SupabaseClient::_nowMs() const
{
    return Clock::now().millisecondsSinceEpoch();
}

QCoro::Task<void> SupabaseClient::initialize()
{
    if (m_initialized)
        co_return;
    if (const std::optional<QString> problem = Settings::backendUrlProblem(m_options.url))
        throw ArgumentError(*problem);
    if (m_options.anonKey.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("backendAnonKey must not be empty"));
    if (!m_store)
        m_store = std::make_shared<KeychainSessionStore>();

    auto alive = m_alive;
    auto store = m_store;
    const QString key = m_storageKey;
    std::optional<QByteArray> stored = co_await store->read(key);
    if (!*alive)
        co_return;
    if (stored) {
        try {
            m_session = AuthSession::fromStored(*stored);
        } catch (const Error&) {
            authDebugLine(QStringLiteral("The kept session could not be read and was discarded"));
            m_persistDirty = true;
            if (!m_persisting)
                _persistLoop();
        }
    }
    m_initialized = true;
    _announce(AuthChangeEvent::InitialSession);
    if (m_session) {
        if (m_session->isExpired(_now(), 0))
            _refresh(m_session->refreshToken); // unawaited: refreshed or dropped later
        else
            _scheduleRefresh();
    }
}

// --- requests ---------------------------------------------------------------------------------

QCoro::Task<HttpReply> SupabaseClient::_request(QByteArray method, QString path, QString query, Json body,
                                                QString bearer)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = m_authUrl;
    request.url.setPath(m_authUrl.path() + path);
    if (!query.isEmpty())
        request.url.setQuery(query);
    const QByteArray anonKey = m_options.anonKey.toUtf8();
    request.headers = {
        {"apikey", anonKey},
        {"Authorization", "Bearer " + (bearer.isEmpty() ? anonKey : bearer.toUtf8())},
        {"X-Supabase-Api-Version", "2024-01-01"},
        {"X-Client-Info", "korvane-admin/" + applicationVersion().toUtf8()},
        {"Accept", "application/json"},
    };
    if (!body.is_null()) {
        request.headers.emplaceBack("Content-Type", "application/json;charset=UTF-8");
        request.body = QByteArray::fromStdString(body.dump());
    }
    request.timeoutMs = m_options.requestTimeoutMs;
    request.maxResponseBytes = m_options.maxResponseBytes;

    auto alive = m_alive;
    HttpReply reply = co_await m_transport->send(std::move(request));
    if (!*alive || reply.disposed)
        throw StateError(kDisposed);
    co_return reply;
}

QCoro::Task<Json> SupabaseClient::_call(QByteArray method, QString path, QString query, Json body, QString bearer)
{
    if (!*m_alive)
        throw StateError(kDisposed); // asked by a caller finished from the destructor
    if (!m_authUrl.isValid() || m_authUrl.host().isEmpty())
        throw ArgumentError(QStringLiteral("backendUrl is not a valid address"));
    // Also when initialize() was skipped: no password or token goes out in clear.
    if (const std::optional<QString> problem = Settings::backendUrlProblem(m_options.url))
        throw ArgumentError(*problem);
    const int timeoutMs = m_options.requestTimeoutMs;
    const HttpReply reply =
        co_await _request(std::move(method), path, std::move(query), std::move(body), std::move(bearer));
    if (reply.timedOut)
        throw AuthNetworkException(
            QStringLiteral("The authentication service did not answer within %1 ms").arg(timeoutMs));
    if (reply.tooLarge)
        throw FormatException(QStringLiteral("The authentication service's answer is larger than %1 bytes")
                                  .arg(m_options.maxResponseBytes));
    if (reply.status == 0)
        throw AuthNetworkException(QStringLiteral("Could not reach the authentication service: ") +
                                   (reply.errorString.isEmpty() ? QStringLiteral("no answer") : reply.errorString));

    const bool empty = reply.body.trimmed().isEmpty();
    // Too deep is malformed too: the answer fails as any unreadable one does.
    Json json = empty ? Json() : parseOrDiscarded(reply.body);
    const bool malformed = !empty && json.is_discarded();

    if (reply.status >= 200 && reply.status < 300) {
        if (malformed)
            throw FormatException(
                QStringLiteral("The authentication service sent a malformed answer (status %1)").arg(reply.status));
        co_return json;
    }
    QString message = malformed ? QString() : errorMessage(json);
    const QString code = malformed ? QString() : errorCode(json);
    if (message.isEmpty())
        message = QStringLiteral("The authentication service answered with status %1").arg(reply.status);
    throw AuthException(message, reply.status, code);
}

// --- operations -------------------------------------------------------------------------------

// A session in the answer becomes current and is announced as a sign-in. (_call fails once the
// client is disposed, so the client is alive here.)
AuthResponse SupabaseClient::_adoptSession(const Json& json)
{
    AuthResponse response;
    if (hasSession(json)) {
        response.session = sessionFromJson(json, _now());
        response.user = response.session->user;
        _setSession(response.session, AuthChangeEvent::SignedIn);
    }
    return response;
}

QCoro::Task<AuthResponse> SupabaseClient::signInWithPassword(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = email.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["gotrue_meta_security"] = Json::object();
    const Json json =
        co_await _call(QByteArray("POST"), QStringLiteral("/token"), QStringLiteral("grant_type=password"), body);
    AuthResponse response = _adoptSession(json);
    if (!response.session && json.is_object() && json.contains("user") && json["user"].is_object())
        response.user = AuthUser::fromJson(json.at("user"));
    co_return response;
}

QCoro::Task<AuthResponse> SupabaseClient::signUp(QString email, QString password, Json data)
{
    Json body = Json::object();
    body["email"] = email.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["data"] = data.is_object() ? data : Json::object();
    body["gotrue_meta_security"] = Json::object();
    const Json json = co_await _call(QByteArray("POST"), QStringLiteral("/signup"), QString(), body);
    AuthResponse response = _adoptSession(json);
    if (!response.session && json.is_object()) {
        // Awaiting e-mail confirmation: the answer is the user itself (or wraps it in "user").
        const Json& user = json.contains("user") && json.at("user").is_object() ? json.at("user") : json;
        if (!stringField(user, "id").isEmpty())
            response.user = AuthUser::fromJson(user);
    }
    co_return response;
}

QCoro::Task<void> SupabaseClient::signOut()
{
    const std::optional<AuthSession> session = m_session;
    _setCodeVerifier(std::nullopt);
    _setSession(std::nullopt, AuthChangeEvent::SignedOut);
    if (!session)
        co_return;
    try {
        co_await _call(QByteArray("POST"), QStringLiteral("/logout"), QStringLiteral("scope=local"), Json(),
                       session->accessToken);
    } catch (const AuthException& e) {
        // The service no longer knows this session: it is gone either way.
        if (e.statusCode() != 401 && e.statusCode() != 403 && e.statusCode() != 404)
            throw;
    }
}

QCoro::Task<bool> SupabaseClient::signInWithOAuth(QString provider, QString redirectTo)
{
    if (!m_authUrl.isValid() || m_authUrl.host().isEmpty())
        throw ArgumentError(QStringLiteral("backendUrl is not a valid address"));
    if (const std::optional<QString> problem = Settings::backendUrlProblem(m_options.url))
        throw ArgumentError(*problem);
    // A sign-in already waits for its callback (operators click twice when the window shows no
    // change): the browser opens again for that same flow. A fresh verifier would orphan the code
    // the first browser page may still deliver.
    const bool wasPending = isBrowserSignInPending();
    const QString verifier = wasPending ? *m_codeVerifier : newCodeVerifier();
    const QString query =
        QStringLiteral("provider=%1&redirect_to=%2&code_challenge=%3&code_challenge_method=s256")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(provider)),
                 QString::fromLatin1(QUrl::toPercentEncoding(redirectTo)), codeChallengeS256(verifier));
    QUrl url = m_authUrl;
    url.setPath(m_authUrl.path() + QStringLiteral("/authorize"));
    url.setQuery(query, QUrl::StrictMode);
    if (wasPending)
        authDebugLine(QStringLiteral("A browser sign-in is already under way: its page is opened again"));
    m_codeVerifier = verifier; // set before the browser opens: its callback may come at once
    const bool opened = UrlLauncher::launch(url);
    // A browser that did not open leaves an earlier page's sign-in waiting; a new one is dropped.
    if (!opened && !wasPending)
        m_codeVerifier.reset();
    if (opened && !wasPending)
        emit browserSignInPendingChanged(true);
    co_return opened;
}

QCoro::Task<AuthSession> SupabaseClient::exchangeCodeForSession(QString code)
{
    if (!m_codeVerifier)
        throw StateError(QStringLiteral("No browser sign-in is under way"));
    // The verifier is kept until an exchange succeeds: anyone can send a callback link, and a
    // refused code (forged, stale) must not end the sign-in whose genuine callback is still to come.
    const QString verifier = *m_codeVerifier;
    Json body = Json::object();
    body["auth_code"] = code.toStdString();
    body["code_verifier"] = verifier.toStdString();
    const Json json =
        co_await _call(QByteArray("POST"), QStringLiteral("/token"), QStringLiteral("grant_type=pkce"), body);
    AuthSession session = sessionFromJson(json, _now());
    if (m_codeVerifier == verifier)
        _setCodeVerifier(std::nullopt); // one sign-in per flow
    _setSession(session, AuthChangeEvent::SignedIn);
    co_return session;
}

void SupabaseClient::cancelBrowserSignIn()
{
    if (m_codeVerifier)
        authDebugLine(QStringLiteral("Browser sign-in cancelled"));
    _setCodeVerifier(std::nullopt);
}

void SupabaseClient::_setCodeVerifier(std::optional<QString> verifier)
{
    const bool wasPending = isBrowserSignInPending();
    m_codeVerifier = std::move(verifier);
    if (wasPending != isBrowserSignInPending())
        emit browserSignInPendingChanged(isBrowserSignInPending());
}

namespace {

// Form-encoded items of a query or fragment ('+' is a space, as the service encodes them).
QUrlQuery formItems(QString encoded)
{
    return QUrlQuery(encoded.replace(QLatin1Char('+'), QStringLiteral("%20")));
}

// The service's refusal in a callback: error_description, else error; empty when none.
QString callbackError(const QUrl& link)
{
    for (const QUrlQuery& items :
         {formItems(link.query(QUrl::FullyEncoded)), formItems(link.fragment(QUrl::FullyEncoded))}) {
        QString text = items.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded).trimmed();
        if (text.isEmpty())
            text = items.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded).trimmed();
        if (!text.isEmpty())
            return text.left(kMaxErrorLength);
    }
    return {};
}

} // namespace

bool SupabaseClient::handleDeepLink(const QUrl& link)
{
    const QUrl expected(kRedirectUrl);
    const bool isCallback = link.isValid() && link.scheme().compare(expected.scheme(), Qt::CaseInsensitive) == 0 &&
                            link.host().compare(expected.host(), Qt::CaseInsensitive) == 0 &&
                            (link.path().isEmpty() || link.path() == QLatin1String("/"));
    const QString refusal = isCallback ? callbackError(link) : QString();
    if (!refusal.isEmpty()) {
        if (!m_codeVerifier) {
            authDebugLine(QStringLiteral("Ignored a sign-in callback: no browser sign-in is under way"));
            return false;
        }
        // The service (or the provider) turned the sign-in down: end the wait with its words. The
        // flow stays open: anyone can send such a link, and the genuine callback still completes it.
        authDebugLine(QStringLiteral("Browser sign-in failed: ") + refusal);
        QMetaObject::invokeMethod(
            this, [this, refusal] { emit authStateChangeError(refusal); }, Qt::QueuedConnection);
        return true;
    }
    const QString code =
        isCallback ? QUrlQuery(link).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded) : QString();
    if (!isCallback || code.isEmpty() || code.size() > kMaxCodeLength) {
        authDebugLine(QStringLiteral("Ignored a deep link that is not a sign-in callback with a code"));
        return false;
    }
    if (!m_codeVerifier) {
        authDebugLine(QStringLiteral("Ignored a sign-in callback: no browser sign-in is under way"));
        return false;
    }
    _completeDeepLink(code);
    return true;
}

QCoro::Task<void> SupabaseClient::_completeDeepLink(QString code)
{
    auto alive = m_alive;
    QString failure;
    try {
        co_await exchangeCodeForSession(code);
    } catch (const AuthException& e) {
        if (!e.isRetryable()) {
            // The service refused this code: a forged or stale link. The sign-in goes on waiting
            // for its genuine callback (or a cancel).
            if (*alive)
                authDebugLine(QStringLiteral("A sign-in code was refused (") + e.message() +
                              QStringLiteral("); the browser sign-in still waits for its callback"));
            co_return;
        }
        failure = e.message(); // the service is in trouble (5xx): say so instead of waiting on
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!*alive || failure.isEmpty())
        co_return;
    authDebugLine(QStringLiteral("Browser sign-in failed: ") + failure);
    emit authStateChangeError(failure);
}

// --- session, refresh, persistence ------------------------------------------------------------

void SupabaseClient::_setSession(std::optional<AuthSession> session, AuthChangeEvent event)
{
    m_session = std::move(session);
    m_refreshAttempt = 0;
    m_refreshTimer->stop();
    _scheduleRefresh();
    _persist();
    _announce(event);
}

void SupabaseClient::_announce(AuthChangeEvent event)
{
    const AuthStateChange change{event, m_session};
    QMetaObject::invokeMethod(
        this, [this, change] { emit authStateChanged(change); }, Qt::QueuedConnection);
}

qint64 SupabaseClient::_refreshDueInMs() const
{
    // Refresh a fifth of the lifetime before expiry, at most a minute before.
    const qint64 nowMs = _nowMs();
    const qint64 expiresAtMs = m_session->expiresAt * 1000;
    const qint64 lifetimeMs = m_session->expiresIn > 0 ? m_session->expiresIn * 1000 : expiresAtMs - nowMs;
    const qint64 marginMs = std::clamp<qint64>(lifetimeMs / 5, 0, 60000);
    return expiresAtMs - marginMs - nowMs;
}

void SupabaseClient::_scheduleRefresh()
{
    if (!m_session)
        return;
    // The expiry is a wall-clock time, and a timer does not run while the machine sleeps: look
    // again at least every tick instead of trusting one long timer.
    const qint64 tick = std::max(1, m_options.refreshTickMs);
    m_refreshTimer->start(int(std::clamp<qint64>(_refreshDueInMs(), 0, tick)));
}

void SupabaseClient::_onRefreshTimer()
{
    if (!m_session)
        return;
    if (_refreshDueInMs() <= 0)
        _refresh(m_session->refreshToken);
    else
        _scheduleRefresh();
}

QCoro::Task<void> SupabaseClient::_refresh(QString refreshToken)
{
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    auto alive = m_alive;
    std::exception_ptr failure;
    Json json;
    try {
        Json body = Json::object();
        body["refresh_token"] = refreshToken.toStdString();
        json = co_await _call(QByteArray("POST"), QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token"),
                              body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    m_refreshing = false;
    // A sign-in or sign-out in the meantime replaced the session this refresh was for.
    if (!m_session || m_session->refreshToken != refreshToken)
        co_return;
    if (!failure) {
        try {
            _setSession(sessionFromJson(json, _now()), AuthChangeEvent::TokenRefreshed);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    bool refused = false;
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& e) {
        refused = !e.isRetryable();
        authDebugLine(QStringLiteral("Token refresh failed: ") + e.message());
    } catch (const std::exception& e) {
        authDebugLine(QStringLiteral("Token refresh failed: ") + errorText(e));
    }
    if (refused) {
        authDebugLine(QStringLiteral("The service refused the session; signed out"));
        _setSession(std::nullopt, AuthChangeEvent::SignedOut);
        co_return;
    }
    const qint64 delay =
        std::min<qint64>(qint64(m_options.refreshRetryMs) << std::min(m_refreshAttempt, 20), kMaxRetryDelayMs);
    ++m_refreshAttempt;
    m_refreshTimer->start(int(delay));
}

void SupabaseClient::_persist()
{
    if (!m_store)
        return;
    m_persistDirty = true;
    if (!m_persisting)
        _persistLoop();
}

QCoro::Task<void> SupabaseClient::_persistLoop()
{
    // One store operation at a time; the latest session wins.
    m_persisting = true;
    auto alive = m_alive;
    auto store = m_store;
    const QString key = m_storageKey;
    while (*alive && m_persistDirty) {
        m_persistDirty = false;
        if (m_session)
            co_await store->write(key, m_session->toStored());
        else
            co_await store->remove(key);
    }
    if (*alive)
        m_persisting = false;
}

} // namespace korvane
