#pragma once

#include <QString>
#include "admin/ui/theme/win98_press_face.h"

#include <functional>
#include <optional>

namespace korvane {

class ProgressSpinner;

struct Win98AuthButtonOptions {
    bool isLoading = false;
    std::optional<int> width; // none: as wide as its place allows
    int height = 40;
};

// The push button of the sign-in windows: a fixed-size warm face (0xFFD4D0C8) with a 2-pixel
// bevel, a 14-pixel caption, grey when disabled, and a 16-pixel spinner while loading. It is
// enabled only with an action and while not loading; a disabled one ignores the pointer and the
// keyboard. Enabled, it takes focus (a dotted rectangle inside the face); Space and Enter click it.
class Win98AuthButton : public Win98PressFace {
    Q_OBJECT
public:
    static constexpr int bevelWidth = 2;
    static constexpr int focusInset = 4;

    Win98AuthButton(const QString& label, std::function<void()> onPressed, const Win98AuthButtonOptions& options = {},
                    QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    void setOnPressed(std::function<void()> onPressed);
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool isLoading);

    // Enabled in the control's own sense: an action is given and it is not loading.
    bool isActive() const { return bool(m_onPressed) && !m_isLoading; }
    // Runs the action as a click does; nothing happens while the button is not active.
    void click() { activate(); }
    // The spinner shown while loading (hidden otherwise).
    ProgressSpinner* spinner() const { return m_spinner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool canPress() const override { return isActive(); }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void activate() override;
    void applyState();

    QString m_label;
    std::function<void()> m_onPressed;
    bool m_isLoading;
    std::optional<int> m_width;
    int m_height;
    ProgressSpinner* m_spinner;
};

} // namespace korvane
