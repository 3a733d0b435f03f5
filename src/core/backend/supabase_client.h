#pragma once

#include "core/foundation/errors.h"
#include "core/foundation/json.h"
#include "core/platform/session_store.h"

#include <QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace korvane {

class NetworkTransport;
struct HttpReply;

// A refusal by the authentication service. message() is the service's own text, taken from the
// error body's "msg", else "message", else "error_description", else "error".
class AuthException : public Error {
public:
    AuthException(QString message, int statusCode = 0, QString code = {});
    int statusCode() const { return m_statusCode; }
    // The service's error code ("invalid_credentials", "weak_password", …), empty when none.
    const QString& code() const { return m_code; }
    // 5xx answers may succeed when tried again; other refusals will not.
    bool isRetryable() const { return m_statusCode >= 500; }
    QString toString() const override;

private:
    int m_statusCode;
    QString m_code;
};

// The service could not be reached or did not answer in time (time-out, refused or dropped
// connection). Always retryable. Its text form is that of a plain failure: "Exception: " + message.
class AuthNetworkException : public Exception {
public:
    using Exception::Exception;
    bool isRetryable() const { return true; }
};

// Whether a failure raised by the client is worth retrying (network failures and 5xx answers).
bool isRetryableAuthFailure(const std::exception_ptr& error);

// The signed-in user, reduced to what the console keeps. Equal when every field is equal.
struct AuthUser {
    QString id;
    QString aud;
    QString role;
    QString email;
    QString fullName;  // user_metadata.full_name, empty when absent
    QString provider;  // app_metadata.provider ("email", "google")
    QString createdAt; // as the service wrote it (ISO-8601)
    QString emailConfirmedAt;

    bool operator==(const AuthUser&) const = default;
    // "AuthUser(id: …, email: …, …)"; holds no secret.
    QString toString() const;

    // From the service's user object; throws FormatException when "id" is missing.
    static AuthUser fromJson(const Json& json);
    Json toJson() const;
};

// A sign-in session. The tokens are secrets: toString() leaves them out.
struct AuthSession {
    QString accessToken;
    QString refreshToken; // opaque
    QString tokenType = QStringLiteral("bearer");
    std::int64_t expiresIn = 0; // seconds, as the service said
    std::int64_t expiresAt = 0; // Unix seconds, from the access token's "exp" claim
    AuthUser user;

    bool operator==(const AuthSession&) const = default;
    // "AuthSession(user: …, expiresAt: …)"; holds no token.
    QString toString() const;
    bool isExpired(std::int64_t nowSeconds, std::int64_t marginSeconds = 0) const
    {
        return expiresAt <= nowSeconds + marginSeconds;
    }

    // The kept form: tokens, expiry and the user's essentials (well under 2,560 bytes for
    // ordinary tokens). fromStored throws FormatException for anything that does not parse.
    QByteArray toStored() const;
    static AuthSession fromStored(const QByteArray& stored);
};

// The answer to a password sign-in or a sign-up: a sign-up awaiting e-mail confirmation carries
// a user and no session.
struct AuthResponse {
    std::optional<AuthSession> session;
    std::optional<AuthUser> user;
};

enum class AuthChangeEvent {
    InitialSession,
    SignedIn,
    TokenRefreshed,
    SignedOut,
};
// "initialSession", "signedIn", "tokenRefreshed", "signedOut".
QString authChangeEventName(AuthChangeEvent event);

// One announced sign-in change: the event and the session in force after it, or none.
struct AuthStateChange {
    AuthChangeEvent event = AuthChangeEvent::InitialSession;
    std::optional<AuthSession> session;
};

struct SupabaseClientOptions {
    QString url;     // backendUrl; the auth service is under url + "/auth/v1"
    QString anonKey; // backendAnonKey
    // Where the session is kept; null means the operating system's secret store.
    std::shared_ptr<SessionStore> store;
    // Total deadline of one request.
    int requestTimeoutMs = 15000;
    // Largest response body read; a longer one is refused as malformed.
    qint64 maxResponseBytes = 16 * 1024 * 1024;
    // First delay before a refresh that failed on the network is tried again; it doubles up to
    // 30 s for further attempts.
    int refreshRetryMs = 1000;
    // Longest wait between two looks at the session's expiry (read from Clock).
    int refreshTickMs = 30000;
};

// Client of the hosted authentication service's REST API (Supabase auth, "GoTrue"). It keeps the
// session in a SessionStore, refreshes the access token by itself before it expires, and signs in
// with Google in the system browser through the PKCE flow (S256), completed by the deep link
// korvaneadmin://login-callback?code=….
//
// Sign-in changes are announced with authStateChanged, always from the event loop (never from
// inside the call that caused them).
class SupabaseClient : public QObject {
    Q_OBJECT
public:
    static inline const QString kRedirectUrl = QStringLiteral("korvaneadmin://login-callback");

