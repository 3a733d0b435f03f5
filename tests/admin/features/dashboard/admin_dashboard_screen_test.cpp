// The dashboard against a real database file, the real engine stand-in and an HTTPS manifest
// server on loopback: the statistics, the shortcuts and the update check with its dialogs.

#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/features/dashboard/admin_dashboard_screen.h"
#include "admin/features/dashboard/changelog_view.h"
#include "admin/features/dashboard/dashboard_parts.h"
#include "tests/fixtures/engine_stand_in/stand_in_library.h"
#include "tests/fixtures/manifest_server/manifest_server.h"
#include "core/platform/url_launcher.h"
#include "tests/admin/ui/theme/pixel_helpers.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>
#include <cmath>

using namespace korvane;
using namespace korvane::dashboard_screen;
using korvane::test::LocalDataFixture;
using korvane::test::ManifestServer;
using korvane::test::StandInPlace;

class TestAdminDashboardScreen : public QObject {
    Q_OBJECT

    ManifestServer server;
    std::unique_ptr<StandInPlace> place;
    std::unique_ptr<LocalDataFixture> f;
    std::unique_ptr<AdminDashboardScreen> page;
    QList<QUrl> opened;

    void open()
    {
        page = std::make_unique<AdminDashboardScreen>(*f->container);
        page->resize(1080, 760);
        page->show();
        f->settled(systemStatsProvider);
        test::drainEvents();
    }
    QString card(const char* label) const
    {
        return page->findChild<StatCard*>(QStringLiteral("statCard:") + label)->value();
    }
    InfoRow* info(const char* label) const { return page->findChild<InfoRow*>(QStringLiteral("infoRow:") + label); }
    Win98Button* quickAction(const QString& label) const
    {
        return page->findChild<Win98Button*>(QStringLiteral("quickAction:") + label);
    }
    ConfirmDialog* dialog(const char* name) const { return page->findChild<ConfirmDialog*>(QString::fromLatin1(name)); }
    // Presses "Check for Updates" and waits for the dialog that ends the check.
    ConfirmDialog* checkForUpdates(const QString& current)
    {
        QCoreApplication::setApplicationVersion(current);
        QTest::mouseClick(quickAction("Check for Updates"), Qt::LeftButton);
        auto* progress = page->findChild<UpdateProgressDialog*>();
        if (!progress || !progress->isVisible())
            qWarning("no progress dialog");
        ConfirmDialog* result = nullptr;
        test::waitUntil(
            [&] {
                for (const char* name : {"updateDialog", "noUpdatesDialog", "updateFailedDialog"})
                    if (!result)
                        result = dialog(name);
                return result != nullptr;
            },
            15000);
        test::drainEvents();
        return result;
    }
    QStringList changelogLines(ConfirmDialog* d) const
    {
        auto* view = d->findChild<ChangelogView*>();
        return view ? view->lines() : QStringList();
    }

private slots:
    void initTestCase()
    {
        Win98AdminTheme::apply(*qApp);
        QVERIFY(server.start());
        server.trust();
        qputenv("KORVANE_MANIFEST_URL", server.url().toString().toUtf8());
        UrlLauncher::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void cleanupTestCase() { UrlLauncher::setOpener({}); }
    void init()
    {
        place = std::make_unique<StandInPlace>();
        QFile::remove(StandInPlace::besideExecutable());
        f = std::make_unique<LocalDataFixture>();
        opened.clear();
        server.setStatus(200);
        server.setDelayMs(0);
    }
    void cleanup()
    {
        page.reset();
        f.reset();
        NativeEngine::instance()->dispose();
        place.reset();
    }

    void emptyDatabaseWithoutEngine()
    {
        open();
        QCOMPARE(page->statsState(), QString("data"));
        for (const char* label : {"Users", "Photos", "Workouts", "Exercises"})
            QCOMPARE(card(label), QString("0"));
        QCOMPARE(info("Engine Version")->value(), QString("Not loaded"));
        QCOMPARE(info("Engine Status")->value(), QString("Not Loaded"));
        QCOMPARE(info("Engine Status")->valueColour(), QColor(Win98AdminTheme::errorRed));
        QCOMPARE(info("Storage Used")->value(), QString("0 B"));
        // What this machine and build are, not the values of another platform.
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(info("Platform")->value(), QString("Linux x64"));
#elif defined(Q_OS_WIN) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(info("Platform")->value(), QString("Windows x64"));
#endif
#ifndef NDEBUG
        QCOMPARE(info("Build")->value(), QString("Debug"));
#else
        QVERIFY(info("Build")->value() != QString("Debug"));
#endif
        QVERIFY(page->findChild<QWidget*>("systemInformation")->isVisible());
        QCOMPARE(page->findChildren<QWidget*>("activityRow").size(), 5);
    }

    // The page's first frame (the statistics loading) is painted before the statistics' first
    // statement runs, so that the window opens at once however long the file's tables are.
    void firstFrameComesBeforeTheFirstStatement()
    {
        f->open();
        f->statements().clear();
        struct FirstPaint : QObject {
            const QStringList* statements = nullptr;
            int statementsBefore = -1;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && statementsBefore < 0 && o->isWidgetType())
                    statementsBefore = int(statements->size());
                return false;
            }
        } spy;
        spy.statements = &f->statements();
        qApp->installEventFilter(&spy);
        auto uninstall = qScopeGuard([&] { qApp->removeEventFilter(&spy); });
        open();
        QCOMPARE(spy.statementsBefore, 0);
        QVERIFY(f->statements().contains(R"(SELECT COUNT(*) FROM "user_profiles";)"));
        QCOMPARE(page->statsState(), QString("data"));
    }

    void countsAndRunningEngine()
    {
        place->writeStorageFile("records/a.zrc", 1536);
        place->install("normal");
        QVERIFY(!test::initializeEngine(NativeEngine::instance()));
        f->addUser("old", 1'700'000'000);
        f->addUser("new", 1'700'000'500);
        {
            test::RawDb raw = f->raw();
            raw.exec("INSERT INTO progress_photos (id, user_id, date, zrc_file_path) VALUES "
                     "('p1', 'new', 1, 'a.zrc'), ('p2', 'new', 2, 'b.zrc'), ('p3', 'old', 3, 'c.zrc')");
            raw.exec("INSERT INTO workout_sessions (id, user_id, name, start_time) VALUES ('s1', 'new', 'Push', 1)");
            raw.exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('e1', 'Squat', 'legs'), "
                     "('e2', 'Dip', 'chest'), ('e3', 'Row', 'back')");
        }
        open();
        QCOMPARE(card("Users"), QString("2"));
        QCOMPARE(card("Photos"), QString("2"));
        QCOMPARE(card("Workouts"), QString("1"));
        QCOMPARE(card("Exercises"), QString("3"));
        QCOMPARE(info("Engine Version")->value(), QString("0.1.0-stand-in"));
        QCOMPARE(info("Engine Status")->value(), QString("Running"));
        QCOMPARE(info("Engine Status")->valueColour(), QColor(Win98AdminTheme::success));
        QCOMPARE(info("Storage Used")->value(), QString("1.5 KB"));
        test::saveScreenshot(page.get(), "dashboard");

        // Refresh recomputes.
        f->raw().exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('e4', 'Plank', 'core')");
        QTest::mouseClick(page->findChild<Win98Button*>("refreshButton"), Qt::LeftButton);
        f->settled(systemStatsProvider);
        test::drainEvents();
        QCOMPARE(card("Exercises"), QString("4"));
    }

    void failingStatisticsShowTheErrorBox()
    {
        f->open();
        f->db().close();
        open();
        QCOMPARE(page->statsState(), QString("error"));
        auto* box = page->findChild<QWidget*>("statsError");
        QVERIFY(box->isVisible());
        QStringList texts;
        for (QLabel* l : box->findChildren<QLabel*>())
            texts << l->text();
        QVERIFY2(texts.filter(QRegularExpression("^Error: .+")).size() == 1, qPrintable(texts.join('|')));
        QVERIFY(!page->findChild<QWidget*>("systemInformation")->isVisible());
        test::saveScreenshot(page.get(), "dashboard_error");
        // The shortcuts stay usable.
        QTest::mouseClick(quickAction("Manage Users"), Qt::LeftButton);
        QCOMPARE(f->container->read(adminNavIndexProvider), 4);
    }

    void shortcutsSelectTheirPage_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");
        QTest::newRow("users") << "Manage Users" << 4;
        QTest::newRow("feature flags") << "Feature Flags" << 5;
        QTest::newRow("database") << "Database Browser" << 10;
        QTest::newRow("engine") << "Engine Status" << 11;
        QTest::newRow("dev tools") << "Dev Tools" << 12;
    }
    void shortcutsSelectTheirPage()
    {
        QFETCH(QString, label);
        QFETCH(int, index);
        open();
        QCOMPARE(f->container->read(adminNavIndexProvider), 0);
        auto* b = quickAction(label);
        QVERIFY(b);
        QVERIFY(!b->isDanger());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f->container->read(adminNavIndexProvider), index);
    }

    void updateCheck_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome"); // "update", "none" or "failed"
        QTest::addColumn<QString>("detail");  // the offered version, or a part of the failure's cause
        const auto m = &ManifestServer::manifest;
        QTest::newRow("patch offered") << "1.0.0" << m("1.0.1") << 200 << "update"
                                       << "1.0.1";
        QTest::newRow("minor by value") << "1.2.0" << m("1.10.0") << 200 << "update"
                                        << "1.10.0";
        QTest::newRow("same version") << "1.0.0" << m("1.0.0") << 200 << "none"
                                      << "";
        QTest::newRow("older") << "1.0.0" << m("0.9.9") << 200 << "none"
                               << "";
        QTest::newRow("fourth part") << "1.0.0" << m("1.0.0.1") << 200 << "none"
                                     << "";
        QTest::newRow("cannot compare 1.0") << "1.0.0" << m("1.0") << 200 << "failed"
                                            << "Cannot compare versions 1.0.0 and 1.0";
        QTest::newRow("404") << "1.0.0" << QByteArray("missing") << 404 << "failed"
                             << "Failed to fetch version info: 404";
        QTest::newRow("no build") << "1.0.0" << QByteArray(m("2.0.0")).replace("\"build\":42,", "") << 200 << "failed"
                                  << "Missing key \"build\"";
        QTest::newRow("mandatory as text")
            << "1.0.0" << QByteArray(m("2.0.0")).replace("\"mandatory\":false", "\"mandatory\":\"yes\"") << 200
            << "failed"
            << "\"mandatory\" must be a boolean or null";
        QTest::newRow("not json") << "1.0.0" << QByteArray("<html>\n<b>down</b>") << 200 << "failed"
                                  << "FormatException: ";
    }
    void updateCheck()
    {
        QFETCH(QString, current);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        QFETCH(QString, detail);
        server.setBody(body);
        server.setStatus(status);
        open();
        QPointer<ConfirmDialog> d = checkForUpdates(current);
        QVERIFY(d);
        QVERIFY(!page->findChild<UpdateProgressDialog*>());
        if (outcome == "none") {
            QCOMPARE(d->objectName(), QString("noUpdatesDialog"));
            QCOMPARE(d->windowTitle(), QString("No Updates"));
            QCOMPARE(d->messageLabel()->text(), QString("You are running the latest version!"));
            QCOMPARE(d->confirmButton()->text(), QString("OK"));
            QVERIFY(!d->cancelButton()->isVisible());
            d->confirmButton()->click();
        } else if (outcome == "failed") {
            QCOMPARE(d->objectName(), QString("updateFailedDialog"));
            QCOMPARE(d->windowTitle(), QString("Update Check Failed"));
            const QString cause = d->messageLabel()->text();
            QVERIFY2(cause.contains(detail), qPrintable(cause));
            QVERIFY(!cause.contains('\n'));
            QCOMPARE(d->messageLabel()->textFormat(), Qt::PlainText);
            if (QTest::currentDataTag() == QLatin1String("not json"))
                test::saveScreenshot(d, "dashboard_update_check_failed");
            QCOMPARE(d->confirmButton()->text(), QString("OK"));
            QVERIFY(!d->cancelButton()->isVisible());
            d->confirmButton()->click();
        } else {
            QCOMPARE(d->objectName(), QString("updateDialog"));
            QCOMPARE(d->windowTitle(), QString("Update Available: v") + detail);
            QCOMPARE(d->findChild<QLabel*>("releaseDate")->text(), QString("Released: 2026-12-01"));
            QCOMPARE(changelogLines(d), (QStringList{"Faster start-up", "Fixed the users table"}));
            QCOMPARE(d->cancelButton()->text(), QString("Later"));
            QCOMPARE(d->confirmButton()->text(), QString("Download"));
            d->cancelButton()->click(); // Later opens nothing
        }
        QVERIFY(test::waitUntil([&] { return !d; }));
        QVERIFY(opened.isEmpty());
    }

    void emptyChangelogShowsTheHeadingAlone()
    {
        server.setBody(QByteArray(ManifestServer::manifest("3.0.0"))
                           .replace(R"(["Faster start-up","Fixed the users table"])", "[]"));
        open();
        ConfirmDialog* d = checkForUpdates("1.0.0");
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Update Available: v3.0.0"));
        QVERIFY(changelogLines(d).isEmpty());
        QStringList texts;
        for (QLabel* l : d->findChild<QWidget*>("updateContent")->findChildren<QLabel*>())
            texts << l->text();
        QCOMPARE(texts, (QStringList{"Released: 2026-12-01", "What's new:"}));
    }

    // The manifest's texts are shown as text: a changelog <img> loads no file, <b> makes nothing bold.
    void manifestMarkupShowsAsText()
    {
        const QString image = test::testOutputDir() + QStringLiteral("/dashboard_red.png");
        QImage red(160, 160, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(image));
        const QString imgLine = QStringLiteral("<img src='%1'>").arg(image);
        open();
        ConfirmDialog* d = page->_showUpdateDialog(
            {QStringLiteral("2.0.0"), QStringLiteral("<b>2026-12-01</b>"), QString(), {imgLine, "<b>bold</b>"}});
        test::drainEvents();
        auto* released = d->findChild<QLabel*>("releaseDate");
        QCOMPARE(released->textFormat(), Qt::PlainText);
        QCOMPARE(released->text(), QString("Released: <b>2026-12-01</b>"));
        QCOMPARE(changelogLines(d), (QStringList{imgLine, "<b>bold</b>"}));
        for (QLabel* l : d->findChildren<QLabel*>())
            QVERIFY2(l->textFormat() == Qt::PlainText || l->text().isEmpty(), qPrintable(l->text()));
        const QImage shot = test::saveScreenshot(d, "dashboard_update_dialog_markup");
        QCOMPARE(test::countPixels(shot, shot.rect(), [](QRgb px) { return test::isReddish(px); }), 0);
        // Each line one text line high: no picture took room.
        auto* view = d->findChild<ChangelogView*>();
        const int needed = view->rowHeight(imgLine, view->viewport()->width()) +
                           view->rowHeight("<b>bold</b>", view->viewport()->width());
        QVERIFY2(view->height() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(view->height()).arg(needed)));
        QVERIFY(view->verticalScrollBar()->maximum() == 0);
        QVERIFY(view->height() < 160);
        d->cancelButton()->click();
    }

    // An entry's height is that of its wrapped text, whether it fits on one line or not; lines
    // break between words ("wraps", never "wr|aps"), and only a word wider than the line inside.
    void changelogRowHeights_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines"); // -1: more than one
        QTest::newRow("short") << QStringLiteral("Change 1") << 480 << 1;
        QTest::newRow("empty") << QString() << 480 << 1;
        QTest::newRow("wraps at words") << QStringLiteral("word wraps ").repeated(40) << 200 << -1;
        QTest::newRow("unbroken") << QString(400, QChar('x')) << 200 << -1;
        QTest::newRow("line break") << QStringLiteral("first\nsecond") << 480 << 2;
        QTest::newRow("line separator") << QStringLiteral("first") + QChar::LineSeparator + "second" << 480 << 2;
        QTest::newRow("tab") << QStringLiteral("a\tb") << 480 << 1;
        QTest::newRow("narrow view") << QStringLiteral("Change 1") << 10 << -1;
    }
    void changelogRowHeights()
    {
        QFETCH(QString, line);
        QFETCH(int, width);
        QFETCH(int, lines);
        const ChangelogView view({line}, 400);
        const int textWidth = std::max(1, width - ChangelogView::indent);
        const QStringList wrapped = ChangelogView::wrappedLines(view.font(), line, textWidth);
        if (lines > 0)
            QCOMPARE(wrapped.size(), lines);
        else
            QVERIFY(wrapped.size() > 1);
        const QFontMetrics fm = view.fontMetrics();
        const int height = int(std::ceil(wrapped.size() * ChangelogView::lineHeight(view.font())));
        QCOMPARE(view.rowHeight(line, width), std::max(height, fm.height()) + ChangelogView::gapBelow);
        for (const QString& shown : wrapped) {
            if (line.contains(QLatin1String("wraps"))) // whole words only
                for (const QString& word : shown.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    QVERIFY2(word == QLatin1String("word") || word == QLatin1String("wraps"), qPrintable(shown));
            if (shown.trimmed().size() > 1)
                QVERIFY2(fm.horizontalAdvance(shown.trimmed()) <= textWidth, qPrintable(shown));
        }
    }

    // The update dialog's notes break between words at the width they are shown at.
    void changelogInTheDialogWrapsAtWords()
    {
        const QString entry = QStringLiteral("The users table wraps long names at word boundaries instead of cutting "
                                             "them in the middle of a word, and ids show their whole value");
        open();
        ConfirmDialog* d =
            page->_showUpdateDialog({QStringLiteral("2.0.0"), QStringLiteral("2026-12-01"), QString(), {entry}});
        test::drainEvents();
        auto* view = d->findChild<ChangelogView*>();
        QVERIFY(view);
        const int textWidth = view->viewport()->width() - ChangelogView::indent;
        const QStringList shown = ChangelogView::wrappedLines(view->font(), entry, textWidth);
        QVERIFY(shown.size() > 1);
        QCOMPARE(shown.join(QString()), entry);
        for (const QString& line : shown)
            QVERIFY2(line.endsWith(QLatin1Char(' ')) || entry.endsWith(line), qPrintable(line));
        test::saveScreenshot(d, "dashboard_update_dialog_wrapped");
        d->cancelButton()->click();
    }

    // A changelog far taller than the screen opens, stays within the screen and scrolls inside.
    void longChangelogScrollsInsideTheDialog()
    {
        QStringList lines;
        lines.reserve(200000);
        for (int i = 0; i < 200000; ++i)
            lines << QStringLiteral("Change ") + QString::number(i);
        lines[7] = QString(5000, QChar('x')); // one unbroken line, wrapped inside
        open();
        QPointer<ConfirmDialog> d =
            page->_showUpdateDialog({QStringLiteral("2.0.0"), QStringLiteral("2026-12-01"), QString(), lines});
        test::drainEvents();
        QVERIFY(d && d->isVisible());
        const QRect screen = d->screen()->availableGeometry();
        QVERIFY2(d->height() <= screen.height() && d->width() <= screen.width(),
                 qPrintable(QStringLiteral("%1x%2").arg(d->width()).arg(d->height())));
        auto* view = d->findChild<ChangelogView*>();
        QVERIFY(view);
        // Rows are laid out in batches from the event loop; the view finds them once all are placed.
        QVERIFY(test::waitUntil([&] { return view->indexAt(QPoint(10, 5)).row() == 0; }, 60000));
        QCOMPARE(view->lines().size(), 200000);
        QCOMPARE(view->height(), view->maxHeight());
        QVERIFY(test::waitUntil([&] { return view->verticalScrollBar()->maximum() > 0; }));
        const QRect later(d->cancelButton()->mapTo(d.data(), QPoint(0, 0)), d->cancelButton()->size());
        QVERIFY(d->rect().contains(later));
        const QImage shot = test::saveScreenshot(d.data(), "dashboard_update_dialog_long");
        // The first lines are drawn at the top of the notes.
        const QRect top(view->mapTo(d.data(), QPoint(0, 0)), QSize(view->width(), view->fontMetrics().height()));
        QVERIFY(test::countPixels(shot, top, [](QRgb px) { return test::isDarkInk(px); }) > 0);
        // Scrolled to the end, the last entry is shown.
        QVERIFY(test::waitUntil(
            [&] {
                view->scrollToBottom();
                const QModelIndex last = view->indexAt(QPoint(10, view->viewport()->height() - 6));
                return last.row() == 199999;
            },
            60000));
        d->cancelButton()->click();
        QVERIFY(test::waitUntil([&] { return !d; }));
    }

    void downloadOpensOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://127.0.0.1/korvane-admin-2.0.0.zip" << true;
        QTest::newRow("http") << "http://127.0.0.1/korvane-admin-2.0.0.zip" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "korvaneadmin://login-callback" << false;
        QTest::newRow("not a valid address") << "http://[::1" << false;
        QTest::newRow("user information") << "https://127.0.0.1@host.invalid/x" << false;
    }
    void downloadOpensOnlyWebLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QByteArray body = ManifestServer::manifest("2.0.0");
        body.replace("https://127.0.0.1/korvane-admin-2.0.0.zip", address.toUtf8());
        server.setBody(body);
        open();
        QPointer<ConfirmDialog> d = checkForUpdates("1.0.0");
        QVERIFY(d);
        QCOMPARE(d->objectName(), QString("updateDialog"));
        d->confirmButton()->click();
        QVERIFY(test::waitUntil([&] { return !d; }));
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    }

    void dialogScreenshots()
    {
        server.setBody(ManifestServer::manifest("1.1.0"));
        server.holdAnswers();
        open();
        QCoreApplication::setApplicationVersion("1.0.0");
        QTest::mouseClick(quickAction("Check for Updates"), Qt::LeftButton);
        auto* progress = page->findChild<UpdateProgressDialog*>();
        QVERIFY(progress && progress->isVisible() && progress->isModal());
        // Escape and closing the window do not end it.
        QTest::keyClick(progress, Qt::Key_Escape);
        progress->close();
        test::drainEvents();
        QVERIFY(page->findChild<UpdateProgressDialog*>() && progress->isVisible());
        test::saveScreenshot(progress, "dashboard_update_progress");
        server.releaseAnswers();
        QVERIFY(test::waitUntil([&] { return dialog("updateDialog") != nullptr; }));
        test::drainEvents();
        test::saveScreenshot(dialog("updateDialog"), "dashboard_update_dialog");
        dialog("updateDialog")->cancelButton()->click();
        test::drainEvents();

        server.setDelayMs(0);
        ConfirmDialog* none = checkForUpdates("1.1.0");
        QVERIFY(none);
        test::saveScreenshot(none, "dashboard_no_updates_dialog");
    }
};

QTEST_MAIN(TestAdminDashboardScreen)
#include "admin_dashboard_screen_test.moc"
