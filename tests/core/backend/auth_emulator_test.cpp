// The emulator's own contract where the client does not reach it: the key gate, both error-body
// shapes, the /authorize checks, one-time codes and the sign-out scopes.

#include "tests/fixtures/auth_emulator/auth_emulator.h"
#include "auth_test_support.h"
#include "test_clock.h"
#include "core/foundation/json.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace korvane;
using namespace korvane::test;

namespace {
const QByteArray kVersion = "2024-01-01";
const QString kVerifier = QString(64, QLatin1Char('v'));

// Json values compared through their text (QTest prints it on a mismatch).
QString jtext(const Json& j)
{
    return QString::fromStdString(j.dump());
}

QString challengeOf(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

class AuthEmulatorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthEmulator> emu;

    QUrl url(const QString& path, const QString& query = {}) const
    {
        QUrl u = emu->url();
        u.setPath(QStringLiteral("/auth/v1") + path);
        if (!query.isEmpty())
            u.setQuery(query);
        return u;
    }
    RawReply post(const QString& path, const QString& query, const Json& body, bool versioned = true,
                  const QByteArray& bearer = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers{{"apikey", emu->anonKey().toUtf8()}};
        if (versioned)
            headers.append({"X-Supabase-Api-Version", kVersion});
        if (!bearer.isEmpty())
            headers.append({"Authorization", "Bearer " + bearer});
        return rawRequest("POST", url(path, query), headers,
                          body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    }
    Json signIn()
    {
        const auto r = post(QStringLiteral("/token"), QStringLiteral("grant_type=password"),
                            Json{{"email", "admin@example.com"}, {"password", "correct-password"}});
        return Json::parse(r.body.toStdString());
    }
    QString authorizeQuery(const QString& redirect = QStringLiteral("korvaneadmin://login-callback"),
                           const QString& challenge = challengeOf(kVerifier),
                           const QString& method = QStringLiteral("s256"),
                           const QString& provider = QStringLiteral("google"))
    {
        return QStringLiteral("provider=%1&redirect_to=%2&code_challenge=%3&code_challenge_method=%4")
            .arg(provider, QString::fromLatin1(QUrl::toPercentEncoding(redirect)), challenge, method);
    }
    QString codeFromAuthorize()
    {
        const auto r = rawRequest("GET", url(QStringLiteral("/authorize"), authorizeQuery()));
        return QUrlQuery(QUrl(QString::fromUtf8(r.location))).queryItemValue(QStringLiteral("code"));
    }

private slots:
    void init()
    {
        AuthEmulator::Options options;
        options.authCodeLifetimeSeconds =
            QString::fromLatin1(QTest::currentTestFunction()) == QLatin1String("expiredCode") ? -1 : 300;
        emu = std::make_unique<AuthEmulator>(options);
        QVERIFY(emu->listen());
        emu->addUser(QStringLiteral("admin@example.com"), QStringLiteral("correct-password"));
    }

    // With a state file, a restart keeps the accounts, the sessions and both keys: the same
    // password signs in, the refresh token and the access token of the run before still work.
    void stateFileKeepsAccountsAndSessionsAcrossRestarts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AuthEmulator::Options options;
        options.stateFile = dir.filePath(QStringLiteral("auth-emulator.json"));
        auto first = std::make_unique<AuthEmulator>(options);
        QVERIFY(first->listen());
        const QString key = first->anonKey();
        const auto call = [&](AuthEmulator& e, const QByteArray& method, const QString& path, const QString& query,
                              const Json& body, const QByteArray& bearer = {}) {
            QUrl u = e.url();
            u.setPath(QStringLiteral("/auth/v1") + path);
            u.setQuery(query);
            QList<QPair<QByteArray, QByteArray>> headers{{"apikey", e.anonKey().toUtf8()}};
            if (!bearer.isEmpty())
                headers.append({"Authorization", "Bearer " + bearer});
            return rawRequest(method, u, headers,
                              body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
        };
        const RawReply signUp = call(*first, "POST", QStringLiteral("/signup"), {},
                                     Json{{"email", "kept@example.com"}, {"password", "Secret123"}});
        QCOMPARE(signUp.status, 200);
        const Json session = Json::parse(signUp.body.toStdString());
        const QByteArray access = QByteArray::fromStdString(session["access_token"].get<std::string>());
        const std::string refresh = session["refresh_token"].get<std::string>();
        QCOMPARE(QFile::permissions(options.stateFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        first.reset();

        AuthEmulator second(options);
        QVERIFY(second.listen());
        QCOMPARE(second.anonKey(), key);
        QCOMPARE(second.userCount(), 1);
        QCOMPARE(call(second, "GET", QStringLiteral("/user"), {}, Json(), access).status, 200);
        QCOMPARE(call(second, "POST", QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token"),
                      Json{{"refresh_token", refresh}})
                     .status,
                 200);
        QCOMPARE(call(second, "POST", QStringLiteral("/token"), QStringLiteral("grant_type=password"),
                      Json{{"email", "kept@example.com"}, {"password", "Secret123"}})
                     .status,
                 200);
        // Without the file option nothing is kept.
        AuthEmulator memoryOnly;
        QVERIFY(memoryOnly.listen());
        QCOMPARE(memoryOnly.userCount(), 0);
    }

    void unreadableStateFileStopsTheStart()
    {
        QTemporaryDir dir;
        AuthEmulator::Options options;
        options.stateFile = dir.filePath(QStringLiteral("auth-emulator.json"));
        QFile file(options.stateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not json");
        file.close();
        AuthEmulator e(options);
        QVERIFY(e.stateError().contains(QStringLiteral("remove it to start over")));
        QCOMPARE(e.listen(), quint16(0));
        // The file is left as it was.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not json"));
    }

    void apiKeyGate_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << 401 << "No API key found in request";
        QTest::newRow("wrong") << QByteArray("not-the-key") << 401 << "Invalid API key";
        QTest::newRow("right") << QByteArray("right") << 401 << "This endpoint requires a Bearer token";
    }
    void apiKeyGate()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, status);
        QFETCH(QString, message);
        QList<QPair<QByteArray, QByteArray>> headers{{"X-Supabase-Api-Version", kVersion}};
        if (!key.isEmpty())
            headers.append({"apikey", key == "right" ? emu->anonKey().toUtf8() : key});
        const auto r = rawRequest("GET", url(QStringLiteral("/user")), headers);
        QCOMPARE(r.status, status);
        QCOMPARE(QString::fromStdString(Json::parse(r.body.toStdString())["message"].get<std::string>()), message);
    }

    // As the hosted service: the parent of the active refresh token is accepted again for the
    // reuse interval (answering the active token, no new rotation); after it, or for any older
    // token, it is "Already Used" and the session ends.
    void refreshTokenReuse_data()
    {
        QTest::addColumn<QString>("reused");
        QTest::addColumn<int>("afterSeconds");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("parent, at once") << "parent" << 0 << true;
        QTest::newRow("parent, at the interval's end") << "parent" << 10 << true;
        QTest::newRow("parent, after the interval") << "parent" << 11 << false;
        QTest::newRow("grandparent, at once") << "grandparent" << 0 << false;
    }
    void refreshTokenReuse()
    {
        QFETCH(QString, reused);
        QFETCH(int, afterSeconds);
        QFETCH(bool, accepted);
        TestClock clock;
        emu->setClock(clock.source());
        auto refresh = [&](const std::string& token) {
            return post(QStringLiteral("/token"), QStringLiteral("grant_type=refresh_token"),
                        Json{{"refresh_token", token}});
        };
        auto tokenOf = [](const RawReply& r) {
            return Json::parse(r.body.toStdString())["refresh_token"].get<std::string>();
        };
        const std::string first = signIn()["refresh_token"].get<std::string>();
        const auto second = refresh(first);
        QCOMPARE(second.status, 200);
        std::string active = tokenOf(second);
        QVERIFY(active != first);
        std::string presented = first;
        if (reused == QLatin1String("grandparent")) {
            const auto third = refresh(active);
            QCOMPARE(third.status, 200);
            active = tokenOf(third);
        }
        clock.advanceSeconds(afterSeconds);
        const auto again = refresh(presented);
        if (accepted) {
            QCOMPARE(again.status, 200);
            QCOMPARE(tokenOf(again), active);
            QCOMPARE(emu->activeSessionCount(), 1);
            QCOMPARE(refresh(active).status, 200); // the active token still rotates
            return;
        }
        QCOMPARE(again.status, 400);
        const Json body = Json::parse(again.body.toStdString());
        QCOMPARE(jtext(body["code"]), jtext(Json("refresh_token_already_used")));
        QCOMPARE(jtext(body["message"]), jtext(Json("Invalid Refresh Token: Already Used")));
        QCOMPARE(emu->activeSessionCount(), 0);
        QCOMPARE(refresh(active).status, 400); // the whole session is gone
    }

    void errorShapeFollowsTheVersionHeader()
    {
        const Json wrong{{"email", "admin@example.com"}, {"password", "nope-nope"}};
        const auto legacy = post(QStringLiteral("/token"), QStringLiteral("grant_type=password"), wrong, false);
        QCOMPARE(legacy.status, 400);
        QCOMPARE(jtext(Json::parse(legacy.body.toStdString())),
                 jtext(Json::parse(
                     "{\"code\":400,\"error_code\":\"invalid_credentials\",\"msg\":\"Invalid login credentials\"}")));
        const auto versioned = post(QStringLiteral("/token"), QStringLiteral("grant_type=password"), wrong, true);
        QCOMPARE(jtext(Json::parse(versioned.body.toStdString())),
                 jtext(Json::parse("{\"code\":\"invalid_credentials\",\"message\":\"Invalid login credentials\"}")));

        const auto weak =
            post(QStringLiteral("/signup"), {}, Json{{"email", "w@example.com"}, {"password", "123"}}, false);
        QCOMPARE(weak.status, 422);
        const Json body = Json::parse(weak.body.toStdString());
        QCOMPARE(jtext(body["error_code"]), jtext(Json("weak_password")));
        QCOMPARE(jtext(body["weak_password"]["reasons"]), jtext(Json::array({"length"})));

        const auto bad =
            rawRequest("POST", url(QStringLiteral("/signup")),
                       {{"apikey", emu->anonKey().toUtf8()}, {"X-Supabase-Api-Version", kVersion}}, "{not json");
        QCOMPARE(bad.status, 400);
        QCOMPARE(jtext(Json::parse(bad.body.toStdString())["code"]), jtext(Json("bad_json")));
    }

    void authorizeChecksItsParameters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        const QString ok = challengeOf(kVerifier);
        const QString cb = QStringLiteral("korvaneadmin://login-callback");
        QTest::newRow("other provider") << authorizeQuery(cb, ok, "s256", "github")
                                        << "Unsupported provider: provider is not enabled";
        QTest::newRow("redirect off the list")
            << authorizeQuery("korvaneadmin://login-callback.evil") << "redirect_to is not on the allow list";
        QTest::newRow("no challenge") << authorizeQuery(cb, "")
                                      << "PKCE flow requires code_challenge and code_challenge_method";
        QTest::newRow("unknown method") << authorizeQuery(cb, ok, "sha1") << "code challenge method not supported";
        QTest::newRow("short challenge") << authorizeQuery(cb, "abc")
                                         << "code challenge has to be between 43 and 128 characters";
        QTest::newRow("bad characters") << authorizeQuery(cb, QString(50, '+'))
                                        << "code challenge has to be between 43 and 128 characters";
    }
    void authorizeChecksItsParameters()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        const auto r =
            rawRequest("GET", url(QStringLiteral("/authorize"), query), {{"X-Supabase-Api-Version", kVersion}});
        QCOMPARE(r.status, 400);
        QCOMPARE(QString::fromStdString(Json::parse(r.body.toStdString())["message"].get<std::string>()), message);
    }

