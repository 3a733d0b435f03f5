#include "admin/ui/theme/win98_page_header.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace korvane {

Win98PageHeader::Win98PageHeader(const QString& icon, const QString& title, QWidget* parent)
    : QWidget(parent), m_icon(icon)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8 + 1); // the grey line below
    row->setSpacing(8);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(iconSize, iconSize);
    m_iconLabel->setPixmap(materialPixmap(icon, iconSize, m_iconColor));
    row->addWidget(m_iconLabel);

    m_title = new QLabel(title, this);
    m_title->setFont(Win98AdminTheme::font(16, 700));
    row->addWidget(m_title);

    m_leading = new QHBoxLayout;
    m_leading->setSpacing(8);
    row->addLayout(m_leading);
    row->addStretch(1);
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(8);
    row->addLayout(m_trailing);
}

int Win98PageHeader::barHeight()
{
    const int title = QFontMetrics(Win98AdminTheme::font(16, 700)).height();
    return std::max({Win98Button::standardHeight(), title, int(iconSize)}) + 8 + 8 + 1;
}

QString Win98PageHeader::title() const
{
    return m_title->text();
}

void Win98PageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void Win98PageHeader::setIconColor(const QColor& color)
{
    m_iconColor = color;
    m_iconLabel->setPixmap(materialPixmap(m_icon, iconSize, m_iconColor));
}

void Win98PageHeader::addLeading(QWidget* widget)
{
    widget->setParent(this);
    m_leading->addWidget(widget, 0, Qt::AlignVCenter);
}

void Win98PageHeader::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    m_trailing->addWidget(widget, 0, Qt::AlignVCenter);
}

void Win98PageHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Win98AdminTheme::silver));
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(Win98AdminTheme::grey));
}

} // namespace korvane
