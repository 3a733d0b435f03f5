#include "admin/features/brain_pc/widgets/brain_list_tab.h"

#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/widgets/page_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

BrainStrip::BrainStrip(QWidget* parent) : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 8, 12, 9);
    m_row->setSpacing(8);
}

void BrainStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Win98AdminTheme::silver));
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(Win98AdminTheme::grey));
}

BrainListTab::BrainListTab(ProviderContainer& container, const state::ProviderBase& source, const Texts& texts,
                           QWidget* parent)
    : ConsumerWidget(container, parent), m_source(source)
{
    const QColor black(Win98AdminTheme::black);
    const QColor grey(Win98AdminTheme::grey);
    setSilverBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new BrainStrip;
    header->row()->addWidget(makeIconLabel(texts.icon, 18, black));
    header->row()->addWidget(brainLabel(texts.title, 13, 700, black));
    header->row()->addStretch(1);
    m_refresh = new Win98Button(QStringLiteral("Refresh"), [this] { reload(); }, {QStringLiteral("refresh")});
    m_refresh->setObjectName(texts.refreshName);
    header->row()->addWidget(m_refresh);
    column->addWidget(header);

    m_body = new QStackedWidget;
    m_loading = new LoadingView(texts.loading);
    m_body->addWidget(m_loading);

    MessageView::Options error;
    error.icon = texts.errorIcon;
    error.iconColour = QColor(Win98AdminTheme::errorRed);
    error.title = texts.errorTitle;
    error.titleColour = texts.errorTitleColour;
    error.buttonLabel = QStringLiteral("Retry");
    error.buttonIcon = QStringLiteral("refresh");
    error.onPressed = [this] { reload(); };
    m_error = new MessageView(error);
    m_body->addWidget(m_error);

    MessageView::Options empty;
    empty.icon = QStringLiteral("inbox");
    empty.iconColour = grey;
    empty.title = texts.empty;
    empty.titleColour = grey;
    empty.titleBold = false;
    m_empty = new MessageView(empty);
    m_body->addWidget(m_empty);

    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(0);
    QScrollArea* scroll = makeScrollBody(m_cardColumn, 16, texts.cardSpacing);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardColumn->addStretch(1);
    m_listColumn->addWidget(scroll, 1);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);
}

void BrainListTab::setListHeader(QWidget* header)
{
    m_listColumn->insertWidget(0, header);
}

void BrainListTab::showLoading()
{
    m_body->setCurrentWidget(m_loading);
}

void BrainListTab::showError(const QString& text)
{
    m_error->setDetail(text);
    m_body->setCurrentWidget(m_error);
}

void BrainListTab::showEmpty()
{
    m_body->setCurrentWidget(m_empty);
}

void BrainListTab::showList()
{
    m_body->setCurrentWidget(m_list);
}

void BrainListTab::reload()
{
    invalidate(m_source);
}

void BrainListTab::scheduleReload(std::chrono::milliseconds delay)
{
    // Bound to the tab: a tab that is gone by then reloads nothing.
    QTimer::singleShot(delay, this, [this] { reload(); });
}

BrainListTab::Body BrainListTab::body() const
{
    QWidget* current = m_body->currentWidget();
    if (current == m_error)
        return Body::error;
    if (current == m_empty)
        return Body::empty;
    if (current == m_list)
        return Body::list;
    return Body::loading;
}

QString BrainListTab::errorText() const
{
    return m_error->detail();
}

} // namespace korvane
