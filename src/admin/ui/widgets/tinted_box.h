#pragma once

#include <QColor>
#include <QWidget>

namespace korvane {

// A box filled with a (usually translucent) colour, with an optional 1-pixel border.
class TintedBox : public QWidget {
    Q_OBJECT
public:
    explicit TintedBox(const QColor& fill, const QColor& border = QColor(), QWidget* parent = nullptr);
    void setColours(const QColor& fill, const QColor& border = QColor());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
};

} // namespace korvane
