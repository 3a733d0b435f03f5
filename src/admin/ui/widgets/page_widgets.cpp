#include "admin/ui/widgets/page_widgets.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

QLabel* makeLabel(const QString& text, int px, int weight, const QColor& colour)
{
    auto* l = plainLabel(text);
    l->setFont(Win98AdminTheme::font(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

QFont monoFont(int px)
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(px);
    return f;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QLabel* makeIconLabel(const QString& name, int px, const QColor& colour)
{
    auto* l = new QLabel;
    l->setPixmap(materialPixmap(name, px, colour));
    l->setFixedSize(px, px);
    return l;
}

QWidget* makeDivider(const QColor& colour, int thickness)
{
    auto* w = new QWidget;
    w->setFixedHeight(thickness);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    return w;
}

void setSilverBackground(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::silver));
    widget->setPalette(pal);
}

QVBoxLayout* makeColumn(QWidget* widget, int spacing)
{
    auto* l = new QVBoxLayout(widget);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QScrollArea* makeScrollBody(QVBoxLayout*& body, int margin, int spacing)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    setSilverBackground(content);
    body = new QVBoxLayout(content);
    body->setContentsMargins(margin, margin, margin, margin);
    body->setSpacing(spacing);
    scroll->setWidget(content);
    return scroll;
}

} // namespace korvane