    void codeIsOneTimeAndTiedToTheChallenge()
    {
        const QString code = codeFromAuthorize();
        QVERIFY(!code.isEmpty());
        const auto wrong =
            post(QStringLiteral("/token"), QStringLiteral("grant_type=pkce"),
                 Json{{"auth_code", code.toStdString()}, {"code_verifier", QString(64, 'w').toStdString()}});
        QCOMPARE(wrong.status, 400);
        QCOMPARE(jtext(Json::parse(wrong.body.toStdString())["code"]), jtext(Json("bad_code_verifier")));
        const auto right = post(QStringLiteral("/token"), QStringLiteral("grant_type=pkce"),
                                Json{{"auth_code", code.toStdString()}, {"code_verifier", kVerifier.toStdString()}});
        QCOMPARE(right.status, 200);
        QVERIFY(!emu->verifiedSubject(QString::fromStdString(Json::parse(right.body.toStdString())["access_token"]))
                     .isEmpty());
        const auto again = post(QStringLiteral("/token"), QStringLiteral("grant_type=pkce"),
                                Json{{"auth_code", code.toStdString()}, {"code_verifier", kVerifier.toStdString()}});
        QCOMPARE(again.status, 404);
        QCOMPARE(jtext(Json::parse(again.body.toStdString())["code"]), jtext(Json("flow_state_not_found")));
    }

