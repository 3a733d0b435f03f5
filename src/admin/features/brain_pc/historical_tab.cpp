/*
 * Shows the server's metric history for a chosen time window. A silver range bar holds five option
 * buttons, the start and end labels and Refresh; below it is a stack with a loading view, an error
 * message and a scrolling column of charts. build() watches metricsHistoryProvider for m_range and
 * picks which page of the stack is in front. A new result does not go onto the charts at once:
 * m_chartStep, a zero-interval single-shot timer, fills one chart per event-loop turn through
 * _showNextChart, and the history page comes to the front only after the last one. Picking a
 * range, a loading state or an error aborts that staging by setting m_nextChart to -1.
 */
#include "admin/features/brain_pc/historical_tab.h"
#include "admin/ui/theme/theme_colours.h"
#include "admin/ui/theme/framed_dialog.h"
#include "core/foundation/number_format.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/flow_layout.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/metrics_chart_widget.h"
#include "admin/features/brain_pc/widgets/chart_plot.h"
#include "admin/features/brain_pc/widgets/multi_line_chart_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {

// The window ends now and reaches back by length, using one reading of the clock; for Last 1 Hour,
// start is end minus 3600 seconds.
BrainDateTimeRange lastSeconds(std::chrono::seconds length)
{
    const DateTime end = DateTime::now();
    return BrainDateTimeRange(end.addSeconds(-length.count()), end);
}

// A silver strip with a 1-pixel grey line below it.
class RangeBar : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(Win98AdminTheme::silver));
        // Drawn over the silver fill on the bottom row of pixels, y = height() - 1, as the
        // divider.
        p.fillRect(QRect(0, height() - 1, width(), 1), kGrey);
    }
};
} // namespace

const QList<TimeRangeOption>& HistoricalTab::rangeOptions()
{
    using namespace std::chrono;
    // Built once, on the first call. The list order is the button order, and each length feeds
    // lastSeconds, so Last 7 Days is 168 hours.
    static const QList<TimeRangeOption> options{
        {QStringLiteral("Last 1 Hour"), hours(1)},      {QStringLiteral("Last 6 Hours"), hours(6)},
        {QStringLiteral("Last 12 Hours"), hours(12)},   {QStringLiteral("Last 24 Hours"), hours(24)},
        {QStringLiteral("Last 7 Days"), hours(24 * 7)},
    };
    return options;
}

HistoricalTab::HistoricalTab(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent),
      // The start is read first and the end again after it, as two readings of the clock.
      m_range([] {
          // 86400 seconds is 24 hours, the same length as the Last 24 Hours option.
          const DateTime start = DateTime::now().addSeconds(-86400);
          return BrainDateTimeRange(start, DateTime::now());
      }())
{
    setObjectName(QStringLiteral("HistoricalTab"));
    setSilverBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildRangePicker());

    // The loading view is added first, so it is the page in front until build() picks another.
    // body() compares the current page against m_error and m_history to name it.
    m_body = new QStackedWidget;
    m_loading = new LoadingView(QStringLiteral("Loading historical data..."));
    m_body->addWidget(m_loading);
    m_body->addWidget(_buildError());
    m_body->addWidget(_buildHistoryView());
    column->addWidget(m_body, 1);

    // With a zero interval and single shot, each start() fires once on the next turn of the event
    // loop, so other events run between charts.
    m_chartStep = new QTimer(this);
    m_chartStep->setSingleShot(true);
    m_chartStep->setInterval(0);
    connect(m_chartStep, &QTimer::timeout, this, [this] { _showNextChart(); });

    rebuild();
}

