#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/cached_size_label.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include "admin/ui/navigation/press_on_enter.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {
const QColor kFace(Win98AdminTheme::authFace);
const QColor kDarkEdge(Win98AdminTheme::authDarkEdge);
} // namespace

// ------------------------------------------------------------------ AuthBox

AuthBox::AuthBox(const AuthBoxStyle& style, QWidget* parent) : QWidget(parent), m_style(style)
{
    m_layout = new QVBoxLayout(this);
    const int edge = m_style.sunkenBevel ? 2 : m_style.borderWidth;
    m_layout->setContentsMargins(m_style.padding + QMargins(edge, edge + m_style.topLineWidth, edge, edge));
    m_layout->setSpacing(0);
}

void AuthBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_style.fill);
    if (m_style.sunkenBevel) {
        paintBevel(p, rect(), 2, kDarkEdge, kWhite);
    } else if (m_style.borderWidth > 0) {
        paintBevel(p, rect(), m_style.borderWidth, m_style.border, m_style.border);
    }
    if (m_style.topLineWidth > 0)
        p.fillRect(QRect(0, 0, width(), m_style.topLineWidth), m_style.topLine);
}

// ------------------------------------------------------- AuthTitleBarButton

AuthTitleBarButton::AuthTitleBarButton(const QString& character, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_character(character), m_action(std::move(action))
{
    setFixedSize(size, size);
    setFont(Win98AdminTheme::font(12, 700));
}

void AuthTitleBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kFace);
    paintBevel(p, rect(), 1, kWhite, kGrey);
    p.setPen(kBlack);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_character);
}

void AuthTitleBarButton::mousePressEvent(QMouseEvent* event)
{
    m_pressInside = event->button() == Qt::LeftButton;
}

void AuthTitleBarButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        m_pressInside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressInside = false;
    if (click && m_action)
        m_action();
}

// ------------------------------------------------------------- AuthTitleBar

AuthTitleBar::AuthTitleBar(const QString& icon, const QString& title, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(8);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(materialPixmap(icon, 16, kWhite));
    iconLabel->setFixedSize(16, 16);
    row->addWidget(iconLabel);
    m_title = authLabel(title, 12, 700, kWhite, this);
    row->addWidget(m_title, 1);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(0);
    row->addLayout(m_buttonRow);
}

void AuthTitleBar::addButton(AuthTitleBarButton* button)
{
    // 2 pixels of margin on either side of each button.
    auto* slot = new QWidget(this);
    auto* l = new QHBoxLayout(slot);
    l->setContentsMargins(2, 0, 2, 0);
    button->setParent(slot);
    l->addWidget(button);
    m_buttonRow->addWidget(slot);
    m_buttons.append(button);
}

void AuthTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0, QColor(Win98AdminTheme::navy));
    g.setColorAt(1, QColor(Win98AdminTheme::titleGradientEnd));
    p.fillRect(rect(), g);
}

// ------------------------------------------------------------------ AuthLink

// The link's text, with the focus rectangle drawn over it while the link has the focus.
class AuthLink::Text : public CachedSizeLabel {
public:
    Text(const QString& text, AuthLink* link) : CachedSizeLabel(text, link), m_link(link)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        CachedSizeLabel::paintEvent(event);
        if (m_link->hasFocus()) {
            QPainter p(this);
            paintFocusRect(p, rect(), palette().color(QPalette::WindowText));
        }
    }

private:
    AuthLink* m_link;
};

AuthLink::AuthLink(const QString& text, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_text(new Text(text, this)), m_action(std::move(action))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
}

AuthLink* AuthLink::navyLink(const QString& text, std::function<void()> action, QWidget* parent)
{
    auto* link = new AuthLink(text, std::move(action), parent);
    QFont f = Win98AdminTheme::font(12);
    f.setUnderline(true);
    link->setFont(f);
    QPalette pal = link->palette();
    pal.setColor(QPalette::WindowText, QColor(Win98AdminTheme::navy));
    link->setPalette(pal);
    return link;
}

void AuthLink::setWordWrap(bool on)
{
    m_text->setWordWrap(on);
}

void AuthLink::click()
{
    if (m_action)
        m_action();
}

void AuthLink::keyPressEvent(QKeyEvent* event)
{
    if (isPressKey(event)) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AuthLink::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_text->update();
}

void AuthLink::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_text->update();
}

void AuthLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

// ----------------------------------------------------------- AuthScreenFrame

AuthScreenFrame::AuthScreenFrame(int dialogWidth, int dialogHeight, QWidget* parent)
    : QWidget(parent), m_dialogWidth(dialogWidth), m_dialogHeight(dialogHeight)
{
    m_dialog = new AuthBox({QColor(Win98AdminTheme::silver), 2, kBlack, false, {}}, this);
    setMinimumSize(200, 120);
}

void AuthScreenFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Win98AdminTheme::silver));
}

void AuthScreenFrame::resizeEvent(QResizeEvent*)
{
    const int h = qMin(m_dialogHeight, height());
    const int w = m_dialogWidth;
    m_dialog->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// ------------------------------------------------------------------- helpers

QLabel* authLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Win98AdminTheme::font(pixelSize, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QScrollArea* buildBodyScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QWidget* buildBodyContent(const QColor& fill, int margin, QVBoxLayout** column)
{
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, fill);
    content->setPalette(pal);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(margin, margin, margin, margin);
    col->setSpacing(0);
    *column = col;
    return content;
}

AuthBox* buildHeadingBox(const QString& caption, QWidget* parent)
{
    auto* box = new AuthBox({QColor(Win98AdminTheme::navy), 2, kBlack, false, QMargins(16, 8, 16, 8)}, parent);
    auto* label = authLabel(caption, 16, 700, kWhite, box);
    label->setAlignment(Qt::AlignCenter);
    box->contentLayout()->addWidget(label);
    return box;
}

AuthBox* buildFormPanel(QWidget* parent)
{
    return new AuthBox({kFace, 0, {}, true, QMargins(16, 16, 16, 16)}, parent);
}

AuthBox* buildMessageBox(QLabel** text, QWidget* parent)
{
    const QColor red(Win98AdminTheme::authErrorText);
    auto* box = new AuthBox({QColor(0xFFFFCCCC), 1, red, false, QMargins(8, 8, 8, 8)}, parent);
    auto* label = authLabel(QString(), 12, 400, red, box);
    label->setWordWrap(true);
    box->contentLayout()->addWidget(label);
    *text = label;
    return box;
}

AuthBox* buildErrorCard(const QString& heading, const QString& message, int maxWidth, QLabel** text, QWidget* parent)
{
    auto* box = new AuthBox({kWhite, 2, kBlack, false, QMargins(24, 24, 24, 24)}, parent);
    box->setMaximumWidth(maxWidth);
    auto* col = box->contentLayout();
    col->setSpacing(16);

    auto* icon = new QLabel(box);
    icon->setPixmap(materialPixmap(QStringLiteral("error_outline"), 48, QColor(Win98AdminTheme::errorRed)));
    icon->setFixedSize(48, 48);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = authLabel(heading, 18, 700, kBlack, box);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    // The message may carry outside text (a setting's value, the service's words): never markup.
    auto* label = authLabel(message, 14, 400, kBlack, box);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    col->addWidget(label);
    *text = label;
    return box;
}

QWidget* buildOrSeparator(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto line = [row] {
        auto* w = new AuthBox({kDarkEdge, 0, {}, false, {}}, row);
        w->setFixedHeight(1);
        return w;
    };
    l->addWidget(line(), 1);
    l->addWidget(authLabel(QStringLiteral("OR"), 12, 400, kBlack, row));
    l->addWidget(line(), 1);
    return row;
}

namespace {

// The eye button of a password field, drawn in the classic look: flat at rest, a 1-pixel raised
// bevel under the pointer, sunken while pressed (the style's hover would be a rounded gradient).
class VisibilityButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const bool pressed = isDown();
        const bool hovered = underMouse() && isEnabled();
        if (pressed)
            paintBevel(p, rect(), 1, kGrey, kWhite);
        else if (hovered)
            paintBevel(p, rect(), 1, kWhite, kGrey);
        const QSize size = iconSize();
        QRect target(QPoint(), size);
        target.moveCenter(rect().center());
        if (pressed)
            target.translate(1, 1);
        icon().paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        if (hasFocus())
            paintFocusRect(p, rect().adjusted(2, 2, -2, -2));
    }
};

} // namespace

QToolButton* buildVisibilityButton(std::function<void()> onToggle, QWidget* parent)
{
    auto* button = new VisibilityButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    button->setCursor(Qt::PointingHandCursor);
    // A Tab stop after its field: Space or Enter shows or hides the password.
    button->setFocusPolicy(Qt::StrongFocus);
    pressOnEnter(button);
    QObject::connect(button, &QToolButton::clicked, button, [onToggle = std::move(onToggle)] { onToggle(); });
    return button;
}

void setVisibilityIcon(QToolButton* button, bool textShown)
{
    const QString name = textShown ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
    if (button->property("iconName").toString() == name)
        return;
    button->setProperty("iconName", name);
    button->setIcon(materialIcon(name, 16, kBlack));
}

} // namespace korvane