    void expiredCode()
    {
        const QString code = codeFromAuthorize();
        const auto r = post(QStringLiteral("/token"), QStringLiteral("grant_type=pkce"),
                            Json{{"auth_code", code.toStdString()}, {"code_verifier", kVerifier.toStdString()}});
        QCOMPARE(r.status, 400);
        QCOMPARE(jtext(Json::parse(r.body.toStdString())["code"]), jtext(Json("flow_state_expired")));
    }

    void signOutScopes()
    {
        const QByteArray a = QByteArray::fromStdString(signIn()["access_token"].get<std::string>());
        const QByteArray b = QByteArray::fromStdString(signIn()["access_token"].get<std::string>());
        const QByteArray c = QByteArray::fromStdString(signIn()["access_token"].get<std::string>());
        QCOMPARE(emu->activeSessionCount(), 3);
        QCOMPARE(post(QStringLiteral("/logout"), QStringLiteral("scope=sideways"), Json(), true, a).status, 400);
        QCOMPARE(post(QStringLiteral("/logout"), QStringLiteral("scope=local"), Json(), true).status, 401);
        QCOMPARE(post(QStringLiteral("/logout"), QStringLiteral("scope=local"), Json(), true, a).status, 204);
        QCOMPARE(emu->activeSessionCount(), 2);
        auto user = [&](const QByteArray& token) {
            return rawRequest("GET", url(QStringLiteral("/user")),
                              {{"apikey", emu->anonKey().toUtf8()}, {"Authorization", "Bearer " + token}})
                .status;
        };
        QCOMPARE(user(a), 403);
        QCOMPARE(user(b), 200);
        QCOMPARE(post(QStringLiteral("/logout"), QStringLiteral("scope=others"), Json(), true, b).status, 204);
        QCOMPARE(user(b), 200);
        QCOMPARE(user(c), 403);
        QCOMPARE(post(QStringLiteral("/logout"), QStringLiteral("scope=global"), Json(), true, b).status, 204);
        QCOMPARE(emu->activeSessionCount(), 0);
        QCOMPARE(user("forged.token.value"), 403);
    }
};

QTEST_GUILESS_MAIN(AuthEmulatorTest)
#include "auth_emulator_test.moc"
