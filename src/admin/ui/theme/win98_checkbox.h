#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace korvane {

// A check box of the sign-in windows: a 16x16 white box with a 2-pixel sunken bevel and a
// 12-pixel black check mark while ticked, an 8-pixel gap and a wrapping caption. A click
// anywhere on the row calls onChanged with the opposite value; the box changes only through
// setValue.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_label;
    bool m_value;
    std::function<void(bool)> m_onChanged;
    bool m_pressInside = false;
};

} // namespace korvane
