#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/analytics/analytics_screen.h"
#include "admin/features/analytics/simple_chart.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace korvane;

namespace {
QStringList texts(const QWidget& root, const QString& name)
{
    QStringList out;
    for (auto* l : root.findChildren<QLabel*>(name))
        out << l->text();
    return out;
}
} // namespace

class TestAnalyticsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void chartValuesAreFixedAndInRange()
    {
        const QList<int> values = AnalyticsScreen::chartValues();
        QCOMPARE(values.size(), 7);
        QCOMPARE(AnalyticsScreen::chartValues(), values);
        for (int v : values)
            QVERIFY(v >= 50 && v <= 99);
    }

    void pointsLieInTheUpperPart()
    {
        const _SimpleChartPainter painter(AnalyticsScreen::chartValues());
        const QSizeF size(600, 200);
        const auto pts = painter.points(size);
        QCOMPARE(pts.first().x(), 0.0);
        QCOMPARE(pts.last().x(), 600.0);
        double top = 1e9;
        for (const QPointF& p : pts) {
            QVERIFY(p.y() >= 20.0 - 1e-9);  // the largest value a tenth below the top
            QVERIFY(p.y() <= 200 * 0.5455); // 50 of 99 at most
            top = qMin(top, p.y());
        }
        QCOMPARE(top, 20.0);
        // Worst case of the range: 50 against a maximum of 99.
        const auto edge = _SimpleChartPainter({99, 50}).points(size);
        QVERIFY(qAbs(edge[1].y() / 200 - (1 - 50.0 / 99 * 0.9)) < 1e-9);
    }

    void chartStableAcrossRebuilds()
    {
        ProviderContainer c;
        AnalyticsScreen page(c);
        page.resize(1280, 800);
        page.show();
        const QImage before = page.findChild<QWidget*>("activityChart")->grab().toImage();
        page.rebuild();
        const QImage after = page.findChild<QWidget*>("activityChart")->grab().toImage();
        QCOMPARE(before, after);
        // Navy dots and a translucent navy area are drawn.
        const auto pts = _SimpleChartPainter(AnalyticsScreen::chartValues())
                             .points(page.findChild<QWidget*>("activityChart")->size());
        QCOMPARE(after.pixelColor(pts[3].toPoint()), QColor(0xFF000080));
        test::saveScreenshot(&page, QStringLiteral("analytics_screen"));
    }

    void textsAndCounts()
    {
        ProviderContainer c;
        AnalyticsScreen page(c);
        QCOMPARE(texts(page, "usagePercent"), (QStringList{"85%", "62%", "48%", "31%", "15%"}));
        QCOMPARE(texts(page, "countryCount"), (QStringList{"2847", "1892", "1234", "891", "567"}));
        QCOMPARE(texts(page, "platformCount"), (QStringList{"4521", "2891", "789", "231"}));
        QCOMPARE(texts(page, "metricValue"), (QStringList{"2,847", "8,432", "12m 34s", "1,234"}));
        QCOMPARE(texts(page, "aiValue"), (QStringList{"12,456", "8,234", "3,891", "2,156", "$45.67"}));
    }

    void onlyAverageSessionFalls()
    {
        ProviderContainer c;
        AnalyticsScreen page(c);
        auto* avg = page.findChild<QWidget*>("metricCard:Avg Session");
        QVERIFY(avg);
        QVERIFY(avg->findChild<QLabel*>("arrowDown"));
        auto* change = avg->findChild<QLabel*>("metricChange");
        QCOMPARE(change->text(), QString("-2.1%"));
        QCOMPARE(change->palette().color(QPalette::WindowText), QColor(0xFFFF0000));
        QCOMPARE(page.findChildren<QLabel*>("arrowUp").size(), 3);
        QCOMPARE(page.findChildren<QLabel*>("arrowDown").size(), 1);
    }
};

QTEST_MAIN(TestAnalyticsScreen)
#include "analytics_screen_test.moc"
