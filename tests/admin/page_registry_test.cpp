// The console's page table: every navigation entry builds its own page inside the real main
// window, in list order.

#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/page_registry.h"
#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/win98_window.h"
#include "tests/admin/ui/providers/local_data_fixture.h"

#include <QApplication>
#include <QTest>

using namespace korvane;
using korvane::test::LocalDataFixture;

class TestPageRegistry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The dashboard's update check stays on loopback, on a port nothing listens on.
        qputenv("KORVANE_MANIFEST_URL", "https://127.0.0.1:1/version.json");
    }

    void eachEntryBuildsItsPage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("page");
        const char* const expected[][2] = {{"Dashboard", "AdminDashboardScreen"},
                                           {"Quick Actions", "QuickActionsScreen"},
                                           {"Brain PC", "BrainPcScreen"},
                                           {"Brain Tasks", "BrainTasksScreen"},
                                           {"Users", "UsersScreen"},
                                           {"Feature Flags", "FeatureFlagsScreen"},
                                           {"Subscriptions", "SubscriptionsScreen"},
                                           {"Analytics", "AnalyticsScreen"},
                                           {"Notifications", "NotificationsScreen"},
                                           {"Audit Logs", "AuditLogsScreen"},
                                           {"Database", "DatabaseBrowserScreen"},
                                           {"Engine", "EngineScreen"},
                                           {"Dev Tools", "DevToolsScreen"}};
        for (int i = 0; i < adminNavItemCount; ++i)
            QTest::newRow(expected[i][0]) << i << expected[i][0] << QStringLiteral("korvane::") + expected[i][1];
    }

    void eachEntryBuildsItsPage()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, page);
        const AdminPage& entry = adminPages()[size_t(index)];
        QCOMPARE(entry.index, index);
        QCOMPARE(QString::fromUtf8(entry.label), label);

        // Through the main window, as a click on the entry builds it.
        LocalDataFixture f;
        AdminMainScreen main(*f.container, [] {});
        f.container->readNotifier(adminNavIndexProvider)->setState(index);
        test::drainEvents();
        QVERIFY(main.currentPage());
        QCOMPARE(QString::fromLatin1(main.currentPage()->metaObject()->className()), page);
        QCOMPARE(main.pageWindow()->title(), "Korvane Admin v1.0 - " + label);
        QCOMPARE(main.navRows().size(), adminNavItemCount);
    }
};

QTEST_MAIN(TestPageRegistry)
#include "page_registry_test.moc"
