#pragma once

#include <QWidget>

namespace korvane {

// The press behaviour the classic push buttons share. A left-button press shows the pressed
// face and activates on release inside it; moving out, losing focus or being disabled cancels
// the press. Space works as a press held and let go; Enter activates at once.
class Win98PressFace : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool isPressed() const { return m_pressed; }

protected:
    // Whether a press may begin (a button without its action, or busy, may refuse).
    virtual bool canPress() const { return true; }
    // Runs the button's action; it may delete the button.
    virtual void activate() = 0;
    void setPressed(bool pressed);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace korvane
