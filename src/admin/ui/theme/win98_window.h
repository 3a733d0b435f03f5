#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace korvane {

// A classic window frame: 2-pixel raised bevel, a 26-pixel navy gradient title bar with icon,
// title (cut with an ellipsis) and optional minimise/maximise/close buttons, and a white body
// holding child.
class Win98Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int bevelWidth = 2;
    static constexpr int titleBarHeight = 26;

    // icon: a Material Design icon name. The window takes ownership of child.
    Win98Window(const QString& title, const QString& icon, QWidget* child, bool showButtons, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString icon() const { return m_icon; }
    bool showButtons() const { return m_showButtons; }

    // The body's content; setChild replaces (and deletes) the previous one.
    QWidget* child() const { return m_child; }
    void setChild(QWidget* child);

    // The title-bar buttons in order minimise, maximise, close (empty without buttons).
    QList<QWidget*> titleButtons() const { return m_titleButtons; }
    // The area the title text is drawn in, in widget coordinates.
    QRect titleTextRect() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _buildTitleButton(const QString& icon, std::function<void()> action);

    QString m_title;
    QString m_icon;
    bool m_showButtons;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QHBoxLayout* m_buttonLayout = nullptr;
    QPointer<QWidget> m_child;
    QList<QWidget*> m_titleButtons;
};

} // namespace korvane
