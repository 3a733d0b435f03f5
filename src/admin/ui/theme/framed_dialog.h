#pragma once

#include <QDialog>
#include <QPoint>
#include <optional>
#include <QPointer>

namespace korvane {

// The console's dialog window: transient for the window of its parent, without a window manager's
// frame, and drawn with one classic 2-pixel raised bevel of its own (white top and left, black
// bottom and right), so it shows the same single frame with or without a window manager and stands
// out from a silver page behind it. Its body (and its own title) lies inside the bevel. Dragging an
// empty part of it moves it. When it closes, its parent's window is activated again and the control
// that had the focus when it opened gets it back: without a window manager nothing else would give
// the input focus back, and the keyboard would reach no window.
class FramedDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int frameWidth = 2;

    explicit FramedDialog(QWidget* parent);

    // The control that had the focus when the dialog was shown, if it still exists.
    QWidget* opener() const { return m_opener; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_owner;
    std::optional<QPoint> m_dragOffset;
};

// Gives the focus back after a dialog closed: activates owner's window and focuses opener when it
// can still take it. Runs from the event loop, after the dialog's window is gone.
void returnFocusAfterDialog(QWidget* owner, QWidget* opener);

} // namespace korvane
