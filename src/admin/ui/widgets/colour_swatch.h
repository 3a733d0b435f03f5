#pragma once

#include <QColor>
#include <QWidget>

namespace korvane {

// A filled shape in one colour, size pixels across: a square (legend keys) or a dot (event and
// log markers).
class ColourSwatch : public QWidget {
public:
    enum class Shape { Square, Dot };
    ColourSwatch(const QColor& colour, int size, Shape shape, QWidget* parent = nullptr);
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    Shape m_shape;
};

} // namespace korvane
