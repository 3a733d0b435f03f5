#include "tests/admin/features/side_effect_guard.h"
#include "core/providers/app_providers.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/features/audit_logs/audit_logs_provider.h"
#include "admin/features/audit_logs/audit_logs_screen.h"
#include "admin/ui/theme/elided_label.h"
#include "admin/ui/widgets/data_table.h"
#include "admin/ui/widgets/pill_label.h"
#include "tests/admin/ui/theme/pixel_helpers.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/support/tool_tip.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <memory>

using namespace korvane;

namespace {

// The action keys of the sample entries, by entry number (1-based).
const QStringList kActions{"user_login",      "feature_flag_change", "user_delete",         "subscription_change",
                           "database_backup", "failed_login",        "api_key_regenerated", "broadcast_sent",
                           "config_change",   "kill_switch"};

QStringList actionsOf(const QList<int>& entries)
{
    QStringList out;
    for (int n : entries)
        out << kActions[n - 1];
    return out;
}

QStringList shownColumn(const AuditLogsScreen& page, int column)
{
    QStringList out;
    for (int r = 0; r < page.table()->rowCount(); ++r)
        out << page.table()->cellText(r, column);
    return out;
}

QStringList counters(const AuditLogsScreen& page)
{
    QStringList out;
    for (QWidget* badge : page.findChildren<QWidget*>("statBadge"))
        out << badge->property("text").toString();
    return out;
}

const QStringList kFullCounts{"Total 10", "Info 4", "Warnings 3", "Critical 3"};

struct ClockOverride {
    explicit ClockOverride(const std::function<DateTime()>& source) { Clock::setSource(source); }
    ~ClockOverride() { Clock::setSource({}); }
};

} // namespace

class TestAuditLogsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void filterAndCounters_data()
    {
        QTest::addColumn<int>("severityIndex"); // All Levels, Info, Warning, Critical
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("everything") << 0 << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("login") << 0 << "login" << QList<int>{1, 6};
        QTest::newRow("LOGIN, case ignored") << 0 << "LOGIN" << QList<int>{1, 6};
        QTest::newRow("critical only") << 3 << "" << QList<int>{3, 6, 10};
        QTest::newRow("warning and price") << 2 << "price" << QList<int>{9};
        QTest::newRow("info and login") << 1 << "login" << QList<int>{1};
        QTest::newRow("actor") << 0 << "system" << QList<int>{4, 5};
        QTest::newRow("target") << 0 << "korvane_db" << QList<int>{5};
        QTest::newRow("no match") << 0 << "zzz" << QList<int>{};
        QTest::newRow("severity is not searched") << 0 << "critical" << QList<int>{};
        QTest::newRow("time is not searched") << 0 << ":" << QList<int>{};
        QTest::newRow("user") << 0 << "user" << QList<int>{1, 3, 4, 8};
        QTest::newRow("leading blank kept") << 0 << " user" << QList<int>{8};
    }
    void filterAndCounters()
    {
        QFETCH(int, severityIndex);
        QFETCH(QString, search);
        QFETCH(QList<int>, shown);
        ProviderContainer c;
        AuditLogsScreen page(c);
        page.show();
        page.severityFilter()->setCurrentIndex(severityIndex);
        QTest::keyClicks(page.searchField(), search);
        QCOMPARE(page.searchText(), search);
        QCOMPARE(shownColumn(page, 2), actionsOf(shown));
        // The headings stay and the counters cover the whole log, whatever is shown.
        QCOMPARE(page.table()->headings(), (QStringList{"Time", "Severity", "Action", "Actor", "Target", "Details"}));
        QCOMPARE(counters(page), kFullCounts);
    }

    void clearingTheSearchShowsAllAgain()
    {
        ProviderContainer c;
        AuditLogsScreen page(c);
        page.show();
        QTest::keyClicks(page.searchField(), "price");
        QCOMPARE(page.table()->rowCount(), 1);
        page.searchField()->clear();
        QCOMPARE(page.table()->rowCount(), 10);
    }

    // The columns keep the widths of the full log when a filter leaves fewer rows or none.
    void columnsKeepTheirWidthsUnderAFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::newRow("no rows") << "zzz";
        QTest::newRow("one row") << "price";
    }
    void columnsKeepTheirWidthsUnderAFilter()
    {
        QFETCH(QString, search);
        ProviderContainer c;
        AuditLogsScreen page(c);
        page.resize(1200, 700);
        page.show();
        test::drainEvents();
        auto headingLefts = [&] {
            QList<int> out;
            for (QWidget* h : page.table()->findChildren<QWidget*>("heading"))
                out << h->x();
            return out;
        };
        const QList<int> before = headingLefts();
        QCOMPARE(before.size(), 6);
        QTest::keyClicks(page.searchField(), search);
        test::drainEvents();
        QCOMPARE(headingLefts(), before);
        const QImage shot = test::saveScreenshot(&page, QStringLiteral("audit_logs_filtered_") + search);
        // The heading row is still silver across the table's width, in a black border.
        const QRect table(page.table()->mapTo(&page, QPoint(0, 0)), page.table()->size());
        QVERIFY(test::near(shot.pixel(table.left(), table.top() + 10), 0xFF000000));
        QVERIFY(test::near(shot.pixel(table.right() - 3, table.top() + 3), 0xFFC0C0C0));
    }

    // Details cut at the cell's 200 pixels show the whole text as the tool tip; whole ones none.
    void cutDetailsShowWholeAsToolTip()
    {
        ProviderContainer c;
        AuditLogsScreen page(c);
        page.resize(1200, 700);
        page.show();
        test::drainEvents();
        int cut = 0;
        for (int r = 0; r < page.table()->rowCount(); ++r) {
            auto* details = qobject_cast<ElidedLabel*>(page.table()->cell(r, 5));
            QVERIFY(details);
            QCOMPARE(details->width(), 200);
            test::hideToolTipNow();
            QVERIFY(test::waitUntil([] { return !QToolTip::isVisible(); }));
            const QPoint at = details->rect().center();
            QHelpEvent help(QEvent::ToolTip, at, details->mapToGlobal(at));
            QApplication::sendEvent(details, &help);
            const bool isCut = details->displayedText() != details->text();
            QCOMPARE(QToolTip::isVisible(), isCut);
            if (isCut) {
                ++cut;
                QCOMPARE(QToolTip::text(), details->text());
            }
        }
        QVERIFY(cut > 0);
        QToolTip::hideText();
    }

    void timestampsAreFixedAtFirstRead()
    {
        // 03:00:30 local: the eight-hour-old entry falls on the day before.
        DateTime now = DateTime::local(2026, 1, 5, 3, 0, 30);
        ClockOverride clock([&now] { return now; });
        ProviderContainer c;
        auto page = std::make_unique<AuditLogsScreen>(c);
        page->show();
        const QStringList times = shownColumn(*page, 0);
        QCOMPARE(times.first(), QString("2026-01-05 02:55"));
        QCOMPARE(times.last(), QString("2026-01-04 19:00"));
        QCOMPARE(shownColumn(*page, 1).first(), QString("INFO"));

        // Leaving and reopening an hour later: same times, filter and search back to their start.
        page->severityFilter()->setCurrentIndex(3);
        QTest::keyClicks(page->searchField(), "kill");
        QCOMPARE(page->table()->rowCount(), 1);
        page.reset();
        now = now.addSeconds(3600);
        AuditLogsScreen reopened(c);
        reopened.show();
        QCOMPARE(reopened.selectedSeverity(), QString("all"));
        QCOMPARE(reopened.severityFilter()->currentText(), QString("All Levels"));
        QCOMPARE(reopened.searchField()->text(), QString());
        QCOMPARE(shownColumn(reopened, 0), times);
    }

    void severityLooks_data()
    {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        QTest::newRow("info") << "info" << QColor(0xFF0000FF) << "info_outline";
        QTest::newRow("warning") << "warning" << QColor(0xFFFF8000) << "warning_amber";
        QTest::newRow("critical") << "critical" << QColor(0xFFFF0000) << "error_outline";
        QTest::newRow("unknown") << "debug" << QColor(0xFF808080) << "help_outline";
        QTest::newRow("case matters") << "Critical" << QColor(0xFF808080) << "help_outline";
    }
    void severityLooks()
    {
        QFETCH(QString, severity);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        const SeverityLook look = severityLook(severity);
        QCOMPARE(look.color, colour);
        QCOMPARE(look.icon, icon);
    }

    void usingThePageSendsAndStoresNothing()
    {
        test::SideEffectGuard guard;
        QVERIFY(guard.isReady());
        ProviderContainer c;
        AuditLogsScreen page(c);
        page.show();
        page.severityFilter()->setCurrentIndex(2);
        QTest::keyClicks(page.searchField(), "key");
        for (Win98Button* b : page.findChildren<Win98Button*>())
            QTest::mouseClick(b, Qt::LeftButton); // "Export Logs" does nothing
        test::drainEvents();
        QCOMPARE(c.read(auditLogsProvider).size(), 10);
        QVERIFY(!c.exists(databaseProvider));
        QCOMPARE(guard.connections(), 0);
        QCOMPARE(guard.writtenFiles(), QStringList());
    }

    void screenshot()
    {
        ProviderContainer c;
        test::PageHost host;
        host.adopt(new AuditLogsScreen(c));
        QCOMPARE(test::clippedTexts(&host), QStringList());
        test::saveScreenshot(&host, "audit_logs_screen");
    }
};

QTEST_MAIN(TestAuditLogsScreen)
#include "audit_logs_screen_test.moc"
