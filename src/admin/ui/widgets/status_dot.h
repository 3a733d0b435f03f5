#pragma once

#include <QColor>
#include <QWidget>

namespace korvane {

// A filled circle, optionally with a 1-pixel black frame.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    StatusDot(int diameter, const QColor& colour, bool framed, QWidget* parent = nullptr);
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    bool m_framed;
};

} // namespace korvane