    explicit SupabaseClient(SupabaseClientOptions options, QObject* parent = nullptr);
    ~SupabaseClient() override;

    // Checks the settings (ArgumentError when the URL or key is empty or malformed), restores a
    // kept session and announces the initial session. An expired kept session is refreshed or
    // dropped afterwards, without being awaited here.
    QCoro::Task<void> initialize();
    bool isInitialized() const { return m_initialized; }

    std::optional<AuthSession> currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;

    // POST /token?grant_type=password. Refusals raise AuthException, network failures
    // AuthNetworkException, a malformed answer FormatException.
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // POST /signup with the user metadata (e.g. {"full_name": …}) as "data". Without a session
    // in the answer (e-mail confirmation pending) the response holds only the user.
    QCoro::Task<AuthResponse> signUp(QString email, QString password, Json data = Json::object());
    // Drops the session at once and announces the sign-out, then tells the service
    // (POST /logout?scope=local). A session the service no longer knows is not an error.
    QCoro::Task<void> signOut();
    // Starts a browser sign-in: makes a fresh PKCE verifier (kept until a code exchange succeeds)
    // and opens /authorize?provider=…&redirect_to=…&code_challenge=…&code_challenge_method=s256
    // through UrlLauncher. While a sign-in already waits for its callback, the browser opens again
    // for that flow, with the same verifier. The answer is whether the browser could be opened.
    QCoro::Task<bool> signInWithOAuth(QString provider, QString redirectTo = kRedirectUrl);
    // Exchanges an authorisation code with the kept verifier (POST /token?grant_type=pkce), makes
    // the session current and announces the sign-in. StateError when no browser sign-in is open.
    // A refused code leaves the browser sign-in waiting.
    QCoro::Task<AuthSession> exchangeCodeForSession(QString code);
    // A deep link from the operating system; anyone can send one, so none ends a browser sign-in.
    // korvaneadmin://login-callback?code=… starts the code exchange and answers true: a code the
    // service refuses (4xx) is only noted on the debug console (the genuine callback may still
    // come), other failures (network, 5xx) are announced with authStateChangeError. One with "error" /
    // "error_description" in its query or fragment announces that text the same way (the flow
    // stays open for its genuine callback). Anything else is ignored with a debug line and
    // answers false.
    bool handleDeepLink(const QUrl& link);
    // Whether a browser sign-in waits for its callback link.
    bool isBrowserSignInPending() const { return m_codeVerifier.has_value(); }
    // Gives up the browser sign-in under way: a later callback link is ignored.
    void cancelBrowserSignIn();

    // "sb-" + the first label of the backend host + "-auth-token".
    QString storageKey() const { return m_storageKey; }
    static QString storageKeyFor(const QUrl& backendUrl);

signals:
    void authStateChanged(const korvane::AuthStateChange& change);
    // A sign-in completed outside any call (the deep-link code exchange) failed: the message is
    // the service's text for a refusal, else the failure's text form.
    void authStateChangeError(const QString& message);
    void browserSignInPendingChanged(bool pending);

private:
    QCoro::Task<HttpReply> _request(QByteArray method, QString path, QString query, Json body, QString bearer);
    QCoro::Task<Json> _call(QByteArray method, QString path, QString query, Json body, QString bearer = {});
    AuthResponse _adoptSession(const Json& json);
    QCoro::Task<void> _refresh(QString refreshToken);
    void _setSession(std::optional<AuthSession> session, AuthChangeEvent event);
    void _scheduleRefresh();
    void _onRefreshTimer();
    void _announce(AuthChangeEvent event);
    void _setCodeVerifier(std::optional<QString> verifier);
    void _persist();
    QCoro::Task<void> _persistLoop();
    QCoro::Task<void> _completeDeepLink(QString code);
    std::int64_t _now() const;
    std::int64_t _nowMs() const;
    qint64 _refreshDueInMs() const;

    SupabaseClientOptions m_options;
    QUrl m_authUrl;
    QString m_storageKey;
    std::shared_ptr<SessionStore> m_store;
    // The backend's HTTP over QtNetwork.
    std::unique_ptr<NetworkTransport> m_transport;
    QTimer* m_refreshTimer = nullptr;
    std::optional<AuthSession> m_session;
    std::optional<QString> m_codeVerifier;
    bool m_initialized = false;
    bool m_refreshing = false;
    int m_refreshAttempt = 0;
    bool m_persisting = false;
    bool m_persistDirty = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::AuthStateChange)
