#include "tests/fixtures/auth_emulator/auth_emulator.h"
#include "auth_test_support.h"
#include "test_clock.h"
#include "core/backend/supabase_client.h"
#include "core/platform/debug_console.h"
#include "core/platform/url_launcher.h"
#include "tests/support/test_env.h"

#include "core/platform/settings.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace korvane;
using namespace korvane::test;

namespace {
const QString kEmail = QStringLiteral("admin@example.com");
const QString kPassword = QStringLiteral("correct-password");
} // namespace

class SupabaseClientTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthEmulator> emu;
    std::shared_ptr<MemorySessionStore> store;

    std::unique_ptr<SupabaseClient> makeClient(SupabaseClientOptions options = {})
    {
        if (options.url.isEmpty())
            options.url = emu->url().toString();
        if (options.anonKey.isEmpty())
            options.anonKey = emu->anonKey();
        if (!options.store)
            options.store = store;
        auto client = std::make_unique<SupabaseClient>(options);
        auto init = run(client->initialize());
        if (init.error)
            qFatal("initialize failed: %s", qPrintable(errorText(init.error)));
        return client;
    }

    std::unique_ptr<SupabaseClient> signedInClient(SupabaseClientOptions options = {})
    {
        auto client = makeClient(options);
        // The sign-in is announced from the event loop, possibly after the call returned. Let it land
        // here, so a recorder attached afterwards only sees what the test itself causes.
        bool announced = false;
        const auto connection =
            connect(client.get(), &SupabaseClient::authStateChanged, this,
                    [&](const AuthStateChange& c) { announced |= c.event == AuthChangeEvent::SignedIn; });
        auto out = run(client->signInWithPassword(kEmail, kPassword));
        if (!out.value || !out.value->session)
            qFatal("sign-in failed: %s", qPrintable(errorText(out.error)));
        if (!waitUntil([&] { return announced; }, 10000))
            qFatal("the sign-in was never announced");
        disconnect(connection);
        return client;
    }

    QList<AuthEmulator::RecordedRequest> requestsTo(const QString& path, const QString& query = {}) const
    {
        QList<AuthEmulator::RecordedRequest> out;
        for (const auto& r : emu->requests())
            if (r.path == path && (query.isEmpty() || r.query.contains(query)))
                out << r;
        return out;
    }

    // Ends the session on the service behind the client's back (another device's global sign-out).
    void endSessionOnService(const QString& accessToken)
    {
        QUrl url = emu->url();
        url.setPath(QStringLiteral("/auth/v1/logout"));
        url.setQuery(QStringLiteral("scope=global"));
        const auto reply = rawRequest(
            "POST", url, {{"apikey", emu->anonKey().toUtf8()}, {"Authorization", "Bearer " + accessToken.toUtf8()}});
        QCOMPARE(reply.status, 204);
    }

    // Token expiry comes from the test clock; the client looks at it every few milliseconds.
    SupabaseClientOptions ticking(int retryMs = 1000)
    {
        SupabaseClientOptions options;
        options.refreshTickMs = 20;
        options.refreshRetryMs = retryMs;
        return options;
    }
    // Seconds from the sign-in until the client's refresh is due (a minute before expiry).
    static constexpr int kDueAfter = 3600 - 60;

