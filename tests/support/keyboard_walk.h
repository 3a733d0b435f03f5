#pragma once

// Helpers for keyboard tests on real windows: activating a window, walking the Tab chain with
// real key events, finding every control the pointer can work (to hold it to the walk) and
// finding the dotted focus rectangle in a control's pixels.

#include "tests/support/wait_factor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <functional>

namespace korvane::test {

// Shows window, makes it the active window and waits for that.
inline bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, korvane::test::waitMs(5000));
}

// Presses Tab (or Shift+Tab) on the widget that has the focus and returns the next one.
inline QWidget* tabFrom(bool backwards = false)
{
    QWidget* from = QApplication::focusWidget();
    QTest::keyClick(from ? from : QApplication::activeWindow(), Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

// ---- controls found by what they do

// Whether widget takes a left-button press or release. The probe is delivered to the widget
// alone (no propagation to its parents) at a point outside it, so that no control acts on it:
// every control here only clicks on a release inside itself. QWidget's own handlers ignore mouse
// events, so a widget that accepts one has a class (or an event filter) that handles the mouse.
inline bool takesMouseButtons(QWidget* widget)
{
    const bool keepsPropagation = !widget->testAttribute(Qt::WA_NoMousePropagation);
    widget->setAttribute(Qt::WA_NoMousePropagation, true);
    const QPointF outside(-8, -8);
    const QPointF global = widget->mapToGlobal(outside);
    bool accepted = false;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent probe(type, outside, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        probe.setAccepted(true);
        QApplication::sendEvent(widget, &probe);
        accepted = accepted || probe.isAccepted();
    }
    if (keepsPropagation)
        widget->setAttribute(Qt::WA_NoMousePropagation, false);
    return accepted;
}

// Why widget counts as a control the pointer works, or an empty text when it does not:
// - it shows the pointing hand (how this console marks what a click acts on);
// - it is one of the toolkit's pointer controls: a button, a slider or scroll bar, a combo box,
//   a spin box, a tab bar, an editable or selectable text field, an item view whose items can be
//   selected or edited, a label with links;
// - it takes mouse buttons (takesMouseButtons), except a label whose text can only be selected
//   (reading, not a control) and an item view that neither selects nor edits (a list to read).
inline QString pointerControlReason(QWidget* w)
{
    if (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor)
        return QStringLiteral("pointing cursor");
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        const bool links = rich && label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive);
        return links && (label->textInteractionFlags() & Qt::LinksAccessibleByMouse) ? QStringLiteral("link")
                                                                                     : QString();
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        const bool acts = view->selectionMode() != QAbstractItemView::NoSelection ||
                          view->editTriggers() != QAbstractItemView::NoEditTriggers;
        return acts ? QStringLiteral("item view") : QString();
    }
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QLineEdit*>(w))
        return QStringLiteral("toolkit control");
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->textInteractionFlags() != Qt::NoTextInteraction ? QStringLiteral("text field") : QString();
    if (auto* rich = qobject_cast<QTextEdit*>(w))
        return rich->textInteractionFlags() != Qt::NoTextInteraction ? QStringLiteral("text field") : QString();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && area->viewport() && w != area->viewport())
        return {}; // a scroll area reacts through its viewport and scroll bars, checked on their own
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport() == w)
            return qobject_cast<QAbstractItemView*>(area) || qobject_cast<QPlainTextEdit*>(area) ||
                           qobject_cast<QTextEdit*>(area)
                       ? QString() // judged as its view, above
                       : (takesMouseButtons(w) ? QStringLiteral("takes mouse buttons") : QString());
    return takesMouseButtons(w) ? QStringLiteral("takes mouse buttons") : QString();
}

