#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace korvane {

// A small rounded label of white (or given) text on a coloured ground, for states in tables.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(const QString& text, const QColor& background, QWidget* parent = nullptr,
               const QColor& foreground = QColor(0xFFFFFFFF), int pixelSize = 10);

    QString text() const { return m_text; }
    QColor background() const { return m_background; }
    QColor foreground() const { return m_foreground; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_background;
    QColor m_foreground;
    int m_pixelSize;
};

} // namespace korvane
