// The database browser against a real database file: the kept table choice, the three tables'
// cells and limits, their empty and error texts, and Refresh.

#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/features/database/database_browser_screen.h"
#include "tests/support/screenshot.h"
#include "tests/support/tool_tip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolTip>

using namespace korvane;
using namespace korvane::database_browser;
using korvane::test::LocalDataFixture;

namespace {
constexpr std::int64_t t0 = 1'767'225'600; // 2026-01-01 00:00:00 UTC

// Formats in the local time zone, because the table shows dates in local time. The expected cells
// are built the same way, so the test passes in any zone.
QString localDate(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// Each test function, and each data row, gets a new fixture in init(). Data is seeded first, then
// the page is built on the fixture's container. cleanup() destroys the page before the fixture
// because the page is built on that container.
class TestDatabaseBrowserScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalDataFixture> f;
    std::unique_ptr<DatabaseBrowserScreen> page;

    // The fixed size gives the viewport checks and screenshots known dimensions. settle() makes
    // the first load finish before any assertion.
    void open()
    {
        page = std::make_unique<DatabaseBrowserScreen>(*f->container);
        page->resize(1080, 700);
        page->show();
        settle();
    }
    // Waits for all three table providers to finish loading, whichever table is shown. It then
    // drains events so the table widget has taken in the results.
    void settle()
    {
        f->settled(allUsersProvider);
        f->settled(allExercisesProvider);
        f->settled(allWeightEntriesProvider);
        test::drainEvents();
    }
    // qobject_cast yields null when the data view is not a BrowserTable.
    BrowserTable* table() const { return qobject_cast<BrowserTable*>(page->dataView()); }
    // Reads the display text of column c for every model row. This is what the user sees,
    // including cut ids with "..." and "-" for missing values, not the stored value.
    QStringList column(int c) const
    {
        QStringList out;
        const QAbstractItemModel* m = table()->view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    // The horizontal header labels, in column order.
    QStringList headings() const
    {
        QStringList out;
        const QAbstractItemModel* m = table()->view()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Finds the side-list entry by its object name "tableEntry:<name>" and clicks it. It then
    // drains events so the selection is handled, and settles so the newly chosen table has loaded.
    void select(const QString& name)
    {
        QWidget* entry = page->findChild<QWidget*>(QStringLiteral("tableEntry:") + name);
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        test::drainEvents();
        settle();
    }
    // The first arg(id, user) fills %1 and %2, and each later arg() fills the lowest remaining
    // marker. The weight is written with 17 significant digits so the stored double is the exact
    // value passed (75.26 stays 75.26 and only the screen rounds it). Empty notes become SQL NULL;
    // other notes are wrapped in single quotes as given.
    void addWeight(test::RawDb& raw, const QString& id, const QString& user, double kg, std::int64_t date,
                   const QString& notes = QString())
    {
        raw.exec(QStringLiteral("INSERT INTO weight_entries (id, user_id, weight_kg, date, notes) VALUES "
                                "('%1', '%2', %3, %4, %5)")
                     .arg(id, user)
                     .arg(kg, 0, 'g', 17)
                     .arg(date)
                     .arg(notes.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + notes + QLatin1Char('\'')));
    }

private slots:
    // The theme is application-wide, so it is applied once for the whole run.
    void initTestCase() { Win98AdminTheme::apply(*qApp); }
    void init() { f = std::make_unique<LocalDataFixture>(); }
    void cleanup()
    {
        page.reset();
        f.reset();
    }

    // With no stored choice the page opens on users. Selecting exercises writes the choice into
    // selectedTableProvider in the container. The container outlives the page, so the rebuilt page
    // reads the choice back.
    void opensOnUsersThenOnTheLastChoice()
    {
        open();
        QCOMPARE(page->shownTable(), QString("users"));
        QCOMPARE(page->tableHeader()->title(), QString("Table: users"));
        QCOMPARE(page->dataView()->objectName(), QString("usersTable"));
        select("exercises");
        QCOMPARE(f->container->read(selectedTableProvider), QString("exercises"));
        QCOMPARE(page->tableHeader()->title(), QString("Table: exercises"));
        QCOMPARE(page->dataView()->objectName(), QString("exercisesTable"));

        // A new visit (the main window builds the page afresh) keeps the choice.
        page.reset();
        open();
        QCOMPARE(page->shownTable(), QString("exercises"));
        QCOMPARE(page->dataView()->objectName(), QString("exercisesTable"));
    }

    // One row per table; with no profiles at all the weight table has nothing to show either.
    void emptyTablesSayWhatIsMissing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("users") << "users"
                               << "No users found";
        QTest::newRow("exercises") << "exercises"
                                   << "No exercises found";
        QTest::newRow("weights without profiles") << "weight_entries"
                                                  << "No weight entries found";
    }
    // A fresh fixture holds no rows, so each selected table is in its "empty" state with its own
    // message.
    void emptyTablesSayWhatIsMissing()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        open();
        select(name);
        QCOMPARE(table()->shownState(), QString("empty"));
        QCOMPARE(table()->message(), text);
    }

    // The first id has exactly 12 characters and is shown whole. The second has 13 and is cut to
    // 12 plus "...". Rows come newest created_at first, so the t0 user precedes the one a day
    // older. The second user has no name, email or updates, so it shows "-", the default "solo"
    // and onboarding "No".
    void usersTableCells()
    {
        f->addUser("123456789012", t0, QStringLiteral("Ann Lee"), QStringLiteral("ann@korvane.test"));
        f->addUser("1234567890123", t0 - 86400);
        // The raw UPDATE sets values addUser does not take.
        f->raw().exec("UPDATE user_profiles SET onboarding_complete = 1, account_type = 'trainer' WHERE id = "
                      "'123456789012'");
        open();
        QCOMPARE(headings(), (QStringList{"ID", "Full Name", "Email", "Account Type", "Created At", "Onboarding"}));
        QCOMPARE(column(0), (QStringList{"123456789012", "123456789012..."}));
        QCOMPARE(column(1), (QStringList{"Ann Lee", "-"}));
        QCOMPARE(column(2), (QStringList{"ann@korvane.test", "-"}));
        QCOMPARE(column(3), (QStringList{"trainer", "solo"}));
        QCOMPARE(column(4), (QStringList{localDate(t0), localDate(t0 - 86400)}));
        QCOMPARE(column(5), (QStringList{"Yes", "No"}));
        const QAbstractItemModel* m = table()->view()->model();
        // The onboarding cell is a chip: success colour for Yes, error red for No, bold text. The
        // id column uses a monospaced family.
        QCOMPARE(m->index(0, 5).data(ChipBackgroundRole).value<QColor>(), QColor(Win98AdminTheme::success));
        QCOMPARE(m->index(1, 5).data(ChipBackgroundRole).value<QColor>(), QColor(Win98AdminTheme::errorRed));
        QVERIFY(m->index(0, 5).data(ChipBoldRole).toBool());
        QCOMPARE(m->index(0, 0).data(Qt::FontRole).value<QFont>().family(), QString("Courier New"));
        test::saveScreenshot(page.get(), "database_users");
    }

    // A long value is elided in its column with the whole value as the tool tip; the columns after
    // it stay on screen.
    void longValuesAreElidedWithTheWholeValueAsToolTip_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("column");
        QTest::newRow("user e-mail") << "users" << 2;
        QTest::newRow("exercise name") << "exercises" << 1;
    }
    // The same 20000-character value, wrapped in markup, goes into the user e-mail and the
    // exercise name. The model keeps the whole text, but the column width stays within
    // maxColumnWidth. The last column still starts inside the viewport.
    void longValuesAreElidedWithTheWholeValueAsToolTip()
    {
        QFETCH(QString, table);
        QFETCH(int, column);
        const QString value = QStringLiteral("<b>") + QString(20000, QChar('n')) + QStringLiteral("</b>");
        f->addUser("u1", t0, QStringLiteral("Ann"), value);
        f->raw().exec(
            QStringLiteral("INSERT INTO exercises (id, name, muscle_group) VALUES ('ex', '%1', 'legs')").arg(value));
        open();
        // users is the default table, so only the others need selecting.
        if (table != QLatin1String("users"))
            select(table);
        RecordTableView* view = this->table()->view();
        const QAbstractItemModel* m = view->model();
        QCOMPARE(m->index(0, column).data().toString(), value);
        QVERIFY(view->columnWidth(column) <= RecordTableView::maxColumnWidth);
        const int last = m->columnCount() - 1;
        QVERIFY(view->visualRect(m->index(0, last)).left() < view->viewport()->width());
        test::saveScreenshot(page.get(), QStringLiteral("database_long_") + table);
        const QModelIndex cell = m->index(0, column);
        const QPoint at = view->visualRect(cell).center();
        // A ToolTip help event at the cell centre, sent to the viewport, asks the view for its tip
        // as a mouse hover would.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        // Shown literally: the markup is escaped inside the tip's own rich-text wrapper.
        QCOMPARE(QToolTip::text(), plainToolTip(value));
        QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;")));
        // The tip is hidden and waited out so the next check cannot see the previous tip still
        // showing.
        test::hideToolTipNow();
        QVERIFY(test::waitUntil([] { return !QToolTip::isVisible(); }));
        // A short value has no tip.
        const QModelIndex shortCell = m->index(0, 0);
        const QPoint at2 = view->visualRect(shortCell).center();
        QHelpEvent help2(QEvent::ToolTip, at2, view->viewport()->mapToGlobal(at2));
        QApplication::sendEvent(view->viewport(), &help2);
        QVERIFY(!QToolTip::isVisible());
    }

