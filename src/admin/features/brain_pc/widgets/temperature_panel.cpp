#include "admin/features/brain_pc/widgets/temperature_panel.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/features/brain_pc/widgets/metric_colors.h"
#include "admin/ui/widgets/flow_layout.h"
#include "core/foundation/number_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace temperature_detail {

TemperatureBadge::TemperatureBadge(double celsius, QWidget* parent) : QWidget(parent), m_celsius(celsius)
{
    setFixedSize(80, 20);
}

void TemperatureBadge::setTemperature(double celsius)
{
    if (celsius == m_celsius)
        return;
    m_celsius = celsius;
    update();
}

QString TemperatureBadge::text() const
{
    return formatFixed(m_celsius, 1) + QStringLiteral("°C");
}

QColor TemperatureBadge::colour() const
{
    return temperatureColor(m_celsius);
}

void TemperatureBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor c = colour();
    p.fillRect(rect(), withOpacity(c, 0.2));
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.setFont(Win98AdminTheme::font(11, 700));
    p.drawText(rect(), Qt::AlignCenter, text());
}

CoreChip::CoreChip(const QString& label, double celsius, QWidget* parent)
    : QWidget(parent), m_label(label), m_celsius(celsius)
{
    setFont(Win98AdminTheme::font(11, 700));
}

void CoreChip::setTemperature(double celsius)
{
    if (celsius == m_celsius)
        return;
    const bool wider = text().size() != (m_label + QStringLiteral(": ") + formatFixed(celsius, 0) + u'°').size();
    m_celsius = celsius;
    if (wider)
        updateGeometry();
    update();
}

QString CoreChip::text() const
{
    return m_label + QStringLiteral(": ") + formatFixed(m_celsius, 0) + u'°';
}

QColor CoreChip::colour() const
{
    return temperatureColor(m_celsius);
}

QSize CoreChip::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 16, fm.height() + 6};
}

void CoreChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor c = colour();
    p.fillRect(rect(), withOpacity(c, 0.1));
    p.setPen(QPen(c, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace temperature_detail

using temperature_detail::CoreChip;
using temperature_detail::TemperatureBadge;

TemperaturePanel::TemperaturePanel(const TemperatureMetrics& temperatures, QWidget* parent)
    : Win98GroupBox(QStringLiteral("System Temperatures"), nullptr, parent), m_temperatures(temperatures)
{
    setObjectName(QStringLiteral("temperaturePanel"));
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    setChild(body);
    rebuildRows();
}

QWidget* TemperaturePanel::_buildTemperatureRow(const QString& label, double celsius, const QString& icon)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("temperatureRow:") + label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(makeIconLabel(icon, 16, QColor(Win98AdminTheme::grey)));
    line->addWidget(brainLabel(label, 12, 400, QColor(Win98AdminTheme::black)), 1);
    auto* badge = new TemperatureBadge(celsius);
    line->addWidget(badge);
    m_badges.append(std::pair{label, badge});
    return row;
}

QWidget* TemperaturePanel::_buildCoreTemp(const QString& label, double celsius)
{
    auto* chip = new CoreChip(label, celsius);
    m_chips.append(chip);
    return chip;
}

bool TemperaturePanel::sameShape(const TemperatureMetrics& next) const
{
    return next.cpuCoreTemps().size() == m_chips.size() &&
           next.motherboardTemp().has_value() == m_temperatures.motherboardTemp().has_value() &&
           next.diskTemps().keys() == m_temperatures.diskTemps().keys();
}

void TemperaturePanel::setTemperatures(const TemperatureMetrics& temperatures)
{
    const bool rebuild = !sameShape(temperatures);
    m_temperatures = temperatures;
    if (rebuild) {
        rebuildRows();
        return;
    }
    const auto& t = m_temperatures;
    qsizetype b = 0;
    m_badges[b++].second->setTemperature(t.cpuTemp());
    m_badges[b++].second->setTemperature(t.gpuTemp());
    if (t.motherboardTemp())
        m_badges[b++].second->setTemperature(*t.motherboardTemp());
    for (const auto& [name, celsius] : t.diskTemps())
        m_badges[b++].second->setTemperature(celsius);
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setTemperature(t.cpuCoreTemps()[i]);
}

void TemperaturePanel::rebuildRows()
{
    clearLayout(m_column);
    m_badges.clear();
    m_chips.clear();
    m_storageHeading = nullptr;

    const auto& t = m_temperatures;
    m_column->addWidget(_buildTemperatureRow(QStringLiteral("CPU Package"), t.cpuTemp(), QStringLiteral("memory")));
    if (!t.cpuCoreTemps().isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 8, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        for (qsizetype i = 0; i < t.cpuCoreTemps().size(); ++i)
            flow->addWidget(_buildCoreTemp(QStringLiteral("Core ") + QString::number(i), t.cpuCoreTemps()[i]));
        m_column->addWidget(chips);
    }
    m_column->addWidget(_buildTemperatureRow(QStringLiteral("GPU"), t.gpuTemp(), QStringLiteral("videogame_asset")));
    if (t.motherboardTemp())
        m_column->addWidget(_buildTemperatureRow(QStringLiteral("Motherboard"), *t.motherboardTemp(),
                                                 QStringLiteral("developer_board")));
    if (!t.diskTemps().isEmpty()) {
        QLabel* heading = brainLabel(QStringLiteral("Storage Devices"), 12, 700, QColor(Win98AdminTheme::black));
        m_storageHeading = heading;
        m_column->addWidget(heading);
        for (const auto& [name, celsius] : t.diskTemps())
            m_column->addWidget(_buildTemperatureRow(name, celsius, QStringLiteral("storage")));
    }
}

QStringList TemperaturePanel::rowLabels() const
{
    QStringList out;
    for (const auto& b : m_badges)
        out << b.first;
    return out;
}

TemperatureBadge* TemperaturePanel::badge(const QString& rowLabel) const
{
    for (const auto& b : m_badges)
        if (b.first == rowLabel)
            return b.second;
    return nullptr;
}

bool TemperaturePanel::showsStorageHeading() const
{
    return m_storageHeading != nullptr;
}

} // namespace korvane
