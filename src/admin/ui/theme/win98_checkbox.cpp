#include "admin/ui/theme/win98_checkbox.h"

#include "admin/ui/theme/win98_bevel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {

Win98Checkbox::Win98Checkbox(const QString& label, bool value, std::function<void(bool)> onChanged,
                             const std::optional<Win98TextStyle>& labelStyle, QWidget* parent)
    : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged))
{
    const Win98TextStyle style = labelStyle.value_or(Win98TextStyle{14, 400, QColor(Win98AdminTheme::black)});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(boxSize + 8, 0, 0, 0);
    row->setSpacing(0);
    m_label = new QLabel(label, this);
    m_label->setWordWrap(true);
    m_label->setFont(style.font());
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    m_label->setPalette(pal);
    // Clicks on the caption reach the row.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_label, 1);
    setMinimumHeight(boxSize);
    setCursor(Qt::PointingHandCursor);
}

void Win98Checkbox::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

QString Win98Checkbox::label() const
{
    return m_label->text();
}

QRect Win98Checkbox::boxRect() const
{
    // The box sits beside the first line of the caption.
    const int lineH = m_label->fontMetrics().height();
    const int top = qMax(0, (qMin(height(), lineH) - boxSize) / 2);
    return QRect(0, top, boxSize, boxSize);
}

void Win98Checkbox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect box = boxRect();
    p.fillRect(box, QColor(Win98AdminTheme::white));
    paintBevel(p, box, 2, QColor(Win98AdminTheme::authDarkEdge), QColor(Win98AdminTheme::white));
    if (m_value) {
        // A 12-pixel check mark in the middle of the box.
        const QRectF mark(box.left() + 2, box.top() + 2, 12, 12);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(Win98AdminTheme::black), 2);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawPolyline(
            QPolygonF({QPointF(mark.left() + 2, mark.top() + 6.5), QPointF(mark.left() + 5, mark.top() + 9.5),
                       QPointF(mark.right() - 2, mark.top() + 2.5)}));
    }
}

void Win98Checkbox::mousePressEvent(QMouseEvent* event)
{
    m_pressInside = event->button() == Qt::LeftButton;
}

void Win98Checkbox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        m_pressInside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressInside = false;
    if (click && m_onChanged) {
        auto onChanged = m_onChanged;
        onChanged(!m_value);
    }
}

} // namespace korvane