QString HistoricalTab::_formatDateTime(const DateTime& time)
{
    return QString::number(time.year()) + u'-' + twoDigits(time.month()) + u'-' + twoDigits(time.day()) + u' ' +
           twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

QWidget* HistoricalTab::_buildRangePicker()
{
    auto* bar = new RangeBar;
    bar->setObjectName(QStringLiteral("rangePicker"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 12, 16, 13);
    column->setSpacing(8);
    column->addWidget(brainLabel(QStringLiteral("Select Time Range"), 12, 700, kBlack));

    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const TimeRangeOption& option : rangeOptions()) {
        // The label is copied into the lambda, and selectRange matches on that text to find the
        // option.
        auto* b = new Win98Button(option.label, [this, label = option.label] { selectRange(label); });
        m_rangeButtons << b;
        flow->addWidget(b);
    }
    column->addWidget(buttons);

    // Stores the value label through the reference, which fills m_start and m_end for build() to
    // set.
    auto timePanel = [](const QString& caption, QLabel*& value) {
        auto* content = new QWidget;
        auto* c = new QVBoxLayout(content);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(2);
        c->addWidget(brainLabel(caption, 10, 400, kGrey));
        value = brainLabel(QString(), 12, 700, kBlack);
        c->addWidget(value);
        return new Win98Panel(content);
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(timePanel(QStringLiteral("Start"), m_start), 1);
    row->addWidget(makeIconLabel(QStringLiteral("arrow_forward"), 18, kGrey));
    row->addWidget(timePanel(QStringLiteral("End"), m_end), 1);
    auto* refreshButton =
        new Win98Button(QStringLiteral("Refresh"), [this] { refresh(); }, {QStringLiteral("refresh")});
    refreshButton->setObjectName(QStringLiteral("refreshHistory"));
    row->addWidget(refreshButton);
    column->addLayout(row);
    return bar;
}

QWidget* HistoricalTab::_buildError()
{
    MessageView::Options options;
    options.icon = QStringLiteral("error");
    options.iconColour = kRed;
    options.title = QStringLiteral("Failed to load historical data");
    options.titleColour = kRed;
    options.buttonLabel = QStringLiteral("Retry");
    options.buttonIcon = QStringLiteral("refresh");
    options.onPressed = [this] { refresh(); };
    m_error = new MessageView(options);
    return m_error;
}

QWidget* HistoricalTab::_buildHistoryView()
{
    QVBoxLayout* body = nullptr;
    QScrollArea* scroll = makeScrollBody(body, 16, 16);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* info = new TintedFrame(kBlue, 0.1, 1);
    info->setObjectName(QStringLiteral("historyInfo"));
    info->contentLayout()->setContentsMargins(12, 8, 12, 8);
    info->contentLayout()->addWidget(makeIconLabel(QStringLiteral("info"), 18, kBlue));
    m_info = brainLabel(QString(), 12, 400, kBlack);
    m_info->setWordWrap(true);
    info->contentLayout()->addWidget(m_info, 1);
    body->addWidget(info);

    // The call order makes m_charts CPU, memory, GPU, temperature, the same order as the series
    // array in _showNextChart. The percentages stop at 100, while temperature has no fixed
    // maximum.
    auto chart = [&](const QString& title, const QString& unit, const QColor& colour, std::optional<double> max) {
        auto* c = new MetricsChartWidget(title, {}, unit, colour, max);
        c->setFixedHeight(250);
        m_charts << c;
        body->addWidget(c);
    };
    chart(QStringLiteral("CPU Usage Over Time"), QStringLiteral("%"), kNavy, 100.0);
    chart(QStringLiteral("Memory Usage Over Time"), QStringLiteral("%"), kBlue, 100.0);
    chart(QStringLiteral("GPU Usage Over Time"), QStringLiteral("%"), kGreen, 100.0);
    chart(QStringLiteral("Temperature Over Time"), QStringLiteral("°C"), kOrange, std::nullopt);
    m_network =
        new MultiLineChartWidget(QStringLiteral("Network Bandwidth Over Time"),
                                 {{QStringLiteral("RX"), {}}, {QStringLiteral("TX"), {}}}, QStringLiteral(" Mbps"));
    m_network->setFixedHeight(250);
    body->addWidget(m_network);

    m_export = new Win98Button(QStringLiteral("Export to CSV"), [this] { _showExportDialog(); },
                               {QStringLiteral("file_download")});
    m_export->setObjectName(QStringLiteral("exportCsv"));
    body->addWidget(m_export, 0, Qt::AlignHCenter);
    body->addStretch(1);
    m_history = scroll;
    return scroll;
}

void HistoricalTab::selectRange(const QString& label)
{
    // A label that matches no option leaves the window and the screen untouched.
    for (const TimeRangeOption& option : rangeOptions()) {
        if (option.label == label) {
            // The window is fixed at click time; later refreshes fetch this same window rather
            // than sliding it forward to the present.
            m_range = lastSeconds(option.length);
            // The window's history goes no further onto the charts: the new one's comes.
            _stopShowingHistory();
            scheduleRebuild();
            return;
        }
    }
}

void HistoricalTab::refresh()
{
    // Invalidates only the provider for the current window; m_range and the start and end labels
    // stay as they are.
    invalidate(metricsHistoryProvider(m_range));
}

void HistoricalTab::build()
{
    m_start->setText(_formatDateTime(m_range.start()));
    m_end->setText(_formatDateTime(m_range.end()));

    const auto history = watch(metricsHistoryProvider(m_range));
    if (history.hasError()) {
        _stopShowingHistory();
        // Keeping the error in m_shown makes the next value count as new through hasError, so it
        // is always staged.
        m_shown = history;
        m_error->setDetail(history.errorText());
        m_body->setCurrentWidget(m_error);
    } else if (const MetricsHistory* h = history.valueOrNull()) {
        // Results are compared by address. A rebuild that hands back the same result object leaves
        // the charts alone; a different object, or recovery from an error, restarts staging at
        // chart 0.
        if (h != m_shown.valueOrNull() || m_shown.hasError()) {
            m_shown = history;
            _showHistory();
        } else if (!_isShowingHistory()) {
            m_body->setCurrentWidget(m_history);
        }
    } else {
        // While loading, any staging in progress is dropped, so the timer does not keep filling
        // charts from the previous m_shown.
        _stopShowingHistory();
        m_body->setCurrentWidget(m_loading);
    }
}

void HistoricalTab::_showHistory()
{
    // What is on screen stays meanwhile: the loading view, the error, or the charts of the same
    // window refreshed.
    m_nextChart = 0;
    // Marks staging as under way; the first chart is filled when the timer fires, not here.
    m_chartStep->start();
}

void HistoricalTab::_stopShowingHistory()
{
    m_nextChart = -1;
    m_chartStep->stop();
}

void HistoricalTab::_showNextChart()
{
    // A fire after _stopShowingHistory, or with no value in m_shown, does nothing.
    if (!_isShowingHistory() || !m_shown.hasValue())
        return;
    const MetricsHistory& history = m_shown.value();
    // Post-increment: fires 0 to 3 fill the four metric charts and restart the timer, and fire 4
    // fills the network chart and finishes, five turns in all.
    const int chart = m_nextChart++;
    if (chart < m_charts.size()) {
        MetricsChartWidget* c = m_charts[chart];
        const QList<MetricsDataPoint>* series[] = {&history.cpuUsage(), &history.memoryUsage(), &history.gpuUsage(),
                                                   &history.temperatures()};
        c->setData(*series[chart]);
        // Drawn now even while the loading view is in front, so showing it costs no drawing.
        if (!c->showsEmptyState())
            c->plot()->drawNow();
        m_chartStep->start();
        return;
    }
    m_network->setSeries({{QStringLiteral("RX"), history.networkRx()}, {QStringLiteral("TX"), history.networkTx()}});
    if (!m_network->showsEmptyState())
        m_network->plot()->drawNow();
    // The count comes from the CPU series alone, and the times come from m_range, not from the
    // data points.
    m_info->setText(QStringLiteral("Showing ") + QString::number(history.cpuUsage().size()) +
                    QStringLiteral(" data points from ") + _formatDateTime(m_range.start()) + QStringLiteral(" to ") +
                    _formatDateTime(m_range.end()));
    // Sets m_nextChart back to -1, so a later build() with the same result only brings the page
    // forward.
    _stopShowingHistory();
    m_body->setCurrentWidget(m_history);
}

QDialog* HistoricalTab::_showExportDialog()
{
    // Parented to the top-level window and deleted once closed, so the returned pointer is valid
    // only until the dialog closes. open() shows it modally and returns at once.
    auto* dialog = new FramedDialog(window());
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setWindowTitle(QStringLiteral("Export Data"));
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    setSilverBackground(dialog);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    QLabel* title = brainLabel(QStringLiteral("Export Data"), 16, 700, kBlack);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);
    QLabel* text =
        brainLabel(QStringLiteral("CSV export functionality will be implemented in a future update."), 13, 400, kBlack);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* ok = new Win98Button(QStringLiteral("OK"), [dialog] { dialog->accept(); });
    ok->setObjectName(QStringLiteral("okButton"));
    column->addWidget(ok, 0, Qt::AlignRight);
    dialog->setMinimumWidth(360);
    dialog->open();
    return dialog;
}

HistoricalTab::Body HistoricalTab::body() const
{
    // Any page other than the error or the history, including the initial loading view, counts as
    // loading.
    QWidget* current = m_body->currentWidget();
    if (current == m_error)
        return Body::error;
    if (current == m_history)
        return Body::history;
    return Body::loading;
}

QString HistoricalTab::errorText() const
{
    return m_error->detail();
}

QString HistoricalTab::startText() const
{
    return m_start->text();
}

QString HistoricalTab::endText() const
{
    return m_end->text();
}

QString HistoricalTab::infoText() const
{
    return m_info->text();
}

} // namespace korvane
