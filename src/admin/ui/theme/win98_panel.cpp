#include "admin/ui/theme/win98_panel.h"

#include "admin/ui/theme/child_slot.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

Win98Panel::Win98Panel(QWidget* child, const Win98PanelOptions& options, QWidget* parent)
    : QWidget(parent), m_sunken(options.sunken), m_color(options.color.value_or(QColor(Win98AdminTheme::white))),
      m_padding(options.padding.value_or(QMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding))),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    setPadding(m_padding);
    setChild(child);
}

void Win98Panel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Win98Panel::setPadding(const QMargins& padding)
{
    m_padding = padding;
    m_layout->setContentsMargins(padding + QMargins(bevelWidth, bevelWidth, bevelWidth, bevelWidth));
}

void Win98Panel::setChild(QWidget* child)
{
    replaceChild(m_child, child, m_layout, 0, child ? contentAlignment(child) : Qt::Alignment());
}

void Win98Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    const QColor white(Win98AdminTheme::white);
    const QColor grey(Win98AdminTheme::grey);
    if (m_sunken)
        paintBevel(p, rect(), bevelWidth, grey, white);
    else
        paintBevel(p, rect(), bevelWidth, white, grey);
}

} // namespace korvane
