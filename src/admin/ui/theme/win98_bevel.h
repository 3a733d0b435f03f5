#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace korvane {

// Paints a bevel of width pixels inside rect: topLeft along the top and left edges, bottomRight
// along the bottom and right edges (a raised bevel has the light colour top-left).
inline void paintBevel(QPainter& painter, const QRect& rect, int width, const QColor& topLeft,
                       const QColor& bottomRight)
{
    const QRect r = rect;
    for (int i = 0; i < width; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        if (e.width() <= 0 || e.height() <= 0)
            break;
        painter.fillRect(QRect(e.left(), e.top(), e.width() - 1, 1), topLeft);
        painter.fillRect(QRect(e.left(), e.top(), 1, e.height() - 1), topLeft);
        painter.fillRect(QRect(e.left(), e.bottom(), e.width(), 1), bottomRight);
        painter.fillRect(QRect(e.right(), e.top(), 1, e.height()), bottomRight);
    }
}

// The classic keyboard-focus mark: a 1-pixel rectangle of alternating dots along the inside of
// rect, starting with a dot at its top-left corner.
inline void paintFocusRect(QPainter& painter, const QRect& rect, const QColor& color = QColor(0xFF000000))
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    auto dot = [&](int x, int y) {
        if (((x - rect.left()) + (y - rect.top())) % 2 == 0)
            painter.fillRect(QRect(x, y, 1, 1), color);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        dot(rect.right(), y);
    }
}

} // namespace korvane
