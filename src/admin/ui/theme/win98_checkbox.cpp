#include "admin/ui/theme/win98_checkbox.h"

#include "admin/ui/theme/cached_size_label.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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
    m_label = new CachedSizeLabel(label, this);
    m_label->setWordWrap(true);
    m_label->setFont(style.font());
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    m_label->setPalette(pal);
    // Clicks on the caption reach the row.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_label, 1);
    setMinimumHeight(boxSize);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // the hand cursor only over the box and caption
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

QRect Win98Checkbox::captionRect() const
{
    const QRect area = m_label->geometry();
    const QString text = m_label->text();
    if (text.isEmpty())
        return QRect(area.topLeft(), QSize(0, area.height()));
    const QRect used = m_label->fontMetrics().boundingRect(QRect(QPoint(0, 0), area.size()),
                                                           int(m_label->alignment()) | Qt::TextWordWrap, text);
    return used.intersected(QRect(QPoint(0, 0), area.size())).translated(area.topLeft());
}

QRect Win98Checkbox::hitRect() const
{
    const QRect caption = captionRect();
    // From the box's left edge to the focus rectangle round the caption.
    return QRect(0, 0, caption.right() + 3, height());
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
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect caption = captionRect();
        paintFocusRect(p, caption.adjusted(-2, -1, 2, 1).intersected(rect()));
    }
}

void Win98Checkbox::mousePressEvent(QMouseEvent* event)
{
    m_pressInside = event->button() == Qt::LeftButton && hitRect().contains(event->position().toPoint());
    if (!m_pressInside)
        event->ignore();
}

void Win98Checkbox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        m_pressInside && event->button() == Qt::LeftButton && hitRect().contains(event->position().toPoint());
    m_pressInside = false;
    if (click)
        toggle();
}

void Win98Checkbox::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = hitRect().contains(event->position().toPoint());
    if (over != (cursor().shape() == Qt::PointingHandCursor))
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Win98Checkbox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (!event->isAutoRepeat())
            m_spaceDown = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void Win98Checkbox::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const bool wasDown = m_spaceDown;
    m_spaceDown = false;
    if (wasDown)
        toggle();
}

void Win98Checkbox::focusOutEvent(QFocusEvent* event)
{
    m_spaceDown = false;
    QWidget::focusOutEvent(event);
}

void Win98Checkbox::toggle()
{
    if (!m_onChanged)
        return;
    auto onChanged = m_onChanged; // the handler may rebuild the form holding this box
    onChanged(!m_value);
}

} // namespace korvane