private slots:
    void init()
    {
        emu = std::make_unique<AuthEmulator>();
        QVERIFY(emu->listen());
        emu->addUser(kEmail, kPassword, QStringLiteral("Ada Admin"));
        store = std::make_shared<MemorySessionStore>();
    }
    void cleanup()
    {
        UrlLauncher::setOpener({});
        emu.reset();
    }

    void passwordSignInMakesTheSessionCurrentKeepsItAndAnnouncesIt()
    {
        auto client = makeClient();
        ChangeRecorder rec(*client);
        QVERIFY(rec.waitFor(AuthChangeEvent::InitialSession));
        QVERIFY(!rec.changes.first().session);

        auto out = run(client->signInWithPassword(QStringLiteral(" admin@example.com "), kPassword));
        QVERIFY2(out.value, qPrintable(errorText(out.error)));
        QVERIFY(out.value->session && out.value->user);
        QCOMPARE(out.value->user->email, kEmail);
        QCOMPARE(out.value->user->fullName, QStringLiteral("Ada Admin"));
        QCOMPARE(out.value->user->provider, QStringLiteral("email"));
        const AuthSession session = *out.value->session;
        QCOMPARE(emu->verifiedSubject(session.accessToken), session.user.id);
        QVERIFY(session.expiresAt > QDateTime::currentSecsSinceEpoch() + 3000);
        QCOMPARE(client->currentSession(), session);
        QCOMPARE(client->currentUser(), session.user);

        QVERIFY(rec.waitFor(AuthChangeEvent::SignedIn));
        QCOMPARE(rec.last(AuthChangeEvent::SignedIn)->session, session);

        // The official clients' headers.
        const auto token = requestsTo(QStringLiteral("/token"), QStringLiteral("grant_type=password"));
        QCOMPARE(token.size(), 1);
        QCOMPARE(token[0].headers.value("apikey"), emu->anonKey().toUtf8());
        QCOMPARE(token[0].headers.value("authorization"), "Bearer " + emu->anonKey().toUtf8());
        QCOMPARE(token[0].headers.value("x-supabase-api-version"), QByteArray("2024-01-01"));
        QVERIFY(token[0].headers.value("content-type").startsWith("application/json"));

        // Kept small under its key, and reads back as the same session.
        QVERIFY(waitUntil([&] { return store->contains(client->storageKey()); }));
        const QByteArray kept = store->value(client->storageKey());
        QVERIFY2(kept.size() < 2560, qPrintable(QString::number(kept.size())));
        QCOMPARE(AuthSession::fromStored(kept), session);
    }

    void signUp_data()
    {
        QTest::addColumn<bool>("confirmation");
        QTest::newRow("session at once") << false;
        QTest::newRow("e-mail confirmation pending") << true;
    }
    void signUp()
    {
        QFETCH(bool, confirmation);
        emu->setRequireEmailConfirmation(confirmation);
        auto client = makeClient();
        ChangeRecorder rec(*client);
        auto out = run(client->signUp(QStringLiteral("new@example.com"), QStringLiteral("s3cret-pass"),
                                      Json{{"full_name", "Nina New"}}));
        QVERIFY2(out.value, qPrintable(errorText(out.error)));
        QVERIFY(out.value->user);
        QCOMPARE(out.value->user->email, QStringLiteral("new@example.com"));
        QCOMPARE(out.value->user->fullName, QStringLiteral("Nina New"));
        QCOMPARE(json_body_full_name(), QStringLiteral("Nina New"));
        QCOMPARE(bool(out.value->session), !confirmation);
        QCOMPARE(bool(client->currentSession()), !confirmation);
        drainEvents(20);
        QCOMPARE(rec.has(AuthChangeEvent::SignedIn), !confirmation);
        QCOMPARE(store->contains(client->storageKey()), !confirmation);
        if (confirmation) {
            // Until the address is confirmed the password sign-in is refused with the service's words.
            auto signIn =
                run(client->signInWithPassword(QStringLiteral("new@example.com"), QStringLiteral("s3cret-pass")));
            QCOMPARE(signIn.errorAs<AuthException>()->message(), QStringLiteral("Email not confirmed"));
            emu->confirmEmail(QStringLiteral("new@example.com"));
            signIn = run(client->signInWithPassword(QStringLiteral("new@example.com"), QStringLiteral("s3cret-pass")));
            QVERIFY(signIn.value && signIn.value->session);
        }
    }

    // Each refusal reaches the caller as the service worded it.
    void refusalsCarryTheServiceMessage_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong password") << "signIn" << kEmail << "wrong-password"
                                        << "Invalid login credentials" << 400 << "invalid_credentials";
        QTest::newRow("unknown user") << "signIn"
                                      << "nobody@example.com" << kPassword << "Invalid login credentials" << 400
                                      << "invalid_credentials";
        QTest::newRow("repeat sign-up") << "signUp" << kEmail << kPassword << "User already registered" << 422
                                        << "user_already_exists";
        QTest::newRow("weak password") << "signUp"
                                       << "short@example.com"
                                       << "12345"
                                       << "Password should be at least 6 characters." << 422 << "weak_password";
        QTest::newRow("malformed e-mail")
            << "signUp"
            << "not-an-address" << kPassword << "Unable to validate email address: invalid format" << 400
            << "validation_failed";
    }
    void refusalsCarryTheServiceMessage()
    {
        QFETCH(QString, operation);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(QString, code);
        auto client = makeClient();
        ChangeRecorder rec(*client);
        auto out = operation == QLatin1String("signIn") ? run(client->signInWithPassword(email, password))
                                                        : run(client->signUp(email, password));
        const auto e = out.errorAs<AuthException>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->message(), message);
        QCOMPARE(e->statusCode(), status);
        QCOMPARE(e->code(), code);
        QVERIFY(!e->isRetryable());
        QVERIFY(!isRetryableAuthFailure(out.error));
        QVERIFY(!client->currentSession());
        drainEvents(20);
        QCOMPARE(rec.changes.size(), 1); // the initial session only
    }

    // The message is taken from "msg", else "message", else "error_description", else "error".
    void errorBodyFieldsInTheOfficialOrder_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("retryable");
        QTest::newRow("all four")
            << 400 << QByteArray("{\"msg\":\"A\",\"message\":\"B\",\"error_description\":\"C\",\"error\":\"D\"}") << "A"
            << "" << false;
        QTest::newRow("message first") << 400
                                       << QByteArray("{\"message\":\"B\",\"error_description\":\"C\",\"error\":\"D\"}")
                                       << "B"
                                       << "" << false;
        QTest::newRow("oauth shape") << 400 << QByteArray("{\"error\":\"invalid_grant\",\"error_description\":\"C\"}")
                                     << "C"
                                     << "" << false;
        QTest::newRow("error only") << 401 << QByteArray("{\"error\":\"D\"}") << "D"
                                    << "" << false;
        QTest::newRow("empty msg skipped") << 400 << QByteArray("{\"msg\":\"\",\"message\":\"B\"}") << "B"
                                           << "" << false;
        QTest::newRow("legacy shape")
            << 400 << QByteArray("{\"code\":400,\"error_code\":\"otp_expired\",\"msg\":\"Token has expired\"}")
            << "Token has expired"
            << "otp_expired" << false;
        QTest::newRow("versioned shape") << 422
                                         << QByteArray(
                                                "{\"code\":\"signup_disabled\",\"message\":\"Signups not allowed\"}")
                                         << "Signups not allowed"
                                         << "signup_disabled" << false;
        QTest::newRow("no text") << 400 << QByteArray("{\"code\":\"x\"}")
                                 << "The authentication service answered with status 400"
                                 << "x" << false;
        QTest::newRow("html gateway page") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                           << "The authentication service answered with status 502"
                                           << "" << true;
        QTest::newRow("not an object") << 500 << QByteArray("[1,2,3]")
                                       << "The authentication service answered with status 500"
                                       << "" << true;
    }
    void errorBodyFieldsInTheOfficialOrder()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(bool, retryable);
        auto client = makeClient();
        emu->answerNextWith(status, body);
        auto out = run(client->signInWithPassword(kEmail, kPassword));
        const auto e = out.errorAs<AuthException>();
        QVERIFY2(e, qPrintable(errorText(out.error)));
        QCOMPARE(e->message(), message);
        QCOMPARE(e->code(), code);
        QCOMPARE(e->statusCode(), status);
        QCOMPARE(e->isRetryable(), retryable);
    }

    void serviceUnavailableIsRetryable()
    {
        auto client = makeClient();
        emu->failNextRequests(1);
        auto out = run(client->signInWithPassword(kEmail, kPassword));
        const auto e = out.errorAs<AuthException>();
        QVERIFY(e);
        QCOMPARE(e->statusCode(), 503);
        QCOMPARE(e->message(), QStringLiteral("Service temporarily unavailable"));
        QVERIFY(isRetryableAuthFailure(out.error));
        // The next attempt goes through.
        QVERIFY(run(client->signInWithPassword(kEmail, kPassword)).value);
    }

    // Failures that are not refusals: the caller sees a plain, clear error and no session.
    void transportAndBodyFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("retryable");
        QTest::newRow("time-out") << "delay"
                                  << "Exception: The authentication service did not answer within 300 ms" << true;
        QTest::newRow("dropped connection") << "drop"
                                            << "Exception: Could not reach the authentication service: " << true;
        QTest::newRow("nobody listening") << "closed"
                                          << "Exception: Could not reach the authentication service: " << true;
        QTest::newRow("malformed body")
            << "malformed"
            << "FormatException: The authentication service sent a malformed answer (status 200)" << false;
        QTest::newRow("huge body") << "huge"
                                   << "FormatException: The authentication service's answer is larger than 65536 bytes"
                                   << false;
        QTest::newRow("session without tokens")
            << "tokenless"
            << "FormatException: The authentication service sent a session without tokens" << false;
        QTest::newRow("session without a user")
            << "userless"
            << "FormatException: The authentication service sent a session without a user" << false;
    }
    void transportAndBodyFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(bool, retryable);
        SupabaseClientOptions options;
        // Only the time-out row wants a short deadline; under load a 400 KiB answer can take longer
        // than 300 ms to reach the size check.
        if (fault == QLatin1String("delay"))
            options.requestTimeoutMs = 300;
        options.maxResponseBytes = 65536;
        QTcpServer closed;
        if (fault == QLatin1String("closed")) {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            options.url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
        }
        auto client = makeClient(options);
        if (fault == QLatin1String("delay"))
            emu->setDelay(2000);
        else if (fault == QLatin1String("drop"))
            emu->dropNextConnections(100); // more than the network stack's own reconnect attempts
        else if (fault == QLatin1String("malformed"))
            emu->answerNextWith(200, "{\"access_token\": \"abc\", \"refresh_");
        else if (fault == QLatin1String("huge"))
            emu->answerNextWith(200, "{\"pad\":\"" + QByteArray(400 * 1024, 'x') + "\"}");
        else if (fault == QLatin1String("tokenless"))
            emu->answerNextWith(200, "{\"access_token\":\"abc\",\"user\":{\"id\":\"u1\"}}");
        else if (fault == QLatin1String("userless"))
            emu->answerNextWith(200, "{\"access_token\":\"abc\",\"refresh_token\":\"r\",\"expires_in\":60}");

        auto out = run(client->signInWithPassword(kEmail, kPassword));
        QVERIFY(out.finished);
        QVERIFY(out.error);
        QVERIFY(!out.errorAs<AuthException>()); // not a refusal by the service
        QVERIFY2(errorText(out.error).startsWith(text), qPrintable(errorText(out.error)));
        QCOMPARE(isRetryableAuthFailure(out.error), retryable);
        QVERIFY(!client->currentSession());
    }

    // Answers nested too deep fail exactly as malformed ones do, a refusal's body included; an
    // answer over the size cap is not read to its end.
    void tooDeepOrTooLargeAnswers_data()
    {
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("malformed error body")
            << 400 << QByteArray("{\"x\":[[[") << "The authentication service answered with status 400" << true;
        QTest::newRow("deep error body") << 400 << "{\"x\":" + deep + ",\"y\":1}"
                                         << "The authentication service answered with status 400" << true;
        QTest::newRow("deep session answer")
            << 200 << "{\"x\":" + deep + ",\"y\":1}"
            << "FormatException: The authentication service sent a malformed answer (status 200)" << false;
        QTest::newRow("deep user record")
            << 200
            << "{\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_in\":60,\"user\":{\"id\":\"u\","
               "\"user_metadata\":" +
                   deep + "}}"
            << "FormatException: The authentication service sent a malformed answer (status 200)" << false;
        QTest::newRow("over 16 MiB")
            << 200 << "{\"pad\":\"" + QByteArray(17 * 1024 * 1024, 'x') + "\"}"
            << "FormatException: The authentication service's answer is larger than 16777216 bytes" << false;
    }
    void tooDeepOrTooLargeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, refusal);
        auto client = makeClient(); // the default cap
        emu->answerNextWith(status, body);
        auto out = run(client->signInWithPassword(kEmail, kPassword), 30000);
        QVERIFY(out.finished);
        QCOMPARE(errorText(out.error).isEmpty(), false);
        if (refusal) {
            const auto e = out.errorAs<AuthException>();
            QVERIFY2(e, qPrintable(errorText(out.error)));
            QCOMPARE(e->message(), text);
        } else {
            QVERIFY(!out.errorAs<AuthException>());
            QCOMPARE(errorText(out.error), text);
        }
        QVERIFY(!client->currentSession());
        // The client goes on working.
        QVERIFY(run(client->signInWithPassword(kEmail, kPassword)).value);
    }

    void signOutDropsTheSessionFirstThenTellsTheService()
    {
        auto client = signedInClient();
        ChangeRecorder rec(*client);
        const AuthSession session = *client->currentSession();
        QVERIFY(waitUntil([&] { return store->contains(client->storageKey()); }));
        QCOMPARE(emu->activeSessionCount(), 1);

        auto task = client->signOut();
        // Dropped at once; the announcement comes from the event loop, not from inside the call.
        QVERIFY(!client->currentSession());
        QVERIFY(rec.changes.isEmpty());
        auto out = run(std::move(task));
        QVERIFY2(out.value, qPrintable(errorText(out.error)));
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedOut));
        QVERIFY(!rec.last(AuthChangeEvent::SignedOut)->session);
        QVERIFY(waitUntil([&] { return !store->contains(client->storageKey()); }));

        const auto logout = requestsTo(QStringLiteral("/logout"));
        QCOMPARE(logout.size(), 1);
        QCOMPARE(logout[0].query, QStringLiteral("scope=local"));
        QCOMPARE(logout[0].headers.value("authorization"), "Bearer " + session.accessToken.toUtf8());
        QCOMPARE(emu->activeSessionCount(), 0);
    }

    void signOutOfASessionTheServiceForgotIsNotAnError()
    {
        auto client = signedInClient();
        endSessionOnService(client->currentSession()->accessToken);
        auto out = run(client->signOut());
        QVERIFY2(out.value, qPrintable(errorText(out.error)));
        QVERIFY(!client->currentSession());
    }

    void signOutWithoutNetworkFailsAfterDroppingTheSession()
    {
        auto client = signedInClient();
        ChangeRecorder rec(*client);
        emu->dropNextConnections(100);
        auto out = run(client->signOut());
        QVERIFY(out.errorAs<AuthNetworkException>());
        QVERIFY(!client->currentSession());
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedOut));
    }

    void refreshesBeforeExpiry()
    {
        TestClock clock;
        emu->setClock(clock.source());
        auto client = signedInClient(ticking());
        ChangeRecorder rec(*client);
        const AuthSession first = *client->currentSession();
        clock.advanceSeconds(kDueAfter - 5);
        QTest::qWait(100); // several looks at the clock, none due yet
        QCOMPARE(requestsTo(QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token")).size(), 0);

        clock.advanceSeconds(5);
        QVERIFY(rec.waitFor(AuthChangeEvent::TokenRefreshed, 15000));
        const auto refreshes = requestsTo(QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token"));
        QCOMPARE(refreshes.size(), 1);
        QVERIFY2(refreshes[0].receivedAtMs < first.expiresAt * 1000, "asked only after the token expired");
        const AuthSession second = *rec.last(AuthChangeEvent::TokenRefreshed)->session;
        QVERIFY(second.refreshToken != first.refreshToken);
        QCOMPARE(emu->verifiedSubject(second.accessToken), first.user.id);
        QCOMPARE(client->currentSession(), second);
        QVERIFY(waitUntil([&] { return AuthSession::fromStored(store->value(client->storageKey())) == second; }));
    }

    void refreshRetriedAfterNetworkFailure()
    {
        TestClock clock;
        emu->setClock(clock.source());
        auto client = signedInClient(ticking(50));
        ChangeRecorder rec(*client);
        // The network stack resends a dropped request once itself: four drops fail two refreshes or more.
        DebugConsoleCapture console;
        emu->dropNextConnections(4);
        clock.advanceSeconds(kDueAfter);
        QVERIFY(rec.waitFor(AuthChangeEvent::TokenRefreshed, 15000));
        QVERIFY(!rec.has(AuthChangeEvent::SignedOut));
        QVERIFY(requestsTo(QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token")).size() >= 5);
        QVERIFY(console.withPrefix(QStringLiteral("[Auth] Token refresh failed: Exception: Could not reach")).size() >=
                2);
    }

    // Someone else (another copy of the session) rotated the refresh token before the client's own
    // refresh: within the service's reuse interval the client still gets the active token, after
    // it the session ends.
    void refreshAfterAnotherPartyRotatedTheToken_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("session ended elsewhere") << "ended" << true;
        QTest::newRow("parent reused after the interval") << "reused" << true;
        QTest::newRow("parent reused within the interval") << "within" << false;
    }
    void refreshAfterAnotherPartyRotatedTheToken()
    {
        QFETCH(QString, how);
        QFETCH(bool, signedOut);
        TestClock clock;
        emu->setClock(clock.source());
        if (how == QLatin1String("within"))
            emu->setRefreshTokenReuseInterval(2 * kDueAfter);
        auto client = signedInClient(ticking());
        ChangeRecorder rec(*client);
        const AuthSession session = *client->currentSession();
        DebugConsoleCapture console;
        QString activeToken;
        if (how == QLatin1String("ended")) {
            emu->endAllSessions();
        } else {
            QUrl url = emu->url();
            url.setPath(QStringLiteral("/auth/v1/token"));
            url.setQuery(QStringLiteral("grant_type=refresh_token"));
            const auto r = rawRequest(
                "POST", url, {{"apikey", emu->anonKey().toUtf8()}},
                QByteArray::fromStdString(Json{{"refresh_token", session.refreshToken.toStdString()}}.dump()));
            QCOMPARE(r.status, 200);
            activeToken = QString::fromStdString(Json::parse(r.body.toStdString())["refresh_token"].get<std::string>());
        }
        clock.advanceSeconds(kDueAfter);
        if (!signedOut) {
            QVERIFY(rec.waitFor(AuthChangeEvent::TokenRefreshed, 15000));
            QCOMPARE(client->currentSession()->refreshToken, activeToken);
            QCOMPARE(emu->activeSessionCount(), 1);
            return;
        }
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedOut, 15000));
        QVERIFY(!rec.has(AuthChangeEvent::TokenRefreshed));
        QVERIFY(!client->currentSession());
        QVERIFY(waitUntil([&] { return !store->contains(client->storageKey()); }));
        const QString expected = how == QLatin1String("ended")
                                     ? QStringLiteral("Invalid Refresh Token: Refresh Token Not Found")
                                     : QStringLiteral("Invalid Refresh Token: Already Used");
        QVERIFY2(console.contains(QStringLiteral("[Auth] Token refresh failed: ") + expected),
                 qPrintable(console.lines().join('\n')));
        if (how == QLatin1String("reused")) // reuse ends the whole session on the service
            QCOMPARE(emu->activeSessionCount(), 0);
    }

    void googleSignInWithPkce()
    {
        auto client = makeClient();
        ChangeRecorder rec(*client);
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        auto started = run(client->signInWithOAuth(QStringLiteral("google")));
        QVERIFY(started.value && *started.value);

        QCOMPARE(opened.path(), QStringLiteral("/auth/v1/authorize"));
        const QString query = opened.query(QUrl::FullyEncoded);
        QVERIFY2(query.startsWith(
                     QStringLiteral("provider=google&redirect_to=korvaneadmin%3A%2F%2Flogin-callback&code_challenge=")),
                 qPrintable(query));
        QVERIFY(query.endsWith(QStringLiteral("&code_challenge_method=s256")));
        const QString challenge = QUrlQuery(opened).queryItemValue(QStringLiteral("code_challenge"));
        QCOMPARE(challenge.size(), 43); // base64url of a SHA-256 digest

        // The browser's visit: the emulator redirects to the deep link with a one-time code.
        const auto visit = rawRequest("GET", opened);
        QCOMPARE(visit.status, 302);
        const QUrl link(QString::fromUtf8(visit.location));
        QCOMPARE(link.scheme(), QStringLiteral("korvaneadmin"));
        QVERIFY(client->handleDeepLink(link));
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedIn));
        const AuthSession session = *client->currentSession();
        QCOMPARE(session.user.provider, QStringLiteral("google"));
        QCOMPARE(emu->verifiedSubject(session.accessToken), session.user.id);

        // The verifier sent belongs to the challenge the browser carried.
        const auto exchange = requestsTo(QStringLiteral("/token"), QStringLiteral("grant_type=pkce"));
        QCOMPARE(exchange.size(), 1);
        const Json body = Json::parse(exchange[0].body.toStdString());
        const QByteArray verifier = QByteArray::fromStdString(body["code_verifier"].get<std::string>());
        QVERIFY(verifier.size() >= 43 && verifier.size() <= 128);
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
                 challenge);

        // The same link again is not a second sign-in.
        QVERIFY(!client->handleDeepLink(link));
    }

    // Operators click "Sign in with Google" twice when nothing seems to happen: the second start
    // opens the browser again for the same flow, so the code of either page completes it.
    void secondStartReusesThePendingFlow()
    {
        auto client = makeClient();
        ChangeRecorder rec(*client);
        QList<QUrl> opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QSignalSpy pending(client.get(), &SupabaseClient::browserSignInPendingChanged);
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        DebugConsoleCapture console;
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1], opened[0]); // the same challenge
        QVERIFY(console.contains(
            QStringLiteral("[Auth] A browser sign-in is already under way: its page is opened again")));
        QCOMPARE(pending.count(), 1);

        // The first page's code (the one the operator's browser finishes) signs in.
        const auto visit = rawRequest("GET", opened.first());
        QCOMPARE(visit.status, 302);
        QVERIFY(client->handleDeepLink(QUrl(QString::fromUtf8(visit.location))));
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedIn, 15000));
        QCOMPARE(client->currentSession()->user.provider, QStringLiteral("google"));
        QVERIFY(!client->isBrowserSignInPending());

        // A browser that cannot open for a second start leaves the first page's sign-in waiting.
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        UrlLauncher::setOpener([](const QUrl&) { return false; });
        QVERIFY(!*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        QVERIFY(client->isBrowserSignInPending());
    }

    // Anyone can send korvaneadmin://login-callback?code=… (another local program, a web page):
    // a code the service refuses is noted, and the sign-in goes on waiting for its genuine callback.
    void refusedCodeLeavesTheSignInWaiting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("made-up code") << "made up";
        QTest::newRow("code of the sender's own flow") << "other flow";
        QTest::newRow("code already exchanged") << "used";
    }
    void refusedCodeLeavesTheSignInWaiting()
    {
        QFETCH(QString, kind);
        QUrl authorize = emu->url();
        authorize.setPath(QStringLiteral("/auth/v1/authorize"));
        QString forged = QStringLiteral("3f1c2a9e-0000-4000-8000-00000000abcd");
        QString expected = QStringLiteral("invalid flow state, no valid flow state found");
        if (kind == QLatin1String("other flow")) {
            // The sender signs in with its own challenge and sends its code.
            authorize.setQuery(QStringLiteral("provider=google&redirect_to=korvaneadmin%3A%2F%2Flogin-callback"
                                              "&code_challenge=") +
                               QString(43, QLatin1Char('A')) + QStringLiteral("&code_challenge_method=s256"));
            const auto own = rawRequest("GET", authorize);
            QCOMPARE(own.status, 302);
            forged = QUrlQuery(QUrl(QString::fromUtf8(own.location))).queryItemValue(QStringLiteral("code"));
            expected = QStringLiteral("code challenge does not match previously saved code verifier");
        } else if (kind == QLatin1String("used")) {
            // A code of an earlier, completed sign-in of this client.
            SupabaseClientOptions own;
            own.store = std::make_shared<MemorySessionStore>(); // its session is not this test's client's
            auto earlier = makeClient(own);
            QUrl page;
            UrlLauncher::setOpener([&](const QUrl& url) {
                page = url;
                return true;
            });
            QVERIFY(*run(earlier->signInWithOAuth(QStringLiteral("google"))).value);
            const auto visit = rawRequest("GET", page);
            forged = QUrlQuery(QUrl(QString::fromUtf8(visit.location))).queryItemValue(QStringLiteral("code"));
            ChangeRecorder done(*earlier);
            QVERIFY(earlier->handleDeepLink(QUrl(QString::fromUtf8(visit.location))));
            QVERIFY(done.waitFor(AuthChangeEvent::SignedIn, 15000));
        }
        QVERIFY(!forged.isEmpty());
        emu->clearRequests();

        auto client = makeClient();
        ChangeRecorder rec(*client);
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        QSignalSpy failures(client.get(), &SupabaseClient::authStateChangeError);
        QSignalSpy pending(client.get(), &SupabaseClient::browserSignInPendingChanged);
        DebugConsoleCapture console;

        QVERIFY(client->handleDeepLink(QUrl(QStringLiteral("korvaneadmin://login-callback?code=") + forged)));
        const QString refused = QStringLiteral("[Auth] A sign-in code was refused (") + expected +
                                QStringLiteral("); the browser sign-in still waits for its callback");
        QVERIFY2(waitUntil([&] { return console.contains(refused); }, 15000), qPrintable(console.lines().join('\n')));
        drainEvents(10);
        QCOMPARE(failures.count(), 0);
        QCOMPARE(pending.count(), 0);
        QVERIFY(client->isBrowserSignInPending());
        QVERIFY(!client->currentSession());

        // The genuine callback still completes the sign-in.
        const auto visit = rawRequest("GET", opened);
        QCOMPARE(visit.status, 302);
        QVERIFY(client->handleDeepLink(QUrl(QString::fromUtf8(visit.location))));
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedIn, 15000));
        QCOMPARE(client->currentSession()->user.provider, QStringLiteral("google"));
        QCOMPARE(failures.count(), 0);
        QVERIFY(!client->isBrowserSignInPending());
        QCOMPARE(requestsTo(QStringLiteral("/token"), QStringLiteral("grant_type=pkce")).size(), 2);
        for (const QString& line : console.lines())
            QVERIFY2(!line.contains(forged), qPrintable(line));
    }

    void authorizeRefusesRedirectsOffTheAllowList()
    {
        auto client = makeClient();
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"), QStringLiteral("https://elsewhere.invalid/cb")))
                     .value);
        const auto visit = rawRequest("GET", opened, {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(visit.status, 400);
        QCOMPARE(QByteArray::fromStdString(Json::parse(visit.body.toStdString())["message"].get<std::string>()),
                 QByteArray("redirect_to is not on the allow list"));
    }

    void browserNotOpenedLeavesNoSignInOpen()
    {
        auto client = makeClient();
        UrlLauncher::setOpener([](const QUrl&) { return false; });
        auto started = run(client->signInWithOAuth(QStringLiteral("google")));
        QVERIFY(started.value && !*started.value);
        DebugConsoleCapture console;
        QVERIFY(!client->handleDeepLink(QUrl(QStringLiteral("korvaneadmin://login-callback?code=abc"))));
        QVERIFY(console.contains(QStringLiteral("[Auth] Ignored a sign-in callback: no browser sign-in is under way")));
        QCOMPARE(requestsTo(QStringLiteral("/token")).size(), 0);
    }

    // The service (or Google) refused the sign-in and says so in the callback's query or fragment:
    // the wait ends with its words. Anyone can send such a link, so the flow stays open and the
    // genuine callback still completes it.
    void callbackWithAnErrorIsAnnouncedAndTheFlowStaysOpen_data()
    {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<QString>("message");
        QTest::newRow("query") << "korvaneadmin://login-callback?error=access_denied&error_code=access_denied"
                                  "&error_description=The+user+denied+access"
                               << "The user denied access";
        QTest::newRow("fragment") << "korvaneadmin://login-callback#error=server_error&error_code=bad_oauth_callback"
                                     "&error_description=Unable%20to%20exchange%20external%20code%3A%204%2F0A"
                                  << "Unable to exchange external code: 4/0A";
        QTest::newRow("no description") << "korvaneadmin://login-callback?error=access_denied"
                                        << "access_denied";
    }
    void callbackWithAnErrorIsAnnouncedAndTheFlowStaysOpen()
    {
        QFETCH(QString, callback);
        QFETCH(QString, message);
        auto client = makeClient();
        ChangeRecorder rec(*client);
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        QVERIFY(client->isBrowserSignInPending());
        QSignalSpy failures(client.get(), &SupabaseClient::authStateChangeError);
        QVERIFY(client->handleDeepLink(QUrl(callback)));
        QVERIFY(failures.count() == 1 || failures.wait(korvane::test::waitMs(5000)));
        QCOMPARE(failures.first().first().toString(), message);
        QCOMPARE(requestsTo(QStringLiteral("/token")).size(), 0);
        QVERIFY(client->isBrowserSignInPending());
        const auto visit = rawRequest("GET", opened);
        QVERIFY(client->handleDeepLink(QUrl(QString::fromUtf8(visit.location))));
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedIn, 15000));
        QCOMPARE(failures.count(), 1);
    }

    void cancelledBrowserSignInIgnoresItsCallback()
    {
        auto client = makeClient();
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QSignalSpy pending(client.get(), &SupabaseClient::browserSignInPendingChanged);
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        client->cancelBrowserSignIn();
        QCOMPARE(pending.count(), 2);
        QCOMPARE(pending[0].first().toBool(), true);
        QCOMPARE(pending[1].first().toBool(), false);
        const auto visit = rawRequest("GET", opened);
        QVERIFY(!client->handleDeepLink(QUrl(QString::fromUtf8(visit.location))));
        drainEvents(10);
        QCOMPARE(requestsTo(QStringLiteral("/token")).size(), 0);
        QVERIFY(!client->currentSession());
    }

    void deepLinksThatAreNotACallbackAreIgnored_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("no code") << "korvaneadmin://login-callback";
        QTest::newRow("empty code") << "korvaneadmin://login-callback?code=";
        QTest::newRow("other host") << "korvaneadmin://settings?code=abc";
        QTest::newRow("other path") << "korvaneadmin://login-callback/extra?code=abc";
        QTest::newRow("other scheme") << "https://login-callback?code=abc";
        QTest::newRow("garbage") << "%%%\x01\x02 not a link";
        QTest::newRow("empty") << "";
        QTest::newRow("huge code") << QStringLiteral("korvaneadmin://login-callback?code=") + QString(5000, 'a');
    }
    void deepLinksThatAreNotACallbackAreIgnored()
    {
        QFETCH(QString, link);
        auto client = makeClient();
        UrlLauncher::setOpener([](const QUrl&) { return true; });
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        DebugConsoleCapture console;
        QVERIFY(!client->handleDeepLink(QUrl(link)));
        QVERIFY(
            console.contains(QStringLiteral("[Auth] Ignored a deep link that is not a sign-in callback with a code")));
        drainEvents(10);
        QCOMPARE(requestsTo(QStringLiteral("/token")).size(), 0);
        QVERIFY(!client->currentSession());
    }

    void nothingSecretReachesTheDebugConsole()
    {
        DebugConsoleCapture console;
        TestClock clock;
        emu->setClock(clock.source());
        auto client = signedInClient(ticking(50));
        const AuthSession session = *client->currentSession();
        emu->dropNextConnections(2); // a failed refresh writes a line
        ChangeRecorder rec(*client);
        clock.advanceSeconds(kDueAfter);
        QVERIFY(rec.waitFor(AuthChangeEvent::TokenRefreshed, 15000));
        const AuthSession refreshed = *client->currentSession();
        emu->endAllSessions(); // a refused refresh writes lines too
        clock.advanceSeconds(kDueAfter);
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedOut, 15000));

        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QVERIFY(*run(client->signInWithOAuth(QStringLiteral("google"))).value);
        const auto visit = rawRequest("GET", opened);
        const QUrl link(QString::fromUtf8(visit.location));
        const QString code = QUrlQuery(link).queryItemValue(QStringLiteral("code"));
        const qsizetype beforeExchange = rec.changes.size();
        QVERIFY(client->handleDeepLink(link));
        QVERIFY(rec.waitFor(AuthChangeEvent::SignedIn, 15000, beforeExchange));
        const Json exchange = Json::parse(
            requestsTo(QStringLiteral("/token"), QStringLiteral("grant_type=pkce")).last().body.toStdString());
        const QString verifier = QString::fromStdString(exchange["code_verifier"].get<std::string>());

        QVERIFY(!console.lines().isEmpty());
        const QStringList secrets{kPassword,
                                  session.accessToken,
                                  session.refreshToken,
                                  refreshed.accessToken,
                                  refreshed.refreshToken,
                                  verifier,
                                  code};
        for (const QString& line : console.lines())
            for (const QString& secret : secrets)
                QVERIFY2(!line.contains(secret), qPrintable(line));
        // Nor do the records' text forms.
        QVERIFY(!client->currentSession()->toString().contains(client->currentSession()->accessToken));
        QVERIFY(!client->currentSession()->toString().contains(client->currentSession()->refreshToken));
    }

    void settingsAreChecked_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty url") << ""
                                   << "key";
        QTest::newRow("not a url") << "::not a url::"
                                   << "key";
        QTest::newRow("no host") << "http://"
                                 << "key";
        QTest::newRow("other scheme") << "ftp://127.0.0.1"
                                      << "key";
        QTest::newRow("empty key") << "http://127.0.0.1:1"
                                   << "  ";
    }
    void settingsAreChecked()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        SupabaseClient client({url, key, store});
        auto out = run(client.initialize());
        QVERIFY(out.errorAs<ArgumentError>());
        QVERIFY(!client.isInitialized());
    }

    // Passwords and tokens go to the backend: plain http only to this machine.
    void backendAddressNeedsTlsOffThisMachine_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("loopback") << "http://127.0.0.1:54321" << true;
        QTest::newRow("elsewhere in 127/8") << "http://127.200.3.4:54321/" << true;
        QTest::newRow("short loopback form") << "http://127.1:54321" << true;
        QTest::newRow("localhost") << "http://localhost:54321" << true;
        QTest::newRow("localhost in capitals") << "http://LOCALHOST:54321" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:54321" << true;
        QTest::newRow("IPv6 loopback written out") << "http://[0:0:0:0:0:0:0:1]:54321" << true;
        QTest::newRow("https to a name") << "https://abcdefgh.supabase.co" << true;
        QTest::newRow("https to an address") << "https://198.51.100.5:8443" << true;
        QTest::newRow("http to a name") << "http://abcdefgh.supabase.co" << false;
        QTest::newRow("http to an address elsewhere") << "http://198.51.100.20:54321" << false;
        QTest::newRow("http to the any address") << "http://0.0.0.0:54321" << false;
        QTest::newRow("http to 128.0.0.1") << "http://128.0.0.1:54321" << false;
        QTest::newRow("a name that begins like loopback") << "http://127.0.0.1.example.com" << false;
        QTest::newRow("a name that begins like localhost") << "http://localhost.example.com" << false;
        QTest::newRow("localhost with a trailing dot") << "http://localhost.:54321" << false;
        QTest::newRow("IPv4-mapped IPv6") << "http://[::ffff:127.0.0.1]:54321" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
    }
    void backendAddressNeedsTlsOffThisMachine()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        const std::optional<QString> problem = Settings::backendUrlProblem(url);
        QCOMPARE(!problem.has_value(), accepted);
        if (problem && url.startsWith(QLatin1String("http:")))
            QCOMPARE(*problem, QStringLiteral("backendUrl must be an https address (plain http only for 127.0.0.0/8, "
                                              "::1 and localhost), got \"%1\"")
                                   .arg(url));
    }

    // An http backend elsewhere is refused before anything is sent: by initialize, and by every
    // operation of a client that skipped it. Every request would go through a recording proxy on
    // loopback, so nothing could leave the machine even if the check failed.
    void plainHttpBackendIsRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("a name") << "http://auth.korvane.example:54321";
        QTest::newRow("an address elsewhere") << "http://198.51.100.20:54321";
        QTest::newRow("the any address") << "http://0.0.0.0:54321";
    }
    void plainHttpBackendIsRefusedBeforeAnyRequest()
    {
        QFETCH(QString, url);
        QTcpServer proxy;
        QVERIFY(proxy.listen(QHostAddress::LocalHost, 0));
        QByteArray asked;
        connect(&proxy, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = proxy.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [&asked, socket] { asked += socket->readAll(); });
                asked += "<connection>";
            }
        });
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
        const auto restoreProxy = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
        int opened = 0;
        UrlLauncher::setOpener([&](const QUrl&) {
            ++opened;
            return true;
        });
        const std::optional<QString> problem = Settings::backendUrlProblem(url);
        QVERIFY(problem);
        const QString expected = *problem;

        SupabaseClient client({url, emu->anonKey(), store});
        auto init = run(client.initialize());
        QVERIFY(init.errorAs<ArgumentError>());
        QCOMPARE(init.errorAs<ArgumentError>()->message(), expected);
        QVERIFY(!client.isInitialized());
        auto signIn = run(client.signInWithPassword(kEmail, kPassword));
        QVERIFY(signIn.errorAs<ArgumentError>());
        QCOMPARE(signIn.errorAs<ArgumentError>()->message(), expected);
        auto signUp = run(client.signUp(kEmail, kPassword));
        QVERIFY(signUp.errorAs<ArgumentError>());
        auto google = run(client.signInWithOAuth(QStringLiteral("google")));
        QVERIFY(google.errorAs<ArgumentError>());
        QCOMPARE(opened, 0);
        drainEvents(50);
        QVERIFY2(asked.isEmpty(), asked.constData());
        QCOMPARE(emu->requests().size(), 0);
    }

    void storageKeyFollowsTheBackendHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("hosted") << "https://abcdefgh.supabase.co"
                                << "sb-abcdefgh-auth-token";
        QTest::newRow("loopback") << "http://127.0.0.1:54321"
                                  << "sb-127-auth-token";
        QTest::newRow("single label") << "http://localhost:54321/"
                                      << "sb-localhost-auth-token";
    }
    void storageKeyFollowsTheBackendHost()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QCOMPARE(SupabaseClient({url, QStringLiteral("k"), store}).storageKey(), key);
    }

    // Destroying the client while a request is on the wire finishes that request at once: an
    // awaiting caller gets the disposed error, an internal one (refresh, deep-link exchange) ends
    // quietly, and no coroutine frame is left behind (LeakSanitizer checks at exit).
    void disposedMidRequestFinishesEveryWait_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::newRow("password sign-in") << "signIn"
                                          << "/token"
                                          << "grant_type=password";
        QTest::newRow("sign-up") << "signUp"
                                 << "/signup"
                                 << "";
        QTest::newRow("sign-out") << "signOut"
                                  << "/logout"
                                  << "scope=local";
        QTest::newRow("deep-link code exchange") << "deepLink"
                                                 << "/token"
                                                 << "grant_type=pkce";
        QTest::newRow("refresh") << "refresh"
                                 << "/token"
                                 << "grant_type=refresh_token";
    }
    void disposedMidRequestFinishesEveryWait()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, query);
        TestClock clock;
        emu->setClock(clock.source());
        const bool signedIn = operation == QLatin1String("signOut") || operation == QLatin1String("refresh");
        auto client = signedIn ? signedInClient(ticking()) : makeClient();
        QUrl link;
        if (operation == QLatin1String("deepLink")) {
            QUrl opened;
            UrlLauncher::setOpener([&](const QUrl& url) {
                opened = url;
                return true;
            });
            QVERIFY(run(client->signInWithOAuth(QStringLiteral("google"))).value);
            link = QUrl(QString::fromUtf8(rawRequest("GET", opened).location));
        }
        emu->setDelay(600000); // answered long after the test

        auto out = std::make_shared<Outcome<Done>>();
        auto awaitIt = [](QCoro::Task<void> task, std::shared_ptr<Outcome<Done>> o) -> QCoro::Task<void> {
            try {
                co_await std::move(task);
                o->value = Done{};
            } catch (...) {
                o->error = std::current_exception();
            }
            o->finished = true;
        };
        auto discard = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
        std::optional<QCoro::Task<void>> awaiting;
        if (operation == QLatin1String("signIn"))
            awaiting = awaitIt(discard(client->signInWithPassword(kEmail, kPassword)), out);
        else if (operation == QLatin1String("signUp"))
            awaiting = awaitIt(discard(client->signUp(QStringLiteral("new@example.com"), kPassword)), out);
        else if (operation == QLatin1String("signOut"))
            awaiting = awaitIt(client->signOut(), out);
        else if (operation == QLatin1String("deepLink"))
            QVERIFY(client->handleDeepLink(link));
        else
            clock.advanceSeconds(kDueAfter);
        QVERIFY(waitUntil([&] { return !requestsTo(path, query).isEmpty(); }));

        QSignalSpy errors(client.get(), &SupabaseClient::authStateChangeError);
        client.reset();
        if (awaiting) {
            QVERIFY(out->finished);
            QCOMPARE(errorText(out->error), QStringLiteral("Bad state: The authentication client was disposed"));
        }
        QCOMPARE(errors.size(), 0);
        drainEvents(); // nothing queued by the finished requests reaches the dead client
    }

private:
    QString json_body_full_name() const
    {
        const auto signups = requestsTo(QStringLiteral("/signup"));
        if (signups.isEmpty())
            return {};
        const Json body = Json::parse(signups.last().body.toStdString());
        return QString::fromStdString(body["data"]["full_name"].get<std::string>());
    }
};

QTEST_GUILESS_MAIN(SupabaseClientTest)
#include "supabase_client_test.moc"