    // 150 exercises are written in one transaction. Names are zero-padded to three digits, so text
    // order equals number order ("Exercise 000" to "Exercise 149"). Only rowLimit rows are shown,
    // sorted by name, so the list runs from 000 to 099. Odd i gets category 'Legs' and even i gets
    // NULL. The first two rows (i = 0, 1) therefore show "-" then "Legs".
    void exercisesShowTheFirstHundredByName()
    {
        {
            test::RawDb raw = f->raw();
            raw.exec("BEGIN");
            // Inserted in reverse so name order differs from insertion order.
            for (int i = 149; i >= 0; --i)
                raw.exec(QStringLiteral("INSERT INTO exercises (id, name, muscle_group, category, equipment) VALUES "
                                        "('ex_%1', 'Exercise %2', 'legs', %3, 'machine')")
                             .arg(i)
                             .arg(i, 3, 10, QLatin1Char('0'))
                             .arg(i % 2 ? QStringLiteral("'Legs'") : QStringLiteral("NULL")));
            raw.exec("COMMIT");
        }
        open();
        select("exercises");
        QCOMPARE(headings(), (QStringList{"ID", "Name", "Muscle Group", "Category", "Equipment"}));
        const QStringList names = column(1);
        QCOMPARE(names.size(), database_browser::ExercisesTable::rowLimit);
        QCOMPARE(names.first(), QString("Exercise 000"));
        QCOMPARE(names.last(), QString("Exercise 099"));
        QCOMPARE(column(3).mid(0, 2), (QStringList{"-", "Legs"}));
        QCOMPARE(column(0).first(), QString("ex_0"));
        test::saveScreenshot(page.get(), "database_exercises");
    }

