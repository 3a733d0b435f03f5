#include "admin/features/brain_pc/widgets/metric_card.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace metric_card_detail {

// A small square in the card colour with a black frame and the icon in white.
class IconSquare : public QWidget {
public:
    static constexpr int side = 28;
    IconSquare(const QString& icon, const QColor& colour) : m_icon(icon), m_colour(colour) { setFixedSize(side, side); }
    void setColour(const QColor& colour)
    {
        if (colour == m_colour)
            return;
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        drawMaterialIcon(p, QRectF(rect()), m_icon, 18, Qt::white);
    }

private:
    QString m_icon;
    QColor m_colour;
};

} // namespace metric_card_detail

namespace {
void setColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    if (pal.color(QPalette::WindowText) == colour)
        return;
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}
void setTextIfChanged(QLabel* label, const QString& text)
{
    const QString shown = shownText(text);
    if (label->text() != shown)
        label->setText(shown);
}
} // namespace

MetricCard::MetricCard(const QString& title, const QString& icon, const QString& value, const QString& subtitle,
                       const QColor& colour, const QList<MetricDetail>& details, QWidget* parent)
    : Win98Panel(nullptr, {}, parent), m_title(title), m_icon(icon), m_colour(colour)
{
    setObjectName(QStringLiteral("metricCard:") + title);
    QVBoxLayout* column = contentLayout();
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_square = new metric_card_detail::IconSquare(icon, colour);
    header->addWidget(m_square, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(brainLabel(title, 13, 700, QColor(Win98AdminTheme::black)));
    m_subtitle = brainLabel(subtitle, 11, 400, QColor(Win98AdminTheme::grey));
    names->addWidget(m_subtitle);
    header->addLayout(names, 1);
    column->addLayout(header);

    m_value = brainLabel(value, 24, 700, QColor(Win98AdminTheme::black));
    column->addWidget(m_value);

    m_divider = makeDivider(QColor(Win98AdminTheme::grey), 1);
    column->addWidget(m_divider);
    m_detailColumn = new QVBoxLayout;
    m_detailColumn->setSpacing(2);
    column->addLayout(m_detailColumn);
    column->addStretch(1);
    setDetails(details);
}

void MetricCard::setValues(const QString& value, const QString& subtitle, const QColor& colour,
                           const QList<MetricDetail>& details)
{
    setTextIfChanged(m_value, value);
    setTextIfChanged(m_subtitle, subtitle);
    m_colour = colour;
    m_square->setColour(colour);
    setDetails(details);
}

QString MetricCard::value() const
{
    return m_value->text();
}

QString MetricCard::subtitle() const
{
    return m_subtitle->text();
}

void MetricCard::setDetails(const QList<MetricDetail>& details)
{
    if (details.size() != m_detailLabels.size()) {
        while (QLayoutItem* item = m_detailColumn->takeAt(0)) {
            if (QLayout* l = item->layout()) {
                while (QLayoutItem* inner = l->takeAt(0)) {
                    delete inner->widget();
                    delete inner;
                }
            }
            delete item;
        }
        m_detailLabels.clear();
        for (qsizetype i = 0; i < details.size(); ++i) {
            auto* row = new QHBoxLayout;
            QLabel* label = brainLabel(QString(), 12, 400, QColor(Win98AdminTheme::grey));
            QLabel* value = brainLabel(QString(), 12, 700, QColor(Win98AdminTheme::black));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(label);
            row->addStretch(1);
            row->addWidget(value);
            m_detailColumn->addLayout(row);
            m_detailLabels.append(std::pair{label, value});
        }
    }
    m_divider->setVisible(!details.isEmpty());
    for (qsizetype i = 0; i < details.size(); ++i) {
        setTextIfChanged(m_detailLabels[i].first, details[i].label);
        setTextIfChanged(m_detailLabels[i].second, details[i].value);
        setColour(m_detailLabels[i].second, details[i].colour.value_or(QColor(Win98AdminTheme::black)));
    }
    m_details = details;
}

} // namespace korvane
