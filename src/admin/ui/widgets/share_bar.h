#pragma once

#include <QColor>
#include <QWidget>

namespace korvane {

// A white track with a bar in colour from the left covering fraction (0..1) of the width.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(double fraction, const QColor& colour, int height, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    QColor m_colour;
};

} // namespace korvane
