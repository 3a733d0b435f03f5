/*
 * Runs UpdateService against a local HTTPS manifest server whose body, status, delay and redirect
 * each test sets, and checks both the update returned and the lines the service writes to the
 * debug console. The fixture server is started and trusted once, and KORVANE_MANIFEST_URL points
 * the service at it; tests that point elsewhere put the variable back by a scope guard or after
 * the check. Version comparison is tested directly through _isNewerVersion, address checking
 * through Settings::manifestUrlProblem, and the rest through whole checks awaited with
 * QCoro::waitFor. Server state persists between tests, so several tests set the status back to 200
 * on the way out.
 */
#include "tests/fixtures/manifest_server/manifest_server.h"
#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"
#include "core/platform/settings.h"
#include "admin/services/update_service.h"
#include "tests/support/test_env.h"
#include "tests/support/threaded_http_server.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTest>
#include <QThread>

using namespace korvane;

class TestUpdateService : public QObject {
    Q_OBJECT
private:
    // Shared by every test; whatever one test leaves set on it, the next one sees.
    test::ManifestServer m_server;

    std::optional<UpdateInfo> check(const QString& current)
    {
        // The service takes the running version from here; the first captured line reports it.
        QCoreApplication::setApplicationVersion(current);
        // Blocks on the check; the tests show an empty result both for a version not newer and for
        // any failure.
        return QCoro::waitFor(UpdateService::checkForUpdate());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.trust();
        // Every check reads its manifest address from this variable.
        qputenv("KORVANE_MANIFEST_URL", m_server.url().toString().toUtf8());
    }

