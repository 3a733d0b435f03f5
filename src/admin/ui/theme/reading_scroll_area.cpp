#include "admin/ui/theme/reading_scroll_area.h"

#include "admin/ui/theme/win98_bevel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace korvane {

ReadingScrollArea::ReadingScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(1, 1, 1, 1); // room for the focus mark, kept with or without the focus
}

bool ReadingScrollArea::event(QEvent* event)
{
    const bool handled = QScrollArea::event(event);
    // The area's own paint (its frame) goes through event(), not paintEvent(), which paints the
    // view: the mark is drawn after it, in the band round the view.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter p(this);
        paintFocusRect(p, viewport()->geometry().adjusted(-1, -1, 1, 1));
    }
    return handled;
}

void ReadingScrollArea::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    if (!(event->modifiers() & ~Qt::KeypadModifier)) {
        switch (event->key()) {
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        case Qt::Key_Space:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        default:
            break;
        }
    }
    QScrollArea::keyPressEvent(event);
}

void ReadingScrollArea::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    update();
}

void ReadingScrollArea::focusOutEvent(QFocusEvent* event)
{
    QScrollArea::focusOutEvent(event);
    update();
}

} // namespace korvane
