// The developer tools against a real database file: the three generators with what they write,
// log and show, the generating flag, the danger-zone dialogs that only report, and the log panel.

#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/features/devtools/dev_tools_screen.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace korvane;
using korvane::test::LocalDataFixture;

// Each test gets a new fixture. cleanup() destroys the page before the fixture, since the page is
// built on the fixture's container. It also clears the Clock source so a fixed time set by one
// test cannot reach the next.
class TestDevToolsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalDataFixture> f;
    std::unique_ptr<DevToolsScreen> page;

    // No provider settling here; generators and the log panel do their own loading.
    void open()
    {
        page = std::make_unique<DevToolsScreen>(*f->container);
        page->resize(1080, 900);
        page->show();
        test::drainEvents();
    }
    // qFatal is used because QVERIFY expands to a plain return and cannot be used in a function
    // returning a value. A missing button ends the run instead.
    Win98Button* button(const char* name) const
    {
        auto* b = page->findChild<Win98Button*>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    // Presses a generator button and waits for its run to end.
    void generate(const char* name)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        QVERIFY(page->isGenerating());
        QVERIFY(test::waitUntil([&] { return !page->isGenerating(); }));
        test::drainEvents();
    }
    // Dev log entries come newest first, so first() is the latest.
    QList<DevLog> log() const { return f->container->read(devLogsProvider); }
    // Reads the "icon" property of the first label inside the status area, such as "check_circle"
    // or "error".
    QString statusIcon() const
    {
        return page->findChild<QWidget*>("generatorStatus")
            ->findChildren<QLabel*>()
            .first()
            ->property("icon")
            .toString();
    }

