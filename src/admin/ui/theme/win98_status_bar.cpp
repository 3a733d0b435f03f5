#include "admin/ui/theme/win98_status_bar.h"

#include "admin/ui/theme/elided_label.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_panel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace korvane {

Win98StatusBar::Win98StatusBar(const QStringList& items, QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->setContentsMargins(0, 1, 0, 0); // the top line
    m_layout->setSpacing(0);
    setItems(items);
}

void Win98StatusBar::setItems(const QStringList& items)
{
    if (items == m_items && !m_panes.isEmpty())
        return;
    if (items.size() == m_items.size() && !m_panes.isEmpty()) {
        for (int i = 0; i < items.size(); ++i)
            m_labels[i]->setText(items[i]);
        m_items = items;
        return;
    }
    qDeleteAll(m_panes);
    m_panes.clear();
    m_labels.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* label = new ElidedLabel(items[i]);
        label->setFont(Win98AdminTheme::font(11));
        auto* pane = new Win98Panel(label, {.sunken = true, .padding = QMargins(4, 2, 4, 2)}, this);
        pane->setMinimumWidth(0);
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_layout->addWidget(pane, i == 0 ? 3 : 1);
        m_panes.append(pane);
        m_labels.append(label);
    }
}

QString Win98StatusBar::paneText(int index) const
{
    return index >= 0 && index < m_labels.size() ? m_labels[index]->text() : QString();
}

void Win98StatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Win98AdminTheme::silver));
    p.fillRect(QRect(0, 0, width(), 1), QColor(Win98AdminTheme::grey));
}

} // namespace korvane
