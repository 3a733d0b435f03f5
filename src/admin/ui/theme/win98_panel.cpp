#include "admin/ui/theme/win98_panel.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {
// A child that cannot grow sits at the top left, as in a padded box, instead of centred.
Qt::Alignment contentAlignment(const QWidget* child)
{
    const QSizePolicy policy = child->sizePolicy();
    Qt::Alignment a;
    if (!(policy.horizontalPolicy() & QSizePolicy::GrowFlag) || child->maximumWidth() < QWIDGETSIZE_MAX)
        a |= Qt::AlignLeft;
    if (!(policy.verticalPolicy() & QSizePolicy::GrowFlag) || child->maximumHeight() < QWIDGETSIZE_MAX)
        a |= Qt::AlignTop;
    return a;
}
} // namespace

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
    if (m_child == child)
        return;
    if (m_child)
        delete m_child.data();
    m_child = child;
    if (child)
        m_layout->insertWidget(0, child, 0, contentAlignment(child));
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
