// The dashboard, users, database and developer-tools pages inside the real main window over a
// real database file: the statistics follow the writes of the other pages, the shortcuts pick
// the right page, and the update check's progress dialog holds the window.

#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/ui/theme/win98_window.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/dashboard/admin_dashboard_screen.h"
#include "admin/features/dashboard/dashboard_parts.h"
#include "admin/features/database/database_browser_screen.h"
#include "admin/features/devtools/dev_tools_screen.h"
#include "admin/features/record_table/record_table.h"
#include "admin/features/users/users_screen.h"
#include "tests/fixtures/manifest_server/manifest_server.h"
#include "admin/services/update_service.h"
#include "tests/support/page_stand_ins.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

using namespace korvane;
using korvane::test::LocalDataFixture;
using korvane::test::ManifestServer;

// The four pages under test at their indexes; every other entry gets an empty page.
namespace {
state::Override pagesUnderTest()
{
    return test::standInPages({0, 4, 10, 12}, [](int index, QWidget* parent) {
        auto* page = new QWidget(parent);
        // The object name "page<index>", such as "page5" for index 5, is what the shortcut test
        // expects for entries that have no real page.
        page->setObjectName(QStringLiteral("page%1").arg(index));
        return page;
    });
}
} // namespace

// Each test gets a fresh fixture and main window from init() and loses them in cleanup(). The
// manifest server is started once in initTestCase and shared by every test; only the update-check
// test swaps in a slower one for a while.
class TestDataPagesInMainWindow : public QObject {
    Q_OBJECT

    ManifestServer server;
    std::unique_ptr<LocalDataFixture> f;
    // Built over f's container, so cleanup() destroys it before the fixture.
    std::unique_ptr<AdminMainScreen> main;

    // Yields null when the shown page is not a Page, so callers can QVERIFY the result and card()
    // can report "(no dashboard)" instead of dereferencing it.
    template <class Page> Page* current() const { return qobject_cast<Page*>(main->currentPage()); }
    void settle()
    {
        // Waits on both providers and drains events three times, so work queued during one pass is
        // handled by a later one.
        for (int i = 0; i < 3; ++i) {
            f->settled(systemStatsProvider);
            f->settled(allUsersProvider);
            test::drainEvents();
        }
    }
    // Clicks a navigation entry through the window system, as a user's click arrives.
    void clickNav(int index)
    {
        QWidget* row = main->navRows().at(index);
        // The row's centre is mapped into the window's coordinates because the click below is sent
        // to the window handle, not to the row. That way it goes through the window's own
        // dispatch, which a modal dialog blocks.
        const QPoint at = row->mapTo(main.get(), row->rect().center());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, at);
        test::drainEvents();
        settle();
    }
    void clickButton(QWidget* root, const QString& name)
    {
        auto* b = root->findChild<Win98Button*>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
        test::drainEvents();
        settle();
    }
    QString card(const char* label) const
    {
        // The labels are looked up by name, for example "statCard:Users", and the helper returns
        // the text that card currently shows.
        auto* page = current<AdminDashboardScreen>();
        if (!page)
            return QStringLiteral("(no dashboard)");
        return page->findChild<dashboard_screen::StatCard*>(QStringLiteral("statCard:") + label)->value();
    }
    ConfirmDialog* dialog(const char* name) const { return main->findChild<ConfirmDialog*>(QString::fromLatin1(name)); }
    // Clicks confirm and waits until the QPointer turns null, meaning the dialog was deleted. It
    // returns whether that happened so the test can QVERIFY it.
    bool confirm(ConfirmDialog* d)
    {
        QPointer<ConfirmDialog> p(d);
        p->confirmButton()->click();
        const bool closed = test::waitUntil([&] { return !p; });
        settle();
        return closed;
    }

