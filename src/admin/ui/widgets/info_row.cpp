#include "admin/ui/widgets/info_row.h"

#include "admin/ui/widgets/page_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvane {

InfoRow::InfoRow(const QString& label, const QString& value, const QColor& valueColour, Size size, QWidget* parent)
    : QWidget(parent), m_colour(valueColour)
{
    const bool compact = size == Size::Compact;
    const int px = compact ? 11 : 12;
    setObjectName(QStringLiteral("infoRow:") + label);
    m_label = makeLabel(label, px, 400, QColor(Win98AdminTheme::grey));
    m_value = makeLabel(value, px, 700, valueColour);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, compact ? 4 : 6, 0, compact ? 4 : 6);
    if (compact)
        row->setSpacing(8);
    row->addWidget(m_label);
    row->addStretch(1);
    row->addWidget(m_value);
}

QString InfoRow::label() const
{
    return m_label->text();
}

QString InfoRow::value() const
{
    return m_value->text();
}

void InfoRow::setValue(const QString& value, const QColor& colour)
{
    m_value->setText(value);
    m_colour = colour;
    QPalette pal = m_value->palette();
    pal.setColor(QPalette::WindowText, colour);
    m_value->setPalette(pal);
}

} // namespace korvane
