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

} // namespace korvane