private slots:
    void initTestCase()
    {
        Win98AdminTheme::apply(*qApp);
        QVERIFY(server.start());
        server.trust();
        // Set before any window exists, so every main window built in init() checks against the
        // shared server.
        qputenv("KORVANE_MANIFEST_URL", server.url().toString().toUtf8());
    }
    void init()
    {
        f = std::make_unique<LocalDataFixture>(std::vector<state::Override>{pagesUnderTest()});
        main = std::make_unique<AdminMainScreen>(*f->container, [] {});
        main->resize(1280, 800);
        main->show();
        // clickNav needs an exposed window handle to deliver its clicks.
        QVERIFY(QTest::qWaitForWindowExposed(main.get(), korvane::test::waitMs(5000)));
        settle();
    }
    void cleanup()
    {
        main.reset();
        f.reset();
        // Resets the clock source so a test that replaced it does not leak into the next one.
        Clock::setSource({});
    }

    void dashboardFollowsTheUsersPage()
    {
        // Each test starts from an empty database, so the count begins at zero.
        QCOMPARE(card("Users"), QString("0"));
        clickButton(main.get(), "quickAction:Manage Users");
        auto* users = current<UsersScreen>();
        QVERIFY(users);

        // Create.
        clickButton(users, "addUserButton");
        ConfirmDialog* create = dialog("createUserDialog");
        QVERIFY(create);
        QTest::keyClicks(create->findChild<Win98TextField*>("fullNameField")->lineEdit(), "Ann Lee");
        QVERIFY(confirm(create));
        clickNav(0);
        QCOMPARE(card("Users"), QString("1"));

        // Edit: the statistics are not recomputed, the users list is.
        clickNav(4);
        users = current<UsersScreen>();
        QCOMPARE(users->model()->index(0, 1).data().toString(), QString("Ann Lee"));
        QTest::qWait(3);
        // This raw write goes past the providers, so nothing invalidates the statistics. The edit
        // below does not recompute them either, which keeps the card at 1 until the refresh button
        // forces a reload and shows 2.
        f->raw().exec("INSERT INTO user_profiles (id, created_at) VALUES ('behind-the-back', 1)");
        // Clicks the centre of row 0's edit action, in viewport coordinates.
        QTest::mouseClick(users->table()->viewport(), Qt::LeftButton, {},
                          users->table()->actionRect(0, "edit").center());
        ConfirmDialog* edit = dialog("editUserDialog");
        QVERIFY(edit);
        QVERIFY(confirm(edit));
        clickNav(0);
        QCOMPARE(card("Users"), QString("1")); // the row added behind its back is not counted yet
        clickButton(main.get(), "refreshButton");
        QCOMPARE(card("Users"), QString("2"));

        // Delete.
        clickNav(4);
        users = current<UsersScreen>();
        // After the refresh, row 0 is removed, taking the count from 2 back to 1.
        QTest::mouseClick(users->table()->viewport(), Qt::LeftButton, {},
                          users->table()->actionRect(0, "delete").center());
        QVERIFY(confirm(dialog("deleteUserDialog")));
        clickNav(0);
        QCOMPARE(card("Users"), QString("1"));
    }

    void dashboardFollowsTheGenerators()
    {
        clickButton(main.get(), "quickAction:Dev Tools");
        auto* tools = current<DevToolsScreen>();
        QVERIFY(tools);
        // The page is looked up again on each call instead of reusing tools. The wait ends only
        // when the generator reports it is no longer generating.
        auto generate = [&](const char* name) {
            clickButton(current<DevToolsScreen>(), name);
            QVERIFY(test::waitUntil([&] { return !current<DevToolsScreen>()->isGenerating(); }));
            settle();
        };
        generate("generateUserButton");
        generate("generateExercisesButton");
        generate("generateWeightButton");
        clickNav(0);
        // After the three generators run, the dashboard expects one user, 20 exercises and no
        // workouts.
        QCOMPARE(card("Users"), QString("1"));
        QCOMPARE(card("Exercises"), QString("20"));
        QCOMPARE(card("Workouts"), QString("0"));

        // The browser shows what the generators wrote.
        clickButton(main.get(), "quickAction:Database Browser");
        auto* browser = current<DatabaseBrowserScreen>();
        QVERIFY(browser);
        for (const QString& name : database_browser::tableNames) {
            QTest::mouseClick(browser->findChild<QWidget*>("tableEntry:" + name), Qt::LeftButton);
            test::drainEvents();
            // Both providers are settled after each table click, before the row count is read.
            f->settled(allExercisesProvider);
            f->settled(allWeightEntriesProvider);
            test::drainEvents();
            auto* table = qobject_cast<database_browser::BrowserTable*>(browser->dataView());
            QCOMPARE(table->shownState(), QString("table"));
            // The expected counts are 1 for "users", 20 for "exercises" and 31 for every other
            // listed table.
            QCOMPARE(table->view()->model()->rowCount(), name == "users" ? 1 : name == "exercises" ? 20 : 31);
        }
        test::saveScreenshot(main.get(), "main_window_database_browser");
    }

    void shortcutsSelectTheNamedPage_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("users") << "Manage Users" << 4 << "UsersScreen"
                               << "Users";
        QTest::newRow("flags") << "Feature Flags" << 5 << "page5"
                               << "Feature Flags";
        QTest::newRow("database") << "Database Browser" << 10 << "DatabaseBrowserScreen"
                                  << "Database";
        QTest::newRow("engine") << "Engine Status" << 11 << "page11"
                                << "Engine";
        QTest::newRow("dev tools") << "Dev Tools" << 12 << "DevToolsScreen"
                                   << "Dev Tools";
    }
    void shortcutsSelectTheNamedPage()
    {
        QFETCH(QString, label);
        QFETCH(int, index);
        QFETCH(QString, page);
        QFETCH(QString, title);
        clickButton(main.get(), "quickAction:" + label);
        QCOMPARE(main->selectedIndex(), index);
        QCOMPARE(main->currentPage()->objectName(), page);
        // The title is a fixed prefix plus the row's suffix, for example "Korvane Admin v1.0 -
        // Engine" for the engine row.
        QCOMPARE(main->pageWindow()->title(), "Korvane Admin v1.0 - " + title);
    }

    void progressDialogHoldsTheWindowUntilTheTimeOut()
    {
        // A manifest host that answers after the check's time-out (shortened through the page's
        // seam): the check ends in "Update Check Failed". Its own server, gone before it would
        // answer the request given up on.
        ManifestServer slow;
        QVERIFY(slow.start());
        slow.trust();
        slow.setBody(ManifestServer::manifest("9.0.0"));
        // The 60000 ms delay is far beyond the 400 ms time-out set below, so the check can only
        // end in its time-out path.
        slow.setDelayMs(60000);
        qputenv("KORVANE_MANIFEST_URL", slow.url().toString().toUtf8());
        // Puts the shared server's URL back however the test leaves this scope, including an early
        // return from a failed QVERIFY.
        auto restore = qScopeGuard([this] { qputenv("KORVANE_MANIFEST_URL", server.url().toString().toUtf8()); });
        // The manifest offers a higher version, so only the time-out keeps the test from reaching
        // an update result. That is also why "noUpdatesDialog" must be absent.
        QCoreApplication::setApplicationVersion("1.0.0");
        current<AdminDashboardScreen>()->setUpdateCheckTimeoutMs(400);
        clickButton(main.get(), "quickAction:Check for Updates");
        auto* progress = main->findChild<dashboard_screen::UpdateProgressDialog*>();
        QVERIFY(progress && progress->isVisible());

        // Modal: the navigation does not react, whether the progress or the result is shown.
        clickNav(4);
        clickNav(12);
        QCOMPARE(f->container->read(adminNavIndexProvider), 0);
        QVERIFY(current<AdminDashboardScreen>());
        test::saveScreenshot(main.get(), "main_window_update_check_running");

        // Waits up to 15000 ms, well above the shortened time-out, for the failure dialog to
        // appear.
        QVERIFY(test::waitUntil([&] { return dialog("updateFailedDialog") != nullptr; }, 15000));
        QVERIFY(test::waitUntil([&] { return !main->findChild<dashboard_screen::UpdateProgressDialog*>(); }));
        QCOMPARE(dialog("updateFailedDialog")->windowTitle(), QString("Update Check Failed"));
        QVERIFY(dialog("updateFailedDialog")->messageLabel()->text().contains("Timeout"));
        QVERIFY(!dialog("noUpdatesDialog"));
        dialog("updateFailedDialog")->confirmButton()->click();
        QVERIFY(test::waitUntil([&] { return dialog("updateFailedDialog") == nullptr; }));

        // Once the failure dialog is dismissed, no modal dialog remains and the same kind of click
        // now selects index 4.
        clickNav(4);
        QCOMPARE(f->container->read(adminNavIndexProvider), 4);
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // Each row pairs a navigation index with the name of the screenshot to save.
        QTest::newRow("dashboard") << 0 << "main_window_dashboard";
        QTest::newRow("users") << 4 << "main_window_users";
        QTest::newRow("dev tools") << 12 << "main_window_dev_tools";
    }
    void screenshots()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        const QStringList names{"Ann Lee", "Bartek Nowak", "Chris Test"};
        for (int i = 0; i < names.size(); ++i)
            f->addUser(QString::number(1767225600000 + i), 1'767'225'600 + i * 3600, names[i],
                       names[i].toLower().replace(' ', '.') + "@korvane.test");
        addDevLog(*f->container, "info", "Created user: Chris Test");
        // The fixture writes past the providers, so both are invalidated before navigating to make
        // the pages read the new rows.
        f->container->invalidate(systemStatsProvider);
        f->container->invalidate(allUsersProvider);
        clickNav(index);
        test::saveScreenshot(main.get(), name);
    }
};

// Creates the application object and runs the private slots, calling init and cleanup around each
// test.
QTEST_MAIN(TestDataPagesInMainWindow)
#include "data_pages_in_main_window_test.moc"
