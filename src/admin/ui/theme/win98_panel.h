#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace korvane {

struct Win98PanelOptions {
    bool sunken = true;
    std::optional<QColor> color;     // white when absent
    std::optional<QMargins> padding; // 8 pixels on every side when absent
};

// A padded box with a 2-pixel bevel: sunken (grey top-left, white bottom-right) or raised
// (white top-left, grey bottom-right), filled white or with the given colour.
class Win98Panel : public QWidget {
    Q_OBJECT
public:
    static constexpr int bevelWidth = 2;
    static constexpr int defaultPadding = 8;

    // The panel takes ownership of child (may be null: add content through contentLayout()).
    explicit Win98Panel(QWidget* child = nullptr, const Win98PanelOptions& options = {}, QWidget* parent = nullptr);

    bool sunken() const { return m_sunken; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QMargins padding() const { return m_padding; }
    void setPadding(const QMargins& padding);

    QWidget* child() const { return m_child; }
    // Replaces (and deletes) the previous child.
    void setChild(QWidget* child);
    // The layout that holds child; further widgets may be added below it.
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_sunken;
    QColor m_color;
    QMargins m_padding;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_child;
};

} // namespace korvane
