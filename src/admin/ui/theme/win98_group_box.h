#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace korvane {

// A titled frame: a 1-pixel grey line 8 pixels below the top (inside a 4-pixel margin), with
// the caption drawn over the top line on silver, and child inside (8 pixels left, right and
// below, 16 above).
class Win98GroupBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 4;
    static constexpr int frameTop = 8;

    // Takes ownership of child (may be null: add content through contentLayout()).
    Win98GroupBox(const QString& title, QWidget* child, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QWidget* child() const { return m_child; }
    void setChild(QWidget* child);
    QVBoxLayout* contentLayout() const { return m_layout; }

    // The frame rectangle (its lines are drawn on this rectangle's edges) and the caption area.
    QRect frameRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_child;
};

} // namespace korvane
