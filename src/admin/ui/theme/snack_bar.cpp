#include "admin/ui/theme/snack_bar.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/win98_admin_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace korvane {

QColor SnackBar::colorFor(SnackBarKind kind)
{
    switch (kind) {
    case SnackBarKind::Success:
        return QColor(Win98AdminTheme::success);
    case SnackBarKind::Warning:
        return QColor(Win98AdminTheme::warning);
    case SnackBarKind::Error:
        return QColor(Win98AdminTheme::errorRed);
    }
    return QColor(Win98AdminTheme::errorRed);
}

SnackBar::SnackBar(QWidget* window) : QWidget(window), m_label(plainLabel(QString(), this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("snackBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    m_label->setFont(Win98AdminTheme::font(14));
    m_label->setWordWrap(true);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, QColor(Win98AdminTheme::white));
    m_label->setPalette(pal);
    row->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    window->installEventFilter(this);
}

SnackBar* SnackBar::current(QWidget* anchor)
{
    if (!anchor)
        return nullptr;
    QWidget* window = anchor->window();
    for (QObject* child : window->children()) {
        if (auto* bar = qobject_cast<SnackBar*>(child); bar && !bar->property("dismissed").toBool())
            return bar;
    }
    return nullptr;
}

SnackBar* showSnackBar(QWidget* anchor, const QString& text, SnackBarKind kind, int durationMs)
{
    return showSnackBar(anchor, text, SnackBar::colorFor(kind), durationMs);
}

SnackBar* showSnackBar(QWidget* anchor, const QString& text, const QColor& background, int durationMs)
{
    if (!anchor)
        return nullptr;
    SnackBar* bar = SnackBar::current(anchor);
    if (!bar)
        bar = new SnackBar(anchor->window());
    bar->present(text, background, durationMs);
    return bar;
}

QString SnackBar::text() const
{
    return m_label->text();
}

void SnackBar::present(const QString& text, const QColor& background, int durationMs)
{
    m_label->setText(text);
    m_background = background;
    m_durationMs = durationMs;
    place();
    show();
    raise();
    update();
    m_timer->start(durationMs);
}

void SnackBar::dismiss()
{
    m_timer->stop();
    setProperty("dismissed", true);
    hide();
    deleteLater();
}

void SnackBar::place()
{
    QWidget* window = parentWidget();
    const int w = window->width();
    const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
    setGeometry(0, window->height() - h, w, h);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

} // namespace korvane