private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }
    void init() { f = std::make_unique<LocalDataFixture>(); }
    void cleanup()
    {
        page.reset();
        f.reset();
        Clock::setSource({});
    }

    // The stats provider is settled and the counter reset first, so only changes caused by the
    // generated user are counted. The profile gets one of eight first names plus " Test" and an
    // e-mail from the lower-cased first name. It also gets fixed account type, goal and tier
    // ("solo", "maintain", "basic"), onboarding 0 or 1, and a 13-digit id. One info log entry
    // repeats the status text.
    void generateUserWritesOneTestProfile()
    {
        open();
        int statsChanges = 0;
        auto sub = f->container->subscribe(systemStatsProvider, [&] { ++statsChanges; });
        QCOMPARE(f->data(allUsersProvider).size(), size_t(0));
        f->settled(systemStatsProvider);
        test::drainEvents();
        statsChanges = 0;

        generate("generateUserButton");
        test::RawDb raw = f->raw();
        const QString name = raw.scalar("SELECT full_name FROM user_profiles");
        const QRegularExpression shape("^(John|Jane|Mike|Sarah|Alex|Emma|Chris|Lisa) Test$");
        QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
        const QString first = name.section(' ', 0, 0);
        QCOMPARE(raw.scalar("SELECT email FROM user_profiles"), first.toLower() + "@korvane.test");
        QCOMPARE(raw.scalar("SELECT account_type || goal || subscription_tier FROM user_profiles"),
                 QString("solomaintainbasic"));
        QVERIFY(QStringList({"0", "1"}).contains(raw.scalar("SELECT onboarding_complete FROM user_profiles")));
        QVERIFY(raw.scalar("SELECT id FROM user_profiles").contains(QRegularExpression("^\\d{13}$")));

        const QString message = "Created user: " + name;
        QCOMPARE(page->statusMessage(), std::optional<QString>(message));
        QCOMPARE(statusIcon(), QString("check_circle"));
        QCOMPARE(log().size(), 1);
        QCOMPARE(log().first().level, QString("info"));
        QCOMPARE(log().first().message, message);
        QCOMPARE(f->data(allUsersProvider).size(), size_t(1));
        QVERIFY(statsChanges > 0);
        QCOMPARE(f->data(systemStatsProvider).totalUsers, 1);
    }

    // Two runs must give two distinct profile ids.
    void twoTestUsersHaveDifferentIds()
    {
        open();
        generate("generateUserButton");
        QTest::qWait(3); // the id is the millisecond clock
        generate("generateUserButton");
        test::RawDb raw = f->raw();
        QCOMPARE(raw.scalar("SELECT count(DISTINCT id) FROM user_profiles"), QString("2"));
    }

    // The first run writes the 20 entries of _getExerciseData in their order, each with difficulty
    // "intermediate" and is_custom 0. The second run fails on the UNIQUE id at its first row, and
    // the count stays 20. The log drops the 7-character "Error: " prefix of the status, so mid(7)
    // gives the same text.
    void exercisesOnceThenTheFirstRowFails()
    {
        open();
        generate("generateExercisesButton");
        QCOMPARE(page->statusMessage(), std::optional<QString>("Created 20 exercises"));
        QStringList expected;
        for (const TestExercise& e : DevToolsScreen::_getExerciseData())
            expected << QStringLiteral("%1|%2|%3|%4|%5|intermediate|0")
                            .arg(e.id, e.name, e.category, e.muscleGroup, e.equipment);
        QCOMPARE(expected.size(), 20);
        const QString select = "SELECT id || '|' || name || '|' || category || '|' || muscle_group || '|' || "
                               "equipment || '|' || difficulty || '|' || is_custom FROM exercises ORDER BY rowid";
        QCOMPARE(f->raw().column(select), expected);
        QCOMPARE(f->data(allExercisesProvider).size(), size_t(20));

        generate("generateExercisesButton");
        const std::optional<QString> status = page->statusMessage();
        QVERIFY(status && status->startsWith("Error: "));
        QVERIFY2(status->contains("UNIQUE"), qPrintable(*status));
        QCOMPARE(statusIcon(), QString("error"));
        QCOMPARE(f->raw().scalar("SELECT count(*) FROM exercises"), QString("20"));
        QCOMPARE(log().first().level, QString("error"));
        QCOMPARE(log().first().message, "Failed to create exercises: " + status->mid(7));
        test::saveScreenshot(page.get(), "devtools_generator_error");
    }

    // With no profile the run stops at a status message: no log entry and no rows.
    void weightDataNeedsAProfile()
    {
        open();
        generate("generateWeightButton");
        QCOMPARE(page->statusMessage(), std::optional<QString>("No users found. Create a user first."));
        QVERIFY(log().isEmpty());
        QCOMPARE(f->raw().scalar("SELECT count(*) FROM weight_entries"), QString("0"));
    }

    void weightDataIsAMonthOfBoundedSteps_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("named profile") << true;
        QTest::newRow("profile without a name") << false;
    }
    // The clock is fixed so dates and ids are known. The newest profile gets 31 entries, from 30
    // days before now up to now. Each id is the run's millisecond time plus "_" and its number of
    // days back, from "_30" for the oldest to "_0" for now. The start weight lies within a quarter
    // of a kilogram of 75 to 85, and each day moves at most 0.25. A profile without a name appears
    // in the status as "null".
    void weightDataIsAMonthOfBoundedSteps()
    {
        QFETCH(bool, named);
        const DateTime now = DateTime::local(2026, 3, 15, 12, 30, 45);
        Clock::setSource([now] { return now; });
        f->addUser("older", 1'700'000'000, QStringLiteral("Old One"));
        f->addUser("newest", 1'700'000'500, named ? std::optional<QString>("Ann Lee") : std::nullopt);
        open();
        generate("generateWeightButton");
        QCOMPARE(page->statusMessage(), std::optional<QString>(named ? "Created 31 weight entries for Ann Lee"
                                                                     : "Created 31 weight entries for null"));
        test::RawDb raw = f->raw();
        QCOMPARE(raw.scalar("SELECT count(*) FROM weight_entries WHERE user_id = 'older'"), QString("0"));
        QStringList dates = raw.column("SELECT date FROM weight_entries ORDER BY date");
        QCOMPARE(dates.size(), 31);
        // The date column holds whole seconds, so the microsecond time is divided by 1000000.
        const std::int64_t nowSeconds = now.microsecondsSinceEpoch() / 1000000;
        QCOMPARE(dates.first().toLongLong(), nowSeconds - 30 * 86400);
        QCOMPARE(dates.last().toLongLong(), nowSeconds);
        const QStringList weights = raw.column("SELECT weight_kg FROM weight_entries ORDER BY date");
        const double start = weights.first().toDouble();
        QVERIFY(start >= 75 - 0.25 && start < 85 + 0.25);
        for (int i = 1; i < weights.size(); ++i)
            QVERIFY2(std::abs(weights[i].toDouble() - weights[i - 1].toDouble()) <= 0.25, qPrintable(weights[i]));
        const QStringList ids = raw.column("SELECT id FROM weight_entries ORDER BY date");
        QCOMPARE(ids.first(), QString::number(now.millisecondsSinceEpoch()) + "_30");
        QCOMPARE(ids.last(), QString::number(now.millisecondsSinceEpoch()) + "_0");
        QCOMPARE(raw.scalar("SELECT count(*) FROM weight_entries WHERE notes IS NULL"), QString("31"));
        QCOMPARE(f->data(allWeightEntriesProvider).size(), size_t(31));
    }

    // While running, the status is cleared and every generator button is disabled. After two
    // drained passes, both further clicks find disabled buttons. The final counts (31 weights, 1
    // profile, 1 log entry) show neither extra click ran.
    void aRunningGeneratorDisablesTheButtons()
    {
        f->addUser("u1", 1'700'000'000, QStringLiteral("Ann Lee"));
        open();
        QTest::mouseClick(button("generateWeightButton"), Qt::LeftButton);
        QVERIFY(page->isGenerating());
        QCOMPARE(page->statusMessage(), std::nullopt);
        for (Win98Button* b : page->generatorButtons())
            QVERIFY(!b->isEnabled());
        test::drainEvents(2);
        QTest::mouseClick(button("generateWeightButton"), Qt::LeftButton); // ignored
        QTest::mouseClick(button("generateUserButton"), Qt::LeftButton);   // ignored
        QVERIFY(test::waitUntil([&] { return !page->isGenerating(); }));
        for (Win98Button* b : page->generatorButtons())
            QVERIFY(b->isEnabled());
        test::RawDb raw = f->raw();
        QCOMPARE(raw.scalar("SELECT count(*) FROM weight_entries"), QString("31"));
        QCOMPARE(raw.scalar("SELECT count(*) FROM user_profiles"), QString("1"));
        QCOMPARE(log().size(), 1);
    }

    // A generator pressed by keyboard disables itself: the focus waits in its group (not on the
    // danger zone's "Clear Weight Data", the next Tab stop) and comes back to it when the run ends.
    void aGeneratorKeepsTheFocusWhileItRuns()
    {
        // showActive is used instead of open() so the window is active and keyboard focus and key
        // presses reach the button.
        f->addUser("u1", 1'700'000'000, QStringLiteral("Ann Lee"));
        page = std::make_unique<DevToolsScreen>(*f->container);
        page->resize(1080, 900);
        QVERIFY(test::showActive(page.get()));
        Win98Button* weight = button("generateWeightButton");
        weight->setFocus(Qt::TabFocusReason);
        QTest::keyClick(weight, Qt::Key_Return);
        QVERIFY(page->isGenerating());
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(focused->isAncestorOf(weight), qPrintable(test::describeWidget(focused)));
        QVERIFY(test::waitUntil([&] { return !page->isGenerating(); }));
        QCOMPARE(QApplication::focusWidget(), weight);
        QTest::keyClick(weight, Qt::Key_Return); // the keys work on it again
        QVERIFY(page->isGenerating());
        QVERIFY(test::waitUntil([&] { return !page->isGenerating(); }));
        QCOMPARE(QApplication::focusWidget(), weight);
    }

    // The page is destroyed three event passes into the run. The run still writes its 31 rows,
    // logs its message and makes the weights provider reload. The counter is reset after settling
    // so only reloads after the click count.
    void leavingThePageLetsTheRunFinish()
    {
        f->addUser("u1", 1'700'000'000, QStringLiteral("Ann Lee"));
        open();
        int weightReloads = 0;
        auto sub = f->container->subscribe(allWeightEntriesProvider, [&] { ++weightReloads; });
        f->settled(allWeightEntriesProvider);
        test::drainEvents();
        weightReloads = 0;
        QTest::mouseClick(button("generateWeightButton"), Qt::LeftButton);
        test::drainEvents(3);
        page.reset();
        QVERIFY(test::waitUntil([&] { return !log().isEmpty(); }));
        QCOMPARE(log().first().message, QString("Created 31 weight entries for Ann Lee"));
        QCOMPARE(f->raw().scalar("SELECT count(*) FROM weight_entries"), QString("31"));
        QCOMPARE(f->data(allWeightEntriesProvider).size(), size_t(31));
        QVERIFY(weightReloads > 0);
    }

    // Each entry is logged with the clock fixed at second i, and levels cycle by i % 4. The panel
    // keeps the 20 newest, entry 25 down to entry 6 (25 - 20 + 1), with times shown as hours,
    // minutes and seconds. Info and debug dots are blue, warning orange, error red. Clearing
    // empties the log and brings back the empty text.
    void logPanelShowsTheTwentyNewest()
    {
        open();
        QVERIFY(page->emptyLogText()->isVisible());
        QCOMPARE(page->emptyLogText()->text(), QString("No logs yet"));
        const QStringList levels{"info", "warning", "error", "debug"};
        for (int i = 1; i <= 25; ++i) {
            Clock::setSource([i] { return DateTime::local(2026, 3, 1, 9, 5, i); });
            addDevLog(*f->container, levels[i % 4], QStringLiteral("entry %1").arg(i));
        }
        // Resets the clock before events run so nothing else reads the last fixed time.
        Clock::setSource({});
        test::drainEvents();
        const QList<QWidget*> rows = page->logRows();
        QCOMPARE(rows.size(), 20);
        QVERIFY(!page->emptyLogText()->isVisible());
        QCOMPARE(rows.first()->property("message").toString(), QString("entry 25"));
        QCOMPARE(rows.last()->property("message").toString(), QString("entry 6"));
        QCOMPARE(rows.first()->findChild<QLabel*>("logTime")->text(), QString("09:05:25"));
        QCOMPARE(rows.last()->findChild<QLabel*>("logTime")->text(), QString("09:05:06"));
        const QMap<QString, QColor> colours{{"info", QColor(0xFF0000FF)},
                                            {"warning", QColor(0xFFFF8000)},
                                            {"error", QColor(0xFFFF0000)},
                                            {"debug", QColor(0xFF0000FF)}};
        for (QWidget* row : rows)
            QCOMPARE(row->findChild<QWidget*>("logDot")->property("colour").value<QColor>(),
                     colours.value(row->property("level").toString()));
        test::saveScreenshot(page.get(), "devtools_with_logs");

        QTest::mouseClick(button("clearLogButton"), Qt::LeftButton);
        test::drainEvents();
        QVERIFY(log().isEmpty());
        QVERIFY(page->logRows().isEmpty());
        QVERIFY(page->emptyLogText()->isVisible());
    }

    // Messages may carry database error texts: shown as text, whatever they contain.
    void logMessagesShowMarkupAsText()
    {
        open();
        const QString message = QStringLiteral("<b>refused</b> <img src='/nonexistent.png'>");
        addDevLog(*f->container, "error", message);
        test::drainEvents();
        const QList<QWidget*> rows = page->logRows();
        QCOMPARE(rows.size(), 1);
        auto* text = rows.first()->findChild<QLabel*>("logMessage");
        QVERIFY(text);
        QCOMPARE(text->text(), message);
        QCOMPARE(text->textFormat(), Qt::PlainText);
    }

    // One row per danger-zone button: its dialog title, text and confirm label, the log level and
    // text, and the snack bar text and colour.
    void dangerZoneOnlyReports_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("logText");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QColor>("snackColour");
        QTest::newRow("weights") << "clearWeightsButton"
                                 << "Clear weights?"
                                 << "Permanently delete all weights. Cannot be undone."
                                 << "Clear"
                                 << "warning"
                                 << "Cleared all weights"
                                 << "Cleared all weights – demo only, nothing was deleted" << QColor(0xFFFF8000);
        QTest::newRow("exercises") << "clearExercisesButton"
                                   << "Clear exercises?"
                                   << "Permanently delete all exercises. Cannot be undone."
                                   << "Clear"
                                   << "warning"
                                   << "Cleared all exercises"
                                   << "Cleared all exercises – demo only, nothing was deleted" << QColor(0xFFFF8000);
        QTest::newRow("reset") << "resetAllButton"
                               << "RESET ALL DATA?"
                               << "This will delete ALL data including users, photos, workouts. CANNOT BE UNDONE!"
                               << "RESET EVERYTHING"
                               << "error"
                               << "RESET ALL DATA executed"
                               << "All data reset – demo only, nothing was deleted" << QColor(0xFFFF0000);
    }
    // One row is seeded in each table. Cancel closes the dialog; the QPointer turns null once it
    // is deleted, and no log entry is written. Confirm writes one log entry and shows the coloured
    // snack bar. The final counts joined as "1" || "1" || "1" = "111" show no row was removed.
    void dangerZoneOnlyReports()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        QFETCH(QString, level);
        QFETCH(QString, logText);
        QFETCH(QString, snack);
        QFETCH(QColor, snackColour);
        f->addUser("u1", 1'700'000'000, QStringLiteral("Ann Lee"));
        f->raw().exec("INSERT INTO weight_entries (id, user_id, weight_kg, date) VALUES ('w1', 'u1', 80, 1)");
        f->raw().exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('e1', 'Squat', 'legs')");
        open();
        Win98Button* b = button(buttonName.toLatin1().constData());
        QVERIFY(b->isDanger());

        // Cancel changes nothing.
        QTest::mouseClick(b, Qt::LeftButton);
        QPointer<ConfirmDialog> d = page->findChild<ConfirmDialog*>();
        QVERIFY(d);
        d->cancelButton()->click();
        QVERIFY(test::waitUntil([&] { return !d; }));
        QVERIFY(log().isEmpty());

        QTest::mouseClick(b, Qt::LeftButton);
        d = page->findChild<ConfirmDialog*>();
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(d->messageLabel()->text(), text);
        QCOMPARE(d->confirmButton()->text(), confirm);
        QCOMPARE(d->confirmButton()->background(), QColor(Win98AdminTheme::danger));
        QCOMPARE(d->confirmButton()->foreground(), QColor(Win98AdminTheme::white));
        test::saveScreenshot(d, "devtools_dialog_" + QString(QTest::currentDataTag()));
        d->confirmButton()->click();
        QVERIFY(test::waitUntil([&] { return !d; }));
        QCOMPARE(log().size(), 1);
        QCOMPARE(log().first().level, level);
        QCOMPARE(log().first().message, logText);
        SnackBar* bar = SnackBar::current(page.get());
        QVERIFY(bar);
        QCOMPARE(bar->text(), snack);
        QCOMPARE(bar->background(), snackColour);
        // The report and the note that nothing was deleted are one line of one bar.
        auto* label = bar->findChild<QLabel*>();
        QVERIFY(label);
        // A height below two line spacings shows the report and the note fit on one line.
        QVERIFY2(label->height() < 2 * label->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(label->height())));
        const QImage shot =
            test::saveScreenshot(page.get(), "devtools_danger_zone_" + QString(QTest::currentDataTag()));
        const QPoint inBar = bar->geometry().topLeft() + QPoint(4, 4);
        // The screenshot is in device pixels, so the logical point four pixels inside the bar is
        // scaled by the image's device pixel ratio before reading the colour.
        QCOMPARE(shot.pixelColor(inBar * shot.devicePixelRatio()), snackColour);
        // Nothing was deleted.
        test::RawDb raw = f->raw();
        QCOMPARE(raw.scalar("SELECT (SELECT count(*) FROM user_profiles) || (SELECT count(*) FROM weight_entries) || "
                            "(SELECT count(*) FROM exercises)"),
                 QString("111"));
    }

    // One generated month of weights plus two danger-zone style log entries give the saved
    // screenshot a filled status and log panel.
    void screenshot()
    {
        f->addUser("u1", 1'700'000'000, QStringLiteral("Ann Lee"));
        open();
        generate("generateWeightButton");
        addDevLog(*f->container, "warning", "Cleared all weights");
        addDevLog(*f->container, "error", "RESET ALL DATA executed");
        test::drainEvents();
        test::saveScreenshot(page.get(), "devtools");
    }
};

// The class is declared in this .cpp, so its moc output is included after QTEST_MAIN.
QTEST_MAIN(TestDevToolsScreen)
#include "dev_tools_screen_test.moc"