    // Only entries of the profile with the newest created_at (t0 versus t0 - 500) are listed, so
    // the "old" entry is absent. Entries come newest date first. "1767225600123_30" (16
    // characters) is cut to "176722560012...", while "123456789012" (12) stays whole. The user id
    // is cut to 8 characters, giving "newest-p...". Weights show one decimal: 75.26 becomes "75.3
    // kg" and 80 becomes "80.0 kg".
    void weightEntriesOfTheNewestProfile()
    {
        f->addUser("older-profile", t0 - 500);
        f->addUser("newest-profile", t0);
        {
            test::RawDb raw = f->raw();
            addWeight(raw, "old", "older-profile", 99, t0);
            addWeight(raw, "1767225600123_30", "newest-profile", 75.26, t0 - 86400);
            addWeight(raw, "123456789012", "newest-profile", 80, t0, "after holidays");
        }
        open();
        select("weight_entries");
        QCOMPARE(headings(), (QStringList{"ID", "User ID", "Date", "Weight", "Notes"}));
        QCOMPARE(column(0), (QStringList{"123456789012", "176722560012..."}));
        QCOMPARE(column(1), (QStringList{"newest-p...", "newest-p..."}));
        QCOMPARE(column(2), (QStringList{localDate(t0), localDate(t0 - 86400)}));
        QCOMPARE(column(3), (QStringList{"80.0 kg", "75.3 kg"}));
        QCOMPARE(column(4), (QStringList{"after holidays", "-"}));
        test::saveScreenshot(page.get(), "database_weight_entries");
    }

