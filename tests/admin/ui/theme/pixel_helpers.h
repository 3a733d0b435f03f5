#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QTest>
#include <QWidget>

namespace korvane::test {

// The widget rendered at its current size, at one image pixel per logical pixel.
inline QImage render(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline bool near(QRgb a, QRgb b, int tolerance = 0)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of image inside area satisfy pred.
template <class Pred> int countPixels(const QImage& image, const QRect& area, Pred pred)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += pred(image.pixel(x, y)) ? 1 : 0;
    return n;
}

inline bool isReddish(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110;
}
inline bool isDarkInk(QRgb c)
{
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

} // namespace korvane::test

#define KORVANE_COMPARE_PIXEL(image, x, y, expected)                                                                   \
    do {                                                                                                               \
        const QRgb actual_ = (image).pixel((x), (y));                                                                  \
        if (!korvane::test::near(actual_, (expected)))                                                                 \
            QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, expected %4")                                        \
                                 .arg(x)                                                                               \
                                 .arg(y)                                                                               \
                                 .arg(actual_, 8, 16, QLatin1Char('0'))                                                \
                                 .arg(QRgb(expected), 8, 16, QLatin1Char('0'))));                                      \
    } while (0)
