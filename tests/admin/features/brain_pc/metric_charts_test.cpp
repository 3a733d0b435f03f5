#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "admin/features/brain_pc/widgets/multi_line_chart_widget.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace korvane;
using chart_detail::ChartPlot;

namespace {

QList<MetricsDataPoint> series(const QList<double>& values, DateTime start = DateTime::local(2026, 1, 5, 7, 3))
{
    QList<MetricsDataPoint> out;
    for (qsizetype i = 0; i < values.size(); ++i)
        out << MetricsDataPoint(start.addSeconds(i * 60), values[i]);
    return out;
}

QList<MetricsDataPoint> wave(int n)
{
    QList<double> values;
    for (int i = 0; i < n; ++i)
        values << 40 + 25 * std::sin(i / 6.0) + (i % 7);
    return series(values);
}

// The pixel of a data position on a chart's plot.
QPointF pixelOf(ChartPlot* plot, double x, double y)
{
    return {plot->xAxis->coordToPixel(x), plot->yAxis->coordToPixel(y)};
}

void hover(QWidget* w, const QPointF& at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Draws a chart at its real size so the kit lays out its axes.
template <class W> void lay(W& chart, int width = 600, int height = 200)
{
    chart.resize(width, height);
    chart.show();
    test::drainEvents();
    chart.plot()->replot(QCustomPlot::rpImmediateRefresh);
}

} // namespace

class MetricChartsTest : public QObject {
    Q_OBJECT

private slots:
    void maximumOfTheValueAxis_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("maxY");
        QTest::newRow("45.3 gives 55") << QList<double>{12, 45.3, 30} << 55.0;
        QTest::newRow("CPU temperature 71.0 gives 86") << QList<double>{52, 71.0} << 86.0;
        QTest::newRow("100 gives 120") << QList<double>{100} << 120.0;
        QTest::newRow("a whole product stays") << QList<double>{50} << 60.0;
        QTest::newRow("all zero gives 0") << QList<double>{0, 0, 0} << 0.0;
    }
    void maximumOfTheValueAxis()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, maxY);
        QCOMPARE(MetricsChartWidget::_getMaxY(series(values)), maxY);

        // Without a fixed maximum the axis runs from 0 to it; a fixed one wins.
        MetricsChartWidget computed(QStringLiteral("CPU Temperature"), series(values), QStringLiteral("°C"),
                                    QColor(0xFFFF8000));
        QCOMPARE(computed.yRange(), std::pair(0.0, maxY));
        QCOMPARE(computed.horizontalGridStep(), std::nullopt);
        MetricsChartWidget fixed(QStringLiteral("CPU Usage"), series(values), QStringLiteral("%"), QColor(0xFF000080),
                                 100.0);
        QCOMPARE(fixed.yRange(), std::pair(0.0, 100.0));
        QCOMPARE(fixed.horizontalGridStep(), std::optional<double>(20.0));
    }

    void bottomLabelInterval_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("interval"); // 0: the kit's own positions
        QTest::newRow("10 points: the kit's") << 10 << 0.0;
        QTest::newRow("11 points: 11/6") << 11 << 11.0 / 6.0;
        QTest::newRow("20 points: 3.33") << 20 << 20.0 / 6.0;
        QTest::newRow("288 points: 48") << 288 << 48.0;
    }
    void bottomLabelInterval()
    {
        QFETCH(int, points);
        QFETCH(double, interval);
        MetricsChartWidget chart(QStringLiteral("CPU Usage"), wave(points), QStringLiteral("%"), QColor(0xFF000080),
                                 100.0);
        lay(chart);
        if (interval == 0) {
            QCOMPARE(chart.bottomLabelInterval(), std::nullopt);
            return;
        }
        QCOMPARE(chart.bottomLabelInterval(), std::optional<double>(interval));
        // The kit places its ticks at exactly those (unrounded) positions from 0.
        const QVector<double> ticks = chart.plot()->xAxis->tickVector();
        QVERIFY(ticks.size() >= 2);
        for (qsizetype i = 0; i < ticks.size(); ++i)
            QVERIFY2(std::abs(ticks[i] - i * interval) < 1e-9, qPrintable(QString::number(ticks[i])));
    }

    void labelsAndTooltips()
    {
        // A point taken at 07:03 is labelled 07:03 below the axis and 7:03 in its tooltip.
        auto data = series({45.3, 50, 61.25}, DateTime::local(2026, 1, 5, 7, 3));
        MetricsChartWidget chart(QStringLiteral("CPU Usage"), data, QStringLiteral("%"), QColor(0xFF000080), 100.0);
        lay(chart);
        QCOMPARE(chart.bottomLabel(0), QStringLiteral("07:03"));
        QCOMPARE(chart.bottomLabel(1.83), QStringLiteral("07:04")); // the position is cut, not rounded
        QCOMPARE(chart.bottomLabel(-0.5), QStringLiteral("07:03")); // cut toward zero
        QCOMPARE(chart.bottomLabel(-1), QString());
        QCOMPARE(chart.bottomLabel(3), QString());
        QCOMPARE(chart.leftLabel(20), QStringLiteral("20%"));
        QCOMPARE(chart.leftLabel(59.999999999), QStringLiteral("60%"));
        QCOMPARE(chart.leftLabel(37.9), QStringLiteral("37%"));

        hover(chart.plot(), pixelOf(chart.plot(), 0, 45.3) + QPointF(3, 0));
        QCOMPARE(chart.plot()->tooltipText(), QStringLiteral("7:03\n45.3%"));
        hover(chart.plot(), pixelOf(chart.plot(), 2, 61.25));
        QCOMPARE(chart.plot()->tooltipText(), QStringLiteral("7:05\n61.3%"));
        test::drainEvents();
        // The box is drawn over the plot, in its dark slate.
        const auto slatePixels = [](const QImage& shot) {
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    n += shot.pixel(x, y) == 0xFF455A64 ? 1 : 0;
            return n;
        };
        QVERIFY(slatePixels(test::saveScreenshot(&chart, QStringLiteral("chart_tooltip"))) > 100);
        // Half-way between two points far apart, nothing is touched.
        hover(chart.plot(), pixelOf(chart.plot(), 0.5, 50));
        QCOMPARE(chart.plot()->tooltipText(), QString());
        test::drainEvents();
        QCOMPARE(slatePixels(chart.grab().toImage()), 0);
    }

    void singlePointAtTheLeftEdge()
    {
        MetricsChartWidget chart(QStringLiteral("CPU Usage"), series({42}), QStringLiteral("%"), QColor(0xFF000080),
                                 100.0);
        lay(chart);
        QCOMPARE(chart.xRange(), std::pair(0.0, 0.0));
        QCOMPARE(chart.yRange(), std::pair(0.0, 100.0));
        QCOMPARE(chart.horizontalGridStep(), std::optional<double>(20.0));
        ChartPlot* plot = chart.plot();
        QCOMPARE(qRound(plot->xAxis->coordToPixel(0)), plot->axisRect()->left());
        const QVector<double> grid = plot->yAxis->tickVector();
        QCOMPARE(grid, (QVector<double>{0, 20, 40, 60, 80, 100}));
    }

    void zeroValuesRunAlongTheBottom()
    {
        MetricsChartWidget chart(QStringLiteral("CPU Temperature"), series({0, 0, 0, 0}), QStringLiteral("°C"),
                                 QColor(0xFFFF8000));
        lay(chart);
        QCOMPARE(chart.yRange(), std::pair(0.0, 0.0));
        ChartPlot* plot = chart.plot();
        QVERIFY(std::abs(plot->yAxis->coordToPixel(0) - (plot->axisRect()->bottom() + 1)) <= 1.0);
        QCOMPARE(plot->yAxis->tickVector(), QVector<double>{0});
    }

    void emptyStates()
    {
        MetricsChartWidget chart(QStringLiteral("GPU Usage"), {}, QStringLiteral("%"), QColor(0xFF008000), 100.0);
        lay(chart);
        QVERIFY(chart.showsEmptyState());
        QCOMPARE(chart.emptyStateText(), QStringLiteral("No data available for GPU Usage"));
        test::saveScreenshot(&chart, QStringLiteral("chart_empty"));
        chart.setData(series({10, 20}));
        QVERIFY(!chart.showsEmptyState());
        chart.setData({});
        QVERIFY(chart.showsEmptyState());

        MultiLineChartWidget none(QStringLiteral("Network Bandwidth"), {}, QStringLiteral(" Mbps"));
        QVERIFY(none.showsEmptyState());
        MultiLineChartWidget allEmpty(QStringLiteral("Network Bandwidth"),
                                      {{QStringLiteral("RX"), {}}, {QStringLiteral("TX"), {}}},
                                      QStringLiteral(" Mbps"));
        QVERIFY(allEmpty.showsEmptyState());
        QCOMPARE(allEmpty.emptyStateText(), QStringLiteral("No data available for Network Bandwidth"));
    }

    void multiLineLegendAndColours()
    {
        // "TX" empty: one red line, but both legend entries, TX in orange.
        MultiLineChartWidget chart(QStringLiteral("Network Bandwidth"),
                                   {{QStringLiteral("RX"), series({3, 250, 7})}, {QStringLiteral("TX"), {}}},
                                   QStringLiteral(" Mbps"));
        lay(chart);
        QVERIFY(!chart.showsEmptyState());
        QCOMPARE(chart.drawnLineColours(), QList<QColor>{QColor(0xFFFF0000)});
        QCOMPARE(chart.legend(), (QList<std::pair<QString, QColor>>{{QStringLiteral("RX"), QColor(0xFFFF0000)},
                                                                    {QStringLiteral("TX"), QColor(0xFFFF8000)}}));
        // Values above 100 are drawn against the fixed 0-to-100 axis; the x range follows the data.
        QCOMPARE(chart.plot()->yAxis->range().lower, 0.0);
        QCOMPARE(chart.plot()->yAxis->range().upper, 100.0);
        QCOMPARE(chart.xRange(), std::pair(0.0, 2.0));
        QCOMPARE(chart.bottomLabel(1), QString());
        test::saveScreenshot(&chart, QStringLiteral("chart_network_tx_empty"));

        QList<QColor> colours;
        for (int i = 0; i < 7; ++i)
            colours << MultiLineChartWidget::paletteColour(i);
        QCOMPARE(colours, (QList<QColor>{QColor(0xFFFF0000), QColor(0xFFFF8000), QColor(0xFF008000), QColor(0xFF000080),
                                         QColor(0xFF0000FF), QColor(0xFFFF0000), QColor(0xFFFF8000)}));
    }

    // The curve passes through every point and the fill reaches down to the x axis, in the line
    // colour at 20 %.
    void curveAndFillArePainted()
    {
        MetricsChartWidget chart(QStringLiteral("CPU Usage"), series({20, 80, 40, 60}), QStringLiteral("%"),
                                 QColor(0xFF000080), 100.0);
        lay(chart, 400, 200);
        const QImage image = test::saveScreenshot(&chart, QStringLiteral("chart_curve"));
        ChartPlot* plot = chart.plot();
        const QPoint origin = plot->mapTo(&chart, QPoint(0, 0));
        const qreal dpr = image.devicePixelRatio();
        auto at = [&](QPointF p) { return image.pixelColor(((p + origin) * dpr).toPoint()); };
        for (int i = 0; i < 4; ++i) {
            const double v = QList<double>{20, 80, 40, 60}[i];
            const QColor c = at(pixelOf(plot, i, v) + QPointF(i == 0 ? 1 : (i == 3 ? -1 : 0), 0));
            QVERIFY2(c.blue() > 100 && c.red() < 90 && c.green() < 90,
                     qPrintable(QStringLiteral("point %1: %2").arg(i).arg(c.name())));
        }
        // Below the line: navy at 20 % over white.
        const QColor fill = at(pixelOf(plot, 1.3, 30)); // off the grid lines
        QVERIFY2(std::abs(fill.red() - 204) <= 3 && std::abs(fill.blue() - 230) <= 3, qPrintable(fill.name()));
        // Above the line: the white plot (or a faint grid line).
        QVERIFY(at(pixelOf(plot, 1, 95)).red() > 200);
    }

    // A week of points (many to a pixel column) is filled column by column: the same columns as a
    // fill of the whole outline, each down to the same base row in the same colour, each from a
    // top within the curve's own rise and fall across that column (where the line is drawn over
    // it). Only there may the two differ: the whole outline's edges lie a fraction of a pixel
    // apart, and the rasteriser snaps them to 1/64 pixel.
    void aDenseCurveIsFilledAsItsWholeOutline_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("shift");
        QTest::addColumn<double>("noise");
        QTest::newRow("1x, gentle") << 1.0 << 0.0 << 2.0;
        QTest::newRow("1x, jagged, shifted") << 1.0 << 0.3 << 10.0;
        QTest::newRow("2x, jagged") << 2.0 << 0.0 << 10.0;
        QTest::newRow("1.5x, shifted") << 1.5 << 0.7 << 4.0;
    }
    void aDenseCurveIsFilledAsItsWholeOutline()
    {
        QFETCH(double, scale);
        QFETCH(double, shift);
        QFETCH(double, noise);
        const int n = 20000;
        QPolygonF curve;
        for (int i = 0; i < n; ++i) {
            const double jag = noise * std::sin(i * 2.399) * std::cos(i * 0.711); // deterministic zig-zag
            curve << QPointF(40.2 + shift + i * (995.5 / (n - 1)), 100 + 40 * std::sin(i / 900.0) + jag);
        }
        const double base = 174;
        const QRectF clip(40, 7, 996, 167);
        const QColor colour(0, 0, 128, 51);
        auto render = [&](bool whole) {
            QImage image(int(1100 * scale), int(205 * scale), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.scale(scale, scale);
            p.setClipRect(clip);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            if (whole)
                p.drawPolygon(QPolygonF(curve) << QPointF(curve.last().x(), base) << QPointF(curve.first().x(), base));
            else
                [&] { QVERIFY(chart_detail::fillBelowDenseCurve(&p, curve, base, colour)); }();
            return image;
        };
        const QImage whole = render(true);
        const QImage columns = render(false);
        // The curve's highest and lowest points over each device column and its neighbours.
        std::vector<double> high(size_t(whole.width()) + 2, 1e9), low(size_t(whole.width()) + 2, -1e9);
        for (const QPointF& p : curve) {
            const int c = int(std::floor(p.x() * scale));
            for (int k = c - 1; k <= c + 1; ++k)
                if (k >= 0 && k < whole.width()) {
                    high[size_t(k)] = std::min(high[size_t(k)], p.y() * scale);
                    low[size_t(k)] = std::max(low[size_t(k)], p.y() * scale);
                }
        }
        int filledColumns = 0;
        for (int x = 0; x < whole.width(); ++x) {
            // Each column's filled run: from its top row down to the base, in both.
            auto run = [x](const QImage& image) {
                int top = -1, bottom = -1, count = 0;
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixel(x, y) != 0xFFFFFFFF) {
                        top = top < 0 ? y : top;
                        bottom = y;
                        ++count;
                    }
                return std::tuple{top, bottom, count};
            };
            const auto [wholeTop, wholeBottom, wholeCount] = run(whole);
            const auto [top, bottom, count] = run(columns);
            if (wholeCount == 0 && count == 0)
                continue;
            ++filledColumns;
            const QString where = QStringLiteral("column %1: rows %2-%3 against %4-%5")
                                      .arg(x)
                                      .arg(top)
                                      .arg(bottom)
                                      .arg(wholeTop)
                                      .arg(wholeBottom);
            QVERIFY2(count == bottom - top + 1 && wholeCount == wholeBottom - wholeTop + 1, qPrintable(where));
            QVERIFY2(bottom == wholeBottom, qPrintable(where));
            QCOMPARE(columns.pixel(x, bottom), whole.pixel(x, wholeBottom)); // the same colour
            QVERIFY2(top >= std::floor(high[size_t(x)]) - 1 && top <= std::ceil(low[size_t(x)]) + 1, qPrintable(where));
        }
        QVERIFY(filledColumns >= int(995 * scale));

        // A curve with fewer than two points a column is the polygon's to fill.
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setClipRect(QRect(0, 0, 200, 200));
        QVERIFY(!chart_detail::fillBelowDenseCurve(&p, QPolygonF({{0, 10}, {50, 20}, {100, 15}}), 190, colour));
    }

    // A week on a real chart: the fill reaches from below the line down to the x axis.
    void aWeekOfPointsIsFilledBelowTheLine()
    {
        QList<double> values;
        for (int i = 0; i < 10081; ++i)
            values << 50 + 20 * std::sin(i / 700.0) + 8 * std::sin(i * 2.399);
        MetricsChartWidget chart(QStringLiteral("CPU Usage"), series(values), QStringLiteral("%"), QColor(0xFF000080),
                                 100.0);
        lay(chart, 800, 250);
        const QImage image = chart.plot()->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        ChartPlot* plot = chart.plot();
        auto at = [&](QPointF p) { return image.pixelColor((p * dpr).toPoint()); };
        for (double x : {500.0, 2500.0, 5000.0, 9000.0}) {
            // Navy at 20 % over white, half way between the axis and the lowest value nearby.
            const QColor fill = at(pixelOf(plot, x + 0.5, 10));
            QVERIFY2(std::abs(fill.red() - 204) <= 3 && std::abs(fill.blue() - 230) <= 3,
                     qPrintable(QStringLiteral("%1: %2").arg(x).arg(fill.name())));
            QVERIFY(at(pixelOf(plot, x, 97)).red() > 200); // above the line, white
        }
    }

    // A shown chart resized several times in a row (a layout settling) is drawn once, at the last
    // size, and what is painted then is the chart at that size.
    void resizesInARowDrawOnceAtTheLastSize()
    {
        MetricsChartWidget chart(QStringLiteral("CPU Usage"), series({20, 80, 40, 60}), QStringLiteral("%"),
                                 QColor(0xFF000080), 100.0);
        lay(chart, 400, 200);
        ChartPlot* plot = chart.plot();
        QSignalSpy replots(plot, &QCustomPlot::afterReplot);
        chart.resize(480, 200);
        chart.resize(560, 220);
        chart.resize(640, 240);
        test::drainEvents();
        QCOMPARE(replots.count(), 1);
        const QImage image = plot->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), plot->size());
        QCOMPARE(plot->viewport(), plot->rect());
        const QPointF last = pixelOf(plot, 3, 60) + QPointF(-1, 0);
        QVERIFY2(last.x() > 480, qPrintable(QString::number(last.x()))); // laid out at the new width
        const QColor c = image.pixelColor((last * image.devicePixelRatio()).toPoint());
        QVERIFY2(c.blue() > 100 && c.red() < 90 && c.green() < 90, qPrintable(c.name()));
        QCOMPARE(replots.count(), 1); // the grab drew the buffer already made
    }
};

QTEST_MAIN(MetricChartsTest)
#include "metric_charts_test.moc"
