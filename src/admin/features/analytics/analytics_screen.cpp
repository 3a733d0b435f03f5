#include "admin/features/analytics/analytics_screen.h"
#include "admin/ui/theme/reading_scroll_area.h"
#include "admin/ui/theme/material_colours.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/colour_swatch.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/ui/widgets/pill_label.h"
#include "admin/ui/widgets/share_bar.h"
#include "admin/features/analytics/simple_chart.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <random>

namespace korvane {

using namespace material_colours;

namespace {

constexpr QRgb materialGrey700 = 0xFF616161;

QWidget* row(std::initializer_list<std::pair<QWidget*, int>> parts, int spacing = 8)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (const auto& [widget, stretch] : parts)
        l->addWidget(widget, stretch);
    return w;
}

QWidget* column(const QList<QWidget*>& parts, int spacing = 8)
{
    auto* w = new QWidget;
    auto* l = makeColumn(w, spacing);
    for (QWidget* p : parts)
        l->addWidget(p);
    return w;
}

// The event type as a tag: coloured text on the same colour at 20 %.
QWidget* eventTag(const QString& type, const QColor& colour)
{
    PillLabelStyle style;
    style.foreground = colour;
    style.background = withOpacity(colour, 0.2);
    style.radius = 0;
    auto* tag = new PillLabel(type, style);
    tag->setObjectName(QStringLiteral("eventTag"));
    return tag;
}

} // namespace

AnalyticsScreen::AnalyticsScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setSilverBackground(this);
    auto* outer = makeColumn(this);
    auto* header = new Win98PageHeader(QStringLiteral("bar_chart"), QStringLiteral("Analytics Dashboard"));
    header->addTrailing(new Win98Button(QStringLiteral("Last 7 Days"), {}, {QStringLiteral("calendar_today")}));
    header->addTrailing(new Win98Button(QStringLiteral("Export"), {}, {QStringLiteral("download")}));
    outer->addWidget(header);
    outer->addWidget(makeScrollBody(m_body), 1);
    rebuild();
}

QList<int> AnalyticsScreen::chartValues()
{
    std::mt19937 generator(42);
    QList<int> values;
    for (int i = 0; i < 7; ++i)
        values << 50 + int(generator() % 50);
    return values;
}

void AnalyticsScreen::build()
{
    clearLayout(m_body);

    m_body->addWidget(row({{_buildMetricCard("Daily Active Users", "2,847", "+12.3%", true), 1},
                           {_buildMetricCard("Sessions Today", "8,432", "+5.7%", true), 1},
                           {_buildMetricCard("Avg Session", "12m 34s", "-2.1%", false), 1},
                           {_buildMetricCard("Workouts Logged", "1,234", "+18.9%", true), 1}},
                          16));

    auto* usage = column({_buildUsageBar("Workouts", QColor(Win98AdminTheme::success), 0.85),
                          _buildUsageBar("Nutrition", QColor(Win98AdminTheme::info), 0.62),
                          _buildUsageBar("Photos", QColor(Win98AdminTheme::warning), 0.48),
                          _buildUsageBar("AI Coach", QColor(materialPurple), 0.31),
                          _buildUsageBar("Social", QColor(materialOrange), 0.15)});
    auto* charts = new QWidget;
    auto* cl = new QHBoxLayout(charts);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(16);
    cl->addWidget(new Win98GroupBox(QStringLiteral("User Activity (Last 7 Days)"), _buildSimpleChart()), 2,
                  Qt::AlignTop);
    cl->addWidget(new Win98GroupBox(QStringLiteral("Feature Usage"), usage), 1, Qt::AlignTop);
    m_body->addWidget(charts);

    auto* countries = column(
        {_buildCountryRow("Poland", 2847, QStringLiteral("🇵🇱")), _buildCountryRow("USA", 1892, QStringLiteral("🇺🇸")),
         _buildCountryRow("UK", 1234, QStringLiteral("🇬🇧")), _buildCountryRow("Germany", 891, QStringLiteral("🇩🇪")),
         _buildCountryRow("France", 567, QStringLiteral("🇫🇷"))});
    auto* platforms = column({_buildPlatformRow("Android", 4521, QColor(materialGreen)),
                              _buildPlatformRow("iOS", 2891, QColor(materialGrey)),
                              _buildPlatformRow("Windows", 789, QColor(materialBlue)),
                              _buildPlatformRow("macOS", 231, QColor(materialGrey700))});
    auto* ai = column({_buildAIRow("Nano-Gaze calls", "12,456"), _buildAIRow("AI Coach queries", "8,234"),
                       _buildAIRow("Form checks", "3,891"), _buildAIRow("Food recognition", "2,156"), makeDivider(),
                       _buildAIRow("Est. AI cost today", "$45.67")});
    auto* lists = new QWidget;
    auto* ll = new QHBoxLayout(lists);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(16);
    ll->addWidget(new Win98GroupBox(QStringLiteral("Top Countries"), countries), 1, Qt::AlignTop);
    ll->addWidget(new Win98GroupBox(QStringLiteral("Platform Distribution"), platforms), 1, Qt::AlignTop);
    ll->addWidget(new Win98GroupBox(QStringLiteral("AI Usage"), ai), 1, Qt::AlignTop);
    m_body->addWidget(lists);

    auto* events = column(
        {_buildEventRow("12:45:23", "user_signup", "New user: jan.kowalski@example.com",
                        QColor(Win98AdminTheme::success)),
         _buildEventRow("12:44:58", "workout_complete", "User #4521 finished Push Day", QColor(Win98AdminTheme::info)),
         _buildEventRow("12:44:32", "photo_upload", "User #2891 uploaded progress photo",
                        QColor(Win98AdminTheme::warning)),
         _buildEventRow("12:44:01", "subscription", "User #1234 upgraded to Pro", QColor(materialPurple)),
         _buildEventRow("12:43:45", "ai_query", "Nano-Gaze analysis completed", QColor(materialOrange)),
         _buildEventRow("12:43:12", "error", "Payment failed for user #891", QColor(Win98AdminTheme::errorRed))},
        6);
    // Rows to read only: the list is a Tab stop of its own, so the keyboard scrolls it.
    auto* eventScroll = new ReadingScrollArea;
    eventScroll->setWidgetResizable(true);
    eventScroll->setFrameShape(QFrame::NoFrame);
    eventScroll->setWidget(events);
    events->setAutoFillBackground(false);
    eventScroll->viewport()->setAutoFillBackground(false);
    eventScroll->setFixedHeight(150);
    m_body->addWidget(new Win98GroupBox(QStringLiteral("Real-time Events"), new Win98Panel(eventScroll)));
    m_body->addStretch(1);
}

