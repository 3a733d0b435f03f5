#include "tests/fixtures/manifest_server/manifest_server.h"
#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"
#include "admin/services/update_service.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QTest>

using namespace korvane;

class TestUpdateService : public QObject {
    Q_OBJECT
private:
    test::ManifestServer m_server;

    std::optional<UpdateInfo> check(const QString& current)
    {
        QCoreApplication::setApplicationVersion(current);
        return QCoro::waitFor(UpdateService::checkForUpdate());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.trust();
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
        QTest::newRow("by value") << "1.2.0"
                                  << "1.10.0" << 1;
        QTest::newRow("missing third part") << "1.0.0"
                                            << "1.0" << -1;
        QTest::newRow("fourth part ignored") << "1.0.0"
                                             << "1.0.0.1" << 0;
        QTest::newRow("fourth part still read") << "1.0.0"
                                                << "1.0.0.x" << -1;
        QTest::newRow("decided before the gap") << "1.0"
                                                << "2.0.0" << 1;
        QTest::newRow("not a number") << "1.0.0"
                                      << "1.a.0" << -1;
    }

    void compare()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(int, expected);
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
        m_server.setDelayMs(0);
        DebugConsoleCapture capture;
        const auto result = check(current);
        QCOMPARE(result.has_value(), !offered.isEmpty());
        if (result) {
            QCOMPARE(result->version, offered);
            QCOMPARE(result->releaseDate, QString("2026-12-01"));
            QCOMPARE(result->changelog, (QStringList{"Faster start-up", "Fixed the users table"}));
        }
        QCOMPARE(capture.lines().first(), QStringLiteral("[UpdateService] Current version: ") + current);
        QCOMPARE(capture.lines().last(), lastLine);
    }

    void malformedBodyIsAnError()
    {
        m_server.setBody("{\"version\": ");
        m_server.setStatus(200);
        DebugConsoleCapture capture;
        QVERIFY(!check("1.0.0"));
        QVERIFY(capture.lines().last().startsWith("[UpdateService] Error checking for update: FormatException: "));
    }

    void untrustedCertificateIsAnError()
    {
        // A fresh process-wide configuration without our certificate: the TLS handshake fails.
        const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        QSslConfiguration plain = trusted;
        plain.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(plain);
        m_server.setBody(test::ManifestServer::manifest("9.0.0"));
        DebugConsoleCapture capture;
        QVERIFY(!check("1.0.0"));
        QVERIFY(capture.lines().last().startsWith("[UpdateService] Error checking for update: "));
        QSslConfiguration::setDefaultConfiguration(trusted);
    }

    void timeoutYieldsNothing()
    {
        m_server.setBody(test::ManifestServer::manifest("9.0.0"));
        m_server.setDelayMs(UpdateService::timeoutMs + 1500);
        DebugConsoleCapture capture;
        QVERIFY(!check("1.0.0"));
        QVERIFY(capture.lines().last().startsWith("[UpdateService] Error checking for update: "));
        QVERIFY(capture.lines().last().contains("Timeout"));
        m_server.setDelayMs(0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateService)
#include "update_service_test.moc"