    void compare_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<int>("expected"); // 1 newer, 0 not newer, -1 fails
        QTest::newRow("patch") << "1.0.0"
                               << "1.0.1" << 1;
        QTest::newRow("same") << "1.0.0"
                              << "1.0.0" << 0;
        QTest::newRow("older") << "1.0.0"
                               << "0.9.9" << 0;
        // Parts compare as numbers: 10 > 2, though "1.10.0" sorts before "1.2.0" as text.
        QTest::newRow("by value") << "1.2.0"
                                  << "1.10.0" << 1;
        // Three parts are required: "1.0" cannot be compared and throws.
        QTest::newRow("missing third part") << "1.0.0"
                                            << "1.0" << -1;
        QTest::newRow("fourth part ignored") << "1.0.0"
                                             << "1.0.0.1" << 0;
        // A fourth part does not change the outcome, but it must still be digits.
        QTest::newRow("fourth part still read") << "1.0.0"
                                                << "1.0.0.x" << -1;
        // The current version lacks a third part, yet 1 < 2 decides the result before that part is
        // needed, so no failure.
        QTest::newRow("decided before the gap") << "1.0"
                                                << "2.0.0" << 1;
        QTest::newRow("not a number") << "1.0.0"
                                      << "1.a.0" << -1;
        // Digits only: no blanks, signs or line breaks around a part.
        QTest::newRow("blanks around") << "1.0.0"
                                       << " 1.0.1 " << -1;
        QTest::newRow("blank inside a part") << "1.0.0"
                                             << "1.0. 1" << -1;
        QTest::newRow("plus sign") << "1.0.0"
                                   << "+2.0.0" << -1;
        QTest::newRow("minus sign") << "1.0.0"
                                    << "1.-1.0" << -1;
        QTest::newRow("line break") << "1.0.0"
                                    << "1.0.1\n"
                                    << -1;
        QTest::newRow("empty part") << "1.0.0"
                                    << "1..1" << -1;
        QTest::newRow("other script's digits") << "1.0.0" << QString::fromUtf8("1.0.\xd9\xa1") << -1;
        // A part too large for the number type fails instead of wrapping round.
        QTest::newRow("too large") << "1.0.0"
                                   << "99999999999999999999.0.0" << -1;
        // "01" reads as 1, so 1.0.01 is newer than 1.0.0.
        QTest::newRow("leading zeros") << "1.0.0"
                                       << "1.0.01" << 1;
    }

    void compare()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(int, expected);
        // Only FormatException maps to -1; any other exception ends the row as an error.
        try {
            const bool newer = UpdateService::_isNewerVersion(current, latest);
            QCOMPARE(newer ? 1 : 0, expected);
        } catch (const FormatException&) {
            QCOMPARE(-1, expected);
        }
    }

    void check_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("lastLine");
        // manifest is called as a plain function with the version, so a pointer to it shortens
        // each row.
        const auto m = &test::ManifestServer::manifest;
        QTest::newRow("newer patch") << "1.0.0" << m("1.0.1") << 200 << "1.0.1"
                                     << "[UpdateService] Latest version: 1.0.1";
        QTest::newRow("newer minor by value") << "1.2.0" << m("1.10.0") << 200 << "1.10.0"
                                              << "[UpdateService] Latest version: 1.10.0";
        QTest::newRow("same") << "1.0.0" << m("1.0.0") << 200 << ""
                              << "[UpdateService] Latest version: 1.0.0";
        QTest::newRow("older") << "1.0.0" << m("0.9.9") << 200 << ""
                               << "[UpdateService] Latest version: 0.9.9";
        QTest::newRow("two parts") << "1.0.0" << m("1.0") << 200 << ""
                                   << "[UpdateService] Error checking for update: FormatException: Cannot compare "
                                      "versions 1.0.0 and 1.0";
        QTest::newRow("four parts") << "1.0.0" << m("1.0.0.1") << 200 << ""
                                    << "[UpdateService] Latest version: 1.0.0.1";
        QTest::newRow("404") << "1.0.0" << QByteArray("not here") << 404 << ""
                             << "[UpdateService] Failed to fetch version info: 404";
        // Removing build breaks the manifest only when its version is newer; the row with other
        // keys missing and an older version still succeeds.
        QTest::newRow("no build") << "1.0.0" << QByteArray(m("2.0.0")).replace("\"build\":42,", "") << 200 << ""
                                  << "[UpdateService] Error checking for update: FormatException: Missing key "
                                     "\"build\" in version manifest";
        QTest::newRow("mandatory as string")
            << "1.0.0" << QByteArray(m("2.0.0")).replace("\"mandatory\":false", "\"mandatory\":\"yes\"") << 200 << ""
            << "[UpdateService] Error checking for update: FormatException: \"mandatory\" must be a boolean or null";
        QTest::newRow("changelog entry not text")
            << "1.0.0" << QByteArray(m("2.0.0")).replace("\"Faster start-up\"", "7") << 200 << ""
            << "[UpdateService] Error checking for update: FormatException: \"changelog\" entries must be strings";
        QTest::newRow("not newer, other keys missing") << "1.0.0" << QByteArray(R"({"version":"0.1.0"})") << 200 << ""
                                                       << "[UpdateService] Latest version: 0.1.0";
        QTest::newRow("not an object") << "1.0.0" << QByteArray("[1,2]") << 200 << ""
                                       << "[UpdateService] Error checking for update: FormatException: Version "
                                          "manifest is not a JSON object";
        QTest::newRow("version not text") << "1.0.0" << QByteArray(R"({"version":2})") << 200 << ""
                                          << "[UpdateService] Error checking for update: FormatException: "
                                             "\"version\" must be a string";
    }

    void check()
    {
        QFETCH(QString, current);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, offered);
        QFETCH(QString, lastLine);
        m_server.setBody(body);
        m_server.setStatus(status);
        // The delay is set back each row so the shared server answers at once.
        m_server.setDelayMs(0);
        DebugConsoleCapture capture;
        const auto result = check(current);
        // An empty offered column means no update may come back.
        QCOMPARE(result.has_value(), !offered.isEmpty());
        if (result) {
            QCOMPARE(result->version, offered);
            // Release date and changelog come from the manifest builder and are the same in every
            // row.
            QCOMPARE(result->releaseDate, QString("2026-12-01"));
            QCOMPARE(result->changelog, (QStringList{"Faster start-up", "Fixed the users table"}));
        }
        QCOMPARE(capture.lines().first(), QStringLiteral("[UpdateService] Current version: ") + current);
        // The first line always states the current version; the last line carries the outcome.
        QCOMPARE(capture.lines().last(), lastLine);
    }

    void malformedBodyIsAnError()
    {
        // A body cut off inside the object must give a FormatException, not an empty manifest.
        m_server.setBody("{\"version\": ");
        m_server.setStatus(200);
        DebugConsoleCapture capture;
        QVERIFY(!check("1.0.0"));
        QVERIFY(capture.lines().last().startsWith("[UpdateService] Error checking for update: FormatException: "));
    }

    void untrustedCertificateIsAnError()
    {
        // A process-wide configuration that trusts no authority, ours included: the TLS handshake
        // fails. (No system list: parsing it costs half a second and it trusts ours no more.)
        const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        QSslConfiguration plain = trusted;
        plain.setCaCertificates({});
        // Replacing the process-wide default reaches the service's own requests; the trusted
        // configuration is put back after the check.
        QSslConfiguration::setDefaultConfiguration(plain);
        m_server.setBody(test::ManifestServer::manifest("9.0.0"));
        DebugConsoleCapture capture;
        QVERIFY(!check("1.0.0"));
        QVERIFY(capture.lines().last().startsWith("[UpdateService] Error checking for update: "));
        QSslConfiguration::setDefaultConfiguration(trusted);
    }

    void timeoutYieldsNothing()
    {
        // An answer held past the check's own (shortened) time-out, by a server of its own that
        // is gone before it would answer.
        test::ManifestServer slow;
        QVERIFY(slow.start());
        slow.trust();
        slow.setBody(test::ManifestServer::manifest("9.0.0"));
        // 5000 ms of delay against the check's 100 ms time-out, so the time-out always comes
        // first.
        slow.setDelayMs(5000);
        qputenv("KORVANE_MANIFEST_URL", slow.url().toString().toUtf8());
        // Puts the shared server's address back on any exit, including a failed QVERIFY.
        auto restore = qScopeGuard([this] { qputenv("KORVANE_MANIFEST_URL", m_server.url().toString().toUtf8()); });
        QCoreApplication::setApplicationVersion("1.0.0");
        DebugConsoleCapture capture;
        // The argument shortens the check's time-out to 100 ms.
        const UpdateCheckResult result = QCoro::waitFor(UpdateService::checkForUpdateResult(100));
        QVERIFY(!result.update);
        QVERIFY(result.failed());
        // The failure text is exactly what is logged, after the service's prefix.
        QCOMPARE(capture.lines().last(), "[UpdateService] " + result.failure);
        QVERIFY2(result.failure.startsWith("Error checking for update: ") && result.failure.contains("Timeout"),
                 qPrintable(result.failure));
    }

    // The manifest comes in while the event loop is held past the check's deadline, so the reply's
    // end and the deadline meet in one turn of the loop: the check ends once, with the update or
    // the time-out (QCoro 0.8's own time-out resumed the freed wait again). A round whose deadline
    // passes before the server has read the request proves nothing and passes.
    void answerAndDeadlineInOneTurn()
    {
        // Uses the shared server's certificate and key, which this process already trusts.
        test::ThreadedHttpServer server(test::ThreadedHttpServer::jsonAnswer(test::ManifestServer::manifest("9.0.0")),
                                        20, m_server.certificate(), m_server.key());
        QVERIFY(server.port());
        qputenv("KORVANE_MANIFEST_URL", QByteArrayLiteral("https://127.0.0.1:") + QByteArray::number(server.port()) +
                                            QByteArrayLiteral("/version.json"));
        auto restore = qScopeGuard([this] { qputenv("KORVANE_MANIFEST_URL", m_server.url().toString().toUtf8()); });
        QCoreApplication::setApplicationVersion("1.0.0");
        // Five rounds raise the chance that the reply's end and the deadline fall in the same turn
        // of the loop.
        constexpr int deadlineMs = 500;
        for (int round = 0; round < 5; ++round) {
            std::optional<UpdateCheckResult> result;
            auto check = [&]() -> QCoro::Task<> { result = co_await UpdateService::checkForUpdateResult(deadlineMs); };
            // Requests read before this round, so the waits below see only this round's request.
            const int read = server.requestsRead();
            QElapsedTimer sent;
            sent.start();
            auto task = check();
            // Either the server has read this round's request, or the check has already ended
            // because its deadline came first.
            QVERIFY(test::waitUntil([&] { return server.requestsRead() > read || result; }));
            if (!result) {
                // Sleeping, not running events, holds the loop until the server has answered (or 5
                // s have passed) and at least 100 ms beyond the deadline, so the reply and the
                // expired deadline wait together.
                while ((server.requestsAnswered() <= read && sent.elapsed() < test::waitMs(5000)) ||
                       sent.elapsed() < deadlineMs + 100)
                    QThread::msleep(5);
                QThread::msleep(100); // the client's network thread takes the answer in meanwhile
            }
            // The result is set once, when the coroutine finishes.
            QVERIFY(test::waitUntil([&] { return result.has_value(); }));
            // Either outcome is correct; only a second or lost resumption would break the round.
            QVERIFY2(result->update || result->failure.contains(QLatin1String("TimeoutException")),
                     qPrintable(result->failure));
            // Queued events run before the next round, so a stray second resumption shows up
            // within this round.
            test::drainEvents(); // whatever was queued behind the end runs now
        }
    }

    // The check tells a failure apart from finding nothing newer; the debug line stays.
    void resultTellsFailureFromNothingNewer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // An empty failure column means the check succeeded and found nothing newer.
        QTest::addColumn<QString>("failure"); // empty: not a failure
        QTest::newRow("nothing newer") << test::ManifestServer::manifest("1.0.0") << 200 << "";
        QTest::newRow("404") << QByteArray("gone") << 404 << "Failed to fetch version info: 404";
        QTest::newRow("cannot compare") << test::ManifestServer::manifest("1.0") << 200
                                        << "Error checking for update: FormatException: Cannot compare versions "
                                           "1.0.0 and 1.0";
    }
    void resultTellsFailureFromNothingNewer()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, failure);
        m_server.setBody(body);
        m_server.setStatus(status);
        QCoreApplication::setApplicationVersion("1.0.0");
        DebugConsoleCapture capture;
        // No argument: the check runs with its own default time-out.
        const UpdateCheckResult result = QCoro::waitFor(UpdateService::checkForUpdateResult());
        QVERIFY(!result.update);
        QCOMPARE(result.failure, failure);
        // Only failures are compared with the log's last line.
        if (!failure.isEmpty())
            QCOMPARE(capture.lines().last(), "[UpdateService] " + failure);
        m_server.setStatus(200);
    }

    // Answers from outside that must not reach the parser whole, or not be followed.
    void hostileAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("lastLine");
        QByteArray deep = "{\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + ",\"y\":1}";
        QTest::newRow("100,000 levels deep")
            << deep << 200 << "[UpdateService] Error checking for update: FormatException: ";
        QByteArray large = test::ManifestServer::manifest("9.0.0");
        // Inserted right after the opening brace, 2 MiB of padding keeps the manifest well-formed
        // but over the limit.
        large.insert(1, "\"pad\":\"" + QByteArray(2 * 1024 * 1024, 'a') + "\",");
        QTest::newRow("over 1 MiB") << large << 200
                                    << "[UpdateService] Failed to fetch version info: 200 (answer larger than "
                                       "1048576 bytes)";
        QByteArray justUnder = test::ManifestServer::manifest("1.0.0");
        // The 7 bytes of "pad":" and the 2 bytes that close the string and add a comma make the 9:
        // the body ends at 1,048,576 bytes exactly.
        justUnder.insert(1, "\"pad\":\"" + QByteArray(1024 * 1024 - justUnder.size() - 9, 'a') + "\",");
        QTest::newRow("exactly 1 MiB") << justUnder << 200 << "[UpdateService] Latest version: 1.0.0";
    }
    void hostileAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, lastLine);
        if (QTest::currentDataTag() == QLatin1String("exactly 1 MiB"))
            QCOMPARE(body.size(), qsizetype(UpdateService::maxManifestBytes));
        m_server.setBody(body);
        m_server.setStatus(status);
        DebugConsoleCapture capture;
        // The 1 MiB row is read but offers version 1.0.0, not newer, so every row returns nothing.
        QVERIFY(!check("1.0.0"));
        QVERIFY2(capture.lines().last().startsWith(lastLine), qPrintable(capture.lines().last().left(300)));
        m_server.setStatus(200);
    }

    void redirectIsNotFollowed()
    {
        const int before = m_server.requestCount();
        m_server.setBody(test::ManifestServer::manifest("9.0.0"));
        m_server.setStatus(301);
        // The redirect points back at the same server, so following it would add a second request.
        m_server.setRedirect(m_server.url().toString());
        DebugConsoleCapture capture;
        QVERIFY(!check("1.0.0"));
        QCOMPARE(capture.lines().last(), "[UpdateService] Failed to fetch version info: 301");
        // Only the request that got the 301 reached the server.
        QCOMPARE(m_server.requestCount(), before + 1);
        m_server.setStatus(200);
        m_server.setRedirect({});
    }

    // The manifest comes over https only; another address is refused before any request.
    void manifestAddressMustBeHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://127.0.0.1:8443/version.json" << true;
        QTest::newRow("http") << "http://127.0.0.1:8443/version.json" << false;
        // The scheme is accepted in upper case.
        QTest::newRow("upper-case scheme") << "HTTPS://127.0.0.1/version.json" << true;
        QTest::newRow("file") << "file:///tmp/version.json" << false;
        QTest::newRow("no host") << "https:///version.json" << false;
        QTest::newRow("empty") << "" << false;
        // The unclosed bracket in the host part makes the address unreadable.
        QTest::newRow("not an address") << "https://[::1/version.json" << false;
    }
    void manifestAddressMustBeHttps()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        // An empty problem means the address is accepted.
        const auto problem = Settings::manifestUrlProblem(address);
        QCOMPARE(!problem.has_value(), accepted);
        if (accepted)
            return;
        QVERIFY(problem->startsWith("manifestUrl must be an https address"));
        const int before = m_server.requestCount();
        // Each refused address is also set as the manifest address, to show the check fails before
        // any request.
        qputenv("KORVANE_MANIFEST_URL", address.toUtf8());
        DebugConsoleCapture capture;
        QVERIFY(!check("1.0.0"));
        // The shared address is restored before the comparisons, so a failed comparison cannot
        // leave the bad one set.
        qputenv("KORVANE_MANIFEST_URL", m_server.url().toString().toUtf8());
        QCOMPARE(capture.lines().last(), "[UpdateService] Error checking for update: Invalid argument(s): " + *problem);
        // An unchanged request count shows the refusal happened before anything was sent.
        QCOMPARE(m_server.requestCount(), before);
    }
};

QTEST_GUILESS_MAIN(TestUpdateService)
#include "update_service_test.moc"