    // Ids cut to 12 (or, for the owner, 8) characters show the whole value as tool tip; a whole id
    // has none.
    void cutIdsShowTheWholeValueAsToolTip_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("tip");
        QTest::newRow("entry id cut at 12") << 1 << 0 << "1797490061630_29";
        QTest::newRow("owner id cut at 8") << 0 << 1 << "1797490061629";
        QTest::newRow("entry id of 12") << 0 << 0 << "";
    }
    // Row 0 is the entry dated t0, whose 12-character id is whole and has no tip. Row 1 is the
    // day-older entry with the 16-character id. The 13-character owner id is cut to 8 in every
    // row.
    void cutIdsShowTheWholeValueAsToolTip()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, tip);
        f->addUser("1797490061629", t0);
        {
            test::RawDb raw = f->raw();
            addWeight(raw, "179749006163", "1797490061629", 80, t0);
            addWeight(raw, "1797490061630_29", "1797490061629", 81, t0 - 86400);
        }
        open();
        select("weight_entries");
        RecordTableView* view = table()->view();
        const QModelIndex cell = view->model()->index(row, column);
        const QPoint at = view->visualRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        if (tip.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), plainToolTip(tip));
        }
        test::hideToolTipNow();
        QVERIFY(test::waitUntil([] { return !QToolTip::isVisible(); }));
    }

    // Entry wi is dated i days before t0, so w0 is the newest. Only 100 of the 150 are listed.
    void weightTableStopsAtTheQueryLimit()
    {
        f->addUser("u1", t0);
        {
            test::RawDb raw = f->raw();
            raw.exec("BEGIN");
            for (int i = 0; i < 150; ++i)
                addWeight(raw, QStringLiteral("w%1").arg(i), "u1", 70 + i * 0.1, t0 - i * 86400);
            raw.exec("COMMIT");
        }
        open();
        select("weight_entries");
        QCOMPARE(column(0).size(), 100);
        QCOMPARE(column(0).first(), QString("w0")); // newest date first
    }

    // Exercises start empty. A row is then added behind the page's back. Refresh must reload that
    // table, so "Squat" appears, while the users provider is not reloaded. The subscription handle
    // stays in scope until the check.
    void refreshReloadsOnlyTheShownTable()
    {
        open();
        select("exercises");
        QCOMPARE(table()->shownState(), QString("empty"));
        int usersReloads = 0;
        auto sub = f->container->subscribe(allUsersProvider, [&] { ++usersReloads; });
        f->raw().exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('e1', 'Squat', 'legs')");
        QTest::mouseClick(page->findChild<Win98Button*>("refreshButton"), Qt::LeftButton);
        settle();
        QCOMPARE(table()->shownState(), QString("table"));
        QCOMPARE(column(1), QStringList{"Squat"});
        QCOMPARE(usersReloads, 0);
    }

    // "photos" is not one of the three tables. Building its view gives a "Select a table" label,
    // which the test deletes itself. Refreshing it triggers no provider reload.
    void unknownNamesShowAPromptAndRefreshNothing()
    {
        open();
        QPointer<QWidget> prompt = page->_buildDataTable("photos");
        QCOMPARE(qobject_cast<QLabel*>(prompt.data())->text(), QString("Select a table"));
        delete prompt.data();
        int reloads = 0;
        auto a = f->container->subscribe(allUsersProvider, [&] { ++reloads; });
        auto b = f->container->subscribe(allExercisesProvider, [&] { ++reloads; });
        auto c = f->container->subscribe(allWeightEntriesProvider, [&] { ++reloads; });
        page->_refreshTable("photos");
        test::drainEvents();
        QCOMPARE(reloads, 0);
    }

    // A users row refused after the first rows were shown turns the table into the error.
    void rowRefusedAfterTheFirstRowsShowsTheError()
    {
        {
            // Writes 2000 profiles u0001 to u2000, with created_at falling as i rises, so u0001 is
            // newest and u1500 lies far past the first rows in newest-first order. Then u1500 gets
            // a text height that the loader refuses.
            test::RawDb raw = f->raw();
            raw.exec("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 2000) INSERT INTO "
                     "user_profiles (id, full_name, created_at, updated_at) SELECT printf('u%04d', i), 'N', "
                     "1700000000 - i, 1 FROM r");
            raw.exec("UPDATE user_profiles SET height_cm = 'tall' WHERE id = 'u1500'");
        }
        open();
        // The error arrives only after earlier rows were shown, so the test waits for it rather
        // than reading the state once.
        QVERIFY(test::waitUntil([&] { return table()->shownState() == QLatin1String("error"); }));
        QVERIFY2(table()->message().endsWith("(table user_profiles, column height_cm, row id 'u1500')"),
                 qPrintable(table()->message()));
    }

    // Closing the fixture's database before the page is built makes the list query fail. The table
    // shows the error state with an "Error: " prefix.
    void failingListShowsTheError()
    {
        f->open();
        f->db().close();
        open();
        QCOMPARE(table()->shownState(), QString("error"));
        QVERIFY(table()->message().startsWith("Error: "));
    }
};

// The class is declared in this .cpp, so its moc output is included after QTEST_MAIN.
QTEST_MAIN(TestDatabaseBrowserScreen)
#include "database_browser_screen_test.moc"