// The widget the keyboard works w through: the scroll area of its scroll bars or viewport (and
// of a header), the text field, combo box or spin box it is part of, then the focus proxy.
inline QWidget* keyboardOwner(QWidget* w)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (QWidget* p = w->parentWidget(); p && !moved; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
                if (w == area->viewport() || !area->viewport()->isAncestorOf(w)) {
                    w = area;
                    moved = true;
                }
                break; // inside the viewport: content of its own
            }
            if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
                (qobject_cast<QLineEdit*>(p) && w->inherits("QLineEditIconButton"))) {
                w = p;
                moved = true;
            }
        }
    }
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// Whether the Tab walk's stops give the keyboard a way to work w: its keyboard owner is a stop,
// or, for a scroll area, a stop inside its content (Tab scrolls the focused control into view).
inline bool keyboardReaches(QWidget* w, const QList<QWidget*>& stops)
{
    QWidget* owner = keyboardOwner(w);
    if (stops.contains(owner))
        return true;
    if (auto* area = qobject_cast<QScrollArea*>(owner); area && area->widget())
        for (QWidget* stop : stops)
            if (area->widget()->isAncestorOf(stop))
                return true;
    return false;
}

inline QString describeWidget(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString text = w->property("label").toString();
    if (text.isEmpty())
        text = w->property("text").toString();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// Every visible, enabled control below root that the pointer works but the walk's stops give
// the keyboard no way to. exempt names controls whose keyboard form is not a Tab stop by design
// (a title bar's buttons: Escape closes the window).
inline QStringList unreachableControls(QWidget* root, const QList<QWidget*>& stops,
                                       const std::function<bool(const QWidget*)>& exempt = {})
{
    QStringList missed;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || (exempt && exempt(w)))
            continue;
        const QString why = pointerControlReason(w);
        if (!why.isEmpty() && !keyboardReaches(w, stops))
            missed << describeWidget(w) + QStringLiteral(" (") + why + QStringLiteral(", keyboard through ") +
                          describeWidget(keyboardOwner(w)) + QStringLiteral(")");
    }
    return missed;
}

// The Tab stops met from the focused widget until Tab comes back to it (that widget first).
inline QList<QWidget*> tabCycle()
{
    QList<QWidget*> stops;
    for (QWidget* w = QApplication::focusWidget(); w && !stops.contains(w) && stops.size() < 400; w = tabFrom())
        stops << w;
    return stops;
}

inline QImage pixels(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a dotted focus rectangle drawn by the control looks like in its pixels: comparing the
// control drawn with and without focus, every changed pixel lies on the border of one rectangle,
// changed pixels along its top edge never touch (dots, not a line) and they have one colour.
struct FocusMark {
    bool found = false;
    QRect rect;     // the rectangle the dots run along
    QRgb colour{};  // the dots' colour
    QString reason; // why it is not a dotted rectangle
};

inline FocusMark findFocusMark(const QImage& unfocused, const QImage& focused)
{
    FocusMark mark;
    if (unfocused.size() != focused.size()) {
        mark.reason = QStringLiteral("the control changed size with the focus");
        return mark;
    }
    QRect box;
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
                ++changed;
            }
    if (changed < 8) {
        mark.reason = QStringLiteral("focus changes %1 pixels").arg(changed);
        return mark;
    }
    mark.rect = box;
    mark.colour = focused.pixel(box.topLeft());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool onBorder = x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
            const bool differs = focused.pixel(x, y) != unfocused.pixel(x, y);
            if (differs && !onBorder) {
                mark.reason = QStringLiteral("pixel (%1,%2) inside the rectangle changed").arg(x).arg(y);
                return mark;
            }
            if (differs && focused.pixel(x, y) != mark.colour) {
                mark.reason = QStringLiteral("dots of more than one colour");
                return mark;
            }
        }
    for (int x = box.left(); x < box.right(); ++x)
        if (focused.pixel(x, box.top()) != unfocused.pixel(x, box.top()) &&
            focused.pixel(x + 1, box.top()) != unfocused.pixel(x + 1, box.top())) {
            mark.reason = QStringLiteral("a solid line at x=%1, not dots").arg(x);
            return mark;
        }
    mark.found = true;
    return mark;
}

} // namespace korvane::test
