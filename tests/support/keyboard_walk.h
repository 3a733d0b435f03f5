#pragma once

// Helpers for keyboard tests on real windows: activating a window, walking the Tab chain with
// real key events, and finding the dotted focus rectangle in a control's pixels.

#include "tests/support/wait_factor.h"

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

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
