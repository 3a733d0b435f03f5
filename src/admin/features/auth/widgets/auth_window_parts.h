#pragma once

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace korvane {

// A padded box of the sign-in windows: a fill with either a plain border or a 2-pixel sunken
// bevel (dark grey top-left, white bottom-right). Content goes into contentLayout().
struct AuthBoxStyle {
    QColor fill;
    int borderWidth = 0;
    QColor border;
    bool sunkenBevel = false;
    QMargins padding;
    // A line along the top edge only (the footer's), inside the padding.
    int topLineWidth = 0;
    QColor topLine;
};

class AuthBox : public QWidget {
    Q_OBJECT
public:
    explicit AuthBox(const AuthBoxStyle& style, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AuthBoxStyle m_style;
    QVBoxLayout* m_layout;
};

// A 20x20 title-bar button with a raised 1-pixel bevel and a bold character. Without an action
// a click does nothing.
class AuthTitleBarButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int size = 20;
    AuthTitleBarButton(const QString& character, std::function<void()> action, QWidget* parent = nullptr);
    QString character() const { return m_character; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_character;
    std::function<void()> m_action;
    bool m_pressInside = false;
};

// The 32-pixel title bar: navy-to-blue gradient, white icon and bold title at the left and the
// buttons at the right.
class AuthTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 32;
    AuthTitleBar(const QString& icon, const QString& title, QWidget* parent = nullptr);
    void addButton(AuthTitleBarButton* button);
    QString title() const { return m_title->text(); }
    QList<AuthTitleBarButton*> buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QHBoxLayout* m_buttonRow;
    QList<AuthTitleBarButton*> m_buttons;
};

// A text that runs an action when clicked (links, the privacy notice). It is a Tab stop with a
// dotted focus rectangle; Space and Enter click it. The focus sits on the link and the text is a
// label that takes none: a focusable QLabel keeps its text in a rich-text document, which costs
// three times as much to measure.
class AuthLink : public QWidget {
    Q_OBJECT
public:
    AuthLink(const QString& text, std::function<void()> action, QWidget* parent = nullptr);
    // 12-pixel navy underlined text.
    static AuthLink* navyLink(const QString& text, std::function<void()> action, QWidget* parent = nullptr);
    void click();
    void setWordWrap(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Text;
    Text* m_text;
    std::function<void()> m_action;
};

// The full-window silver background with the dialog centred in it: the dialog is dialogWidth
// wide and dialogHeight high, or the window's height when that is smaller.
class AuthScreenFrame : public QWidget {
    Q_OBJECT
public:
    AuthScreenFrame(int dialogWidth, int dialogHeight, QWidget* parent = nullptr);
    // Silver with a 2-pixel black border; lay the title bar and body out in its contentLayout().
    AuthBox* dialog() const { return m_dialog; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_dialogWidth;
    int m_dialogHeight;
    AuthBox* m_dialog;
};

// Plain text of the sign-in windows in the theme's font.
QLabel* authLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent);
// The windows' scrolling body: frameless, resizing its content, never scrolling sideways.
QScrollArea* buildBodyScroll(QWidget* parent);
// The body's content: filled with fill, margin pixels all round; *column receives its layout.
QWidget* buildBodyContent(const QColor& fill, int margin, QVBoxLayout** column);
// The heading box: navy with a 2-pixel black border and a 16-pixel bold white caption.
AuthBox* buildHeadingBox(const QString& caption, QWidget* parent);
// The form panel: warm face, sunken bevel, 16 pixels of padding.
AuthBox* buildFormPanel(QWidget* parent);
// The message box shown for generalError: light red, red border and 12-pixel red text.
AuthBox* buildMessageBox(QLabel** text, QWidget* parent);
// The card of the error views: white with a 2-pixel black border and 24 pixels of padding, at
// most maxWidth wide, holding a 48-pixel error_outline icon, the 18-pixel bold heading and the
// message in 14-pixel plain text, centred, 16 pixels apart. *text receives the message's label;
// callers add what follows to its contentLayout().
AuthBox* buildErrorCard(const QString& heading, const QString& message, int maxWidth, QLabel** text, QWidget* parent);
// "—— OR ——"
QWidget* buildOrSeparator(QWidget* parent);
// The password fields' suffix: a small icon button; its property "iconName" names the icon shown
// (visibility while the text is shown, visibility_off while it is hidden).
QToolButton* buildVisibilityButton(std::function<void()> onToggle, QWidget* parent);
void setVisibilityIcon(QToolButton* button, bool textShown);

} // namespace korvane