QWidget* AnalyticsScreen::_buildMetricCard(const QString& title, const QString& value, const QString& change,
                                           bool isPositive)
{
    const QColor colour(isPositive ? Win98AdminTheme::success : Win98AdminTheme::errorRed);
    auto* changeLabel = makeLabel(change, 12, 700, colour);
    changeLabel->setObjectName(QStringLiteral("metricChange"));
    auto* arrow =
        makeIconLabel(isPositive ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), 14, colour);
    arrow->setObjectName(isPositive ? QStringLiteral("arrowUp") : QStringLiteral("arrowDown"));
    auto* changeRow = row({{arrow, 0}, {changeLabel, 1}}, 4);
    auto* valueLabel = makeLabel(value, 22, 700);
    valueLabel->setObjectName(QStringLiteral("metricValue"));
    auto* content = column({makeLabel(title, 11, 400, QColor(Win98AdminTheme::grey)), valueLabel, changeRow}, 4);
    content->setObjectName(QStringLiteral("metricCard:") + title);
    return new Win98Panel(content, {false, QColor(Win98AdminTheme::silver), QMargins(12, 12, 12, 12)});
}

QWidget* AnalyticsScreen::_buildSimpleChart()
{
    return new SimpleChart(_SimpleChartPainter(chartValues()));
}

QWidget* AnalyticsScreen::_buildUsageBar(const QString& label, const QColor& colour, double fraction)
{
    auto* name = makeLabel(label, 12);
    name->setFixedWidth(80);
    auto* percent = makeLabel(QString::number(int(std::floor(fraction * 100))) + QStringLiteral("%"), 12, 700);
    percent->setObjectName(QStringLiteral("usagePercent"));
    percent->setFixedWidth(40);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return row({{name, 0},
                {new Win98Panel(new ShareBar(fraction, colour, 16), {true, std::nullopt, QMargins()}), 1},
                {percent, 0}});
}

QWidget* AnalyticsScreen::_buildCountryRow(const QString& name, int users, const QString& flag)
{
    auto* flagLabel = plainLabel(flag);
    QFont flagFont = Win98AdminTheme::font(20);
    flagFont.setFamilies({QStringLiteral("Noto Color Emoji"), Win98AdminTheme::fontFamily});
    flagLabel->setFont(flagFont);
    auto* count = makeLabel(QString::number(users), 12, 700);
    count->setObjectName(QStringLiteral("countryCount"));
    return row({{flagLabel, 0}, {makeLabel(name, 12), 1}, {count, 0}});
}

QWidget* AnalyticsScreen::_buildPlatformRow(const QString& name, int users, const QColor& colour)
{
    auto* count = makeLabel(QString::number(users), 12, 700);
    count->setObjectName(QStringLiteral("platformCount"));
    return row({{new ColourSwatch(colour, 12, ColourSwatch::Shape::Square), 0}, {makeLabel(name, 12), 1}, {count, 0}});
}

QWidget* AnalyticsScreen::_buildAIRow(const QString& label, const QString& value)
{
    auto* v = makeLabel(value, 12, 700);
    v->setObjectName(QStringLiteral("aiValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return row({{makeLabel(label, 12), 1}, {v, 0}});
}

QWidget* AnalyticsScreen::_buildEventRow(const QString& time, const QString& type, const QString& text,
                                         const QColor& colour)
{
    auto* timeLabel = plainLabel(time);
    timeLabel->setFont(monoFont(11));
    QPalette pal = timeLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(Win98AdminTheme::grey));
    timeLabel->setPalette(pal);
    return row({{timeLabel, 0},
                {new ColourSwatch(colour, 8, ColourSwatch::Shape::Dot), 0},
                {eventTag(type, colour), 0},
                {makeLabel(text, 12), 1}});
}

} // namespace korvane
