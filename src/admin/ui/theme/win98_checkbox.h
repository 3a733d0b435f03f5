#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace korvane {

// A check box of the sign-in windows: a 16x16 white box with a 2-pixel sunken bevel and a
// 12-pixel black check mark while ticked, an 8-pixel gap and a wrapping caption. A click on
// the box or the caption (not on the empty width beyond them) calls onChanged with the opposite
// value, and so does Space while it has focus (a dotted rectangle round the caption); the box
// changes only through setValue.
class Win98Checkbox : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxSize = 16;

    Win98Checkbox(const QString& label, bool value, std::function<void(bool)> onChanged,
                  const std::optional<Win98TextStyle>& labelStyle = std::nullopt, QWidget* parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    QString label() const;
    QLabel* labelWidget() const { return m_label; }
    // The box, in widget coordinates.
    QRect boxRect() const;
    // The caption's text as laid out, in widget coordinates.
    QRect captionRect() const;
    // The part of the row that reacts to the pointer: the box and the caption.
    QRect hitRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void toggle();

    QLabel* m_label;
    bool m_value;
    std::function<void(bool)> m_onChanged;
    bool m_pressInside = false;
    bool m_spaceDown = false;
};

} // namespace korvane
