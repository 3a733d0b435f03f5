#include "admin/ui/theme/win98_window.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/child_slot.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

// One title-bar button: 20x18, silver with a 1-pixel raised bevel and a 12-pixel black icon.
class TitleButton : public QWidget {
public:
    TitleButton(const QString& icon, std::function<void()> action, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_action(std::move(action))
    {
        setFixedSize(20, 18);
        setObjectName(QStringLiteral("titleButton_") + icon);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(Win98AdminTheme::silver));
        paintBevel(p, rect(), 1, QColor(Win98AdminTheme::white), QColor(Win98AdminTheme::black));
        drawMaterialIcon(p, rect(), m_icon, 12, QColor(Win98AdminTheme::black));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_action)
            m_action();
    }

private:
    QString m_icon;
    std::function<void()> m_action;
};

} // namespace

Win98Window::Win98Window(const QString& title, const QString& icon, QWidget* child, bool showButtons, QWidget* parent)
    : QWidget(parent), m_title(title), m_icon(icon), m_showButtons(showButtons)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(bevelWidth, bevelWidth, bevelWidth, bevelWidth);
    outer->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(titleBarHeight);
    m_buttonLayout = new QHBoxLayout(titleBar);
    m_buttonLayout->setContentsMargins(0, 0, 2, 0);
    m_buttonLayout->setSpacing(0);
    m_buttonLayout->addStretch(1);
    if (showButtons) {
        for (const char* name : {"remove", "crop_square", "close"}) {
            QWidget* b = _buildTitleButton(QString::fromLatin1(name), [] {});
            b->setParent(titleBar);
            m_buttonLayout->addWidget(b);
            m_titleButtons.append(b->findChild<QWidget*>());
        }
    }
    outer->addWidget(titleBar);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("windowBody"));
    m_body->setAutoFillBackground(true);
    QPalette pal = m_body->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::white));
    m_body->setPalette(pal);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    outer->addWidget(m_body, 1);

    setChild(child);
}

QWidget* Win98Window::_buildTitleButton(const QString& icon, std::function<void()> action)
{
    // 1 pixel of margin left and right, 3 above and below, around the 20x18 face.
    auto* holder = new QWidget;
    holder->setFixedSize(22, 24);
    auto* button = new TitleButton(icon, std::move(action), holder);
    button->move(1, 3);
    holder->setObjectName(button->objectName() + QStringLiteral("_holder"));
    return holder;
}

void Win98Window::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void Win98Window::setChild(QWidget* child)
{
    replaceChild(m_child, child, m_bodyLayout, -1);
}

QRect Win98Window::titleTextRect() const
{
    const int left = bevelWidth + 4 + 16 + 4;
    int right = width() - bevelWidth;
    if (m_showButtons)
        right -= 3 * 22 + 2;
    return QRect(left, bevelWidth, qMax(0, right - left), titleBarHeight);
}

QSize Win98Window::minimumSizeHint() const
{
    const QSize body = m_body->minimumSizeHint();
    const int titleMin = 4 + 16 + 4 + (m_showButtons ? 3 * 22 + 2 : 0);
    return {qMax(body.width(), titleMin) + 2 * bevelWidth, body.height() + titleBarHeight + 2 * bevelWidth};
}

void Win98Window::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Win98AdminTheme::silver));
    paintBevel(p, rect(), bevelWidth, QColor(Win98AdminTheme::white), QColor(Win98AdminTheme::black));

    const QRect bar(bevelWidth, bevelWidth, width() - 2 * bevelWidth, titleBarHeight);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QColor(Win98AdminTheme::navy));
    gradient.setColorAt(1, QColor(Win98AdminTheme::titleGradientEnd));
    p.fillRect(bar, gradient);

    drawMaterialIcon(p, QRectF(bar.left() + 4, bar.top() + (titleBarHeight - 16) / 2.0, 16, 16), m_icon, 16,
                     QColor(Win98AdminTheme::white));

    const QRect textRect = titleTextRect();
    const QFont font = Win98AdminTheme::font(12, 700);
    p.setFont(font);
    p.setPen(QColor(Win98AdminTheme::white));
    const QString shown = QFontMetrics(font).elidedText(m_title, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace korvane
