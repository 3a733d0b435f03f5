#pragma once

#include <QColor>
#include <QPushButton>
#include <optional>

namespace korvane {

// The theme's plain buttons used by dialogs: a raised button (silver, black text, square, no
// elevation, 16x8 padding), a flat text button (navy text) and an outlined one. Colours can be
// overridden, e.g. red with white text for a destructive confirmation. Enter on the focused button
// presses it, as Space does (not the dialog's default button).
class ThemedButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { Raised, Text, Outlined };

    ThemedButton(const QString& text, Kind kind = Kind::Raised, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QColor background() const;
    QColor foreground() const;
    void setColors(const QColor& background, const QColor& foreground);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Kind m_kind;
    std::optional<QColor> m_background;
    std::optional<QColor> m_foreground;
};

} // namespace korvane
