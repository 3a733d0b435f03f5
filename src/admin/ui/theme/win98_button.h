#pragma once

#include <QString>
#include "admin/ui/theme/win98_press_face.h"

#include <functional>

namespace korvane {

struct Win98ButtonOptions {
    QString icon;          // Material Design icon name drawn before the label; none when empty
    bool isDanger = false; // icon and label red
};

// The push button of the administration pages: silver face, 2-pixel bevel that inverts while
// pressed, optional 14-pixel icon and 12-pixel label. onPressed runs on release inside the
// button; a press released outside (or moved out) is cancelled. It takes keyboard focus (a
// dotted rectangle inside the face), Space presses and releases it and Enter activates it.
// Disabled, it draws its icon and label grey and embossed.
class Win98Button : public Win98PressFace {
    Q_OBJECT
public:
    static constexpr int bevelWidth = 2;
    // Distance of the focus rectangle from the outer edge.
    static constexpr int focusInset = 4;

    Win98Button(const QString& label, std::function<void()> onPressed, const Win98ButtonOptions& options = {},
                QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    bool isDanger() const { return m_isDanger; }
    // An empty action makes the button inert (it still shows the pressed bevel).
    void setOnPressed(std::function<void()> onPressed) { m_onPressed = std::move(onPressed); }
    bool hasOnPressed() const { return bool(m_onPressed); }

    // The height of a button with the theme's label font (icon or not).
    static int standardHeight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void activate() override;
    void paintContent(QPainter& p, const QPoint& offset, const QColor& ink);

    QString m_label;
    QString m_icon;
    bool m_isDanger;
    std::function<void()> m_onPressed;
};

} // namespace korvane
