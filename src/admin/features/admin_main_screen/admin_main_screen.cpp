#include "admin/features/admin_main_screen/admin_main_screen.h"

#include "admin/ui/providers/admin_providers.h"
#include "core/foundation/date_time.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/widgets/status_dot.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_bevel.h"
#include "admin/ui/theme/win98_status_bar.h"
#include "admin/ui/theme/win98_window.h"
#include "admin/page_registry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvane {

namespace {

QColor rgb(QRgb c)
{
    return QColor(c);
}

void setTextColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// A plain area filled with one colour.
class Fill : public QWidget {
public:
    explicit Fill(QRgb color, QWidget* parent = nullptr) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// One row of the navigation list: navy with white ink when selected, no background otherwise.
// It takes focus (a dotted rectangle); Space or Enter selects it as a click does, and the arrow
// keys, Home and End hand over to another row through onStep.
class NavRow : public QWidget {
public:
    // Keys that move within the list: the step asked for (-1 up, +1 down, or the first/last row).
    enum class Step { Previous, Next, First, Last };

    NavRow(const QString& icon, bool selected, const QString& label, std::function<void()> action)
        : m_icon(icon), m_selected(selected), m_action(std::move(action))
    {
        setObjectName(QStringLiteral("navRow_") + label);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8 + 16 + 8, 6, 8, 6);
        m_label = new QLabel(label, this);
        m_label->setFont(Win98AdminTheme::font(12));
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextColor(m_label, selected ? rgb(Win98AdminTheme::white) : rgb(Win98AdminTheme::black));
        row->addWidget(m_label, 1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setOnStep(std::function<void(Step)> onStep) { m_onStep = std::move(onStep); }

    bool selected() const { return m_selected; }
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        setTextColor(m_label, selected ? rgb(Win98AdminTheme::white) : rgb(Win98AdminTheme::black));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_selected)
            p.fillRect(rect(), rgb(Win98AdminTheme::navy));
        const QColor ink = m_selected ? rgb(Win98AdminTheme::white) : rgb(Win98AdminTheme::black);
        drawMaterialIcon(p, QRectF(8, (height() - 16) / 2.0, 16, 16), m_icon, 16, ink);
        if (hasFocus())
            paintFocusRect(p, rect(), ink);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->modifiers() & ~Qt::KeypadModifier) {
            QWidget::keyPressEvent(e);
            return;
        }
        switch (e->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            run();
            return;
        case Qt::Key_Up:
            step(Step::Previous);
            return;
        case Qt::Key_Down:
            step(Step::Next);
            return;
        case Qt::Key_Home:
            step(Step::First);
            return;
        case Qt::Key_End:
            step(Step::Last);
            return;
        default:
            QWidget::keyPressEvent(e);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { m_pressed = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        m_pressed = false;
        if (click)
            run();
    }

private:
    void run()
    {
        if (!m_action)
            return;
        auto action = m_action;
        action();
    }
    void step(Step s)
    {
        if (m_onStep) {
            auto onStep = m_onStep;
            onStep(s);
        }
    }

    QString m_icon;
    bool m_selected;
    std::function<void()> m_action;
    std::function<void(Step)> m_onStep;
    QLabel* m_label;
    bool m_pressed = false;
};

// Holds the selected page. It asks for no minimum size of its own, so a page that needs more
// room than the window has is clipped (or scrolls itself) instead of growing the main window.
// The page's place. A page never makes the window grow; on a window shorter than a page needs, the
// page keeps its height and scrolls (its controls and texts stay whole), and else fills the place.
class PageHost : public QScrollArea {
public:
    PageHost()
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* inner = new QWidget;
        inner->setObjectName(QStringLiteral("pageHostContent"));
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        setWidget(inner);
        viewport()->setAutoFillBackground(false);
        inner->setAutoFillBackground(false);
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
    QSize sizeHint() const override { return {0, 0}; }
    void setPage(QWidget* page)
    {
        page->setParent(widget());
        static_cast<QVBoxLayout*>(widget()->layout())->addWidget(page, 1);
    }
};

// The 32x32 navy badge with a black border and the white admin icon.
class Badge : public QWidget {
public:
    Badge() { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), rgb(Win98AdminTheme::navy));
        p.setPen(rgb(Win98AdminTheme::black));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        drawMaterialIcon(p, QRectF(6, 6, 20, 20), QStringLiteral("admin_panel_settings"), 20,
                         rgb(Win98AdminTheme::white));
    }
};

} // namespace

AdminMainScreen::AdminMainScreen(ProviderContainer& container, std::function<void()> onLogout, QWidget* parent)
    : ConsumerWidget(container, parent), m_onLogout(std::move(onLogout))
{
    setObjectName(QStringLiteral("adminMainScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, rgb(Win98AdminTheme::teal));
    setPalette(pal);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);

    m_navWindow = new Win98Window(QStringLiteral("Navigation"), QStringLiteral("folder"), nullptr, false, this);
    m_navWindow->setFixedWidth(sidebarWidth);
    row->addWidget(m_navWindow);

    auto* column = new QWidget;
    m_pageColumn = new QVBoxLayout(column);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    m_pageHost = new PageHost;
    m_pageHost->setObjectName(QStringLiteral("pageHost"));
    m_pageColumn->addWidget(m_pageHost, 1);
    m_statusBar = new Win98StatusBar({}, column);
    m_pageColumn->addWidget(m_statusBar);
    m_pageWindow = new Win98Window(QString(), QStringLiteral("computer"), column, true, this);
    row->addWidget(m_pageWindow, 1);

    rebuild();
}

void AdminMainScreen::build()
{
    int index = watch(adminNavIndexProvider);
    // No writer produces an index outside the table; should one appear, keep the dashboard.
    if (index < 0 || index >= adminNavItemCount)
        index = 0;
    const AdminPageTable& pages = read(adminPagesProvider);
    const AdminPage& item = pages[size_t(index)];

    m_pageWindow->setTitle(QStringLiteral("Korvane Admin v1.0 - ") + QString::fromUtf8(item.label));
    m_statusBar->setItems({QStringLiteral("Ready"), QStringLiteral("Admin Mode"), DateTime::now().toString().left(19)});

    if (!m_navScroll) {
        m_navWindow->setChild(_buildSidebar(pages, index));
    } else if (index != m_shownIndex) {
        // The rows stay (and with them the list's scroll position); only the highlight moves.
        for (int i = 0; i < m_navRows.size(); ++i)
            static_cast<NavRow*>(m_navRows[i])->setSelected(i == index);
    }
    if (index != m_shownIndex || !m_page) {
        // Only the selected page lives: the previous one and its view state go.
        if (m_page)
            delete m_page.data();
        m_page = item.create(container(), m_pageHost);
        static_cast<PageHost*>(m_pageHost)->setPage(m_page);
        m_shownIndex = index;
    }
}

void AdminMainScreen::selectRow(int index)
{
    // Writing the same index again would rebuild (and refresh the clock) for nothing.
    auto notifier = readNotifier(adminNavIndexProvider);
    if (notifier->state() != index)
        notifier->setState(index);
}

void AdminMainScreen::stepFrom(int index, int step)
{
    int target = index;
    switch (NavRow::Step(step)) {
    case NavRow::Step::Previous:
        target = qMax(0, index - 1);
        break;
    case NavRow::Step::Next:
        target = qMin(int(m_navRows.size()) - 1, index + 1);
        break;
    case NavRow::Step::First:
        target = 0;
        break;
    case NavRow::Step::Last:
        target = int(m_navRows.size()) - 1;
        break;
    }
    if (target == index)
        return;
    // Moving through the list selects as a click on the row would.
    QWidget* row = m_navRows[target];
    row->setFocus(Qt::OtherFocusReason);
    m_navScroll->ensureWidgetVisible(row, 0, 0);
    selectRow(target);
}

QWidget* AdminMainScreen::_buildSidebar(const AdminPageTable& items, int selectedIndex)
{
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new Fill(Win98AdminTheme::silver);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 8, 8);
    headerRow->setSpacing(8);
    headerRow->addWidget(new Badge);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto* name = new QLabel(QStringLiteral("KORVANE"));
    name->setFont(Win98AdminTheme::font(11, 700));
    setTextColor(name, rgb(Win98AdminTheme::black));
    auto* sub = new QLabel(QStringLiteral("Admin Panel"));
    sub->setFont(Win98AdminTheme::font(10));
    setTextColor(sub, rgb(Win98AdminTheme::grey));
    lines->addWidget(name);
    lines->addWidget(sub);
    headerRow->addLayout(lines, 1);
    column->addWidget(header);

    auto* line = new Fill(Win98AdminTheme::grey);
    line->setFixedHeight(1);
    column->addWidget(line);

    // The entry list scrolls on its own; header and footer stay put.
    m_navScroll = new QScrollArea;
    m_navScroll->setObjectName(QStringLiteral("navList"));
    m_navScroll->setFrameShape(QFrame::NoFrame);
    m_navScroll->setWidgetResizable(true);
    m_navScroll->setFocusPolicy(Qt::NoFocus); // the rows are the stops, not the list
    m_navScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new Fill(Win98AdminTheme::white);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(0);
    m_navRows.clear();
    for (int i = 0; i < int(items.size()); ++i) {
        QWidget* row = _buildNavItem(QString::fromLatin1(items[size_t(i)].icon), i == selectedIndex,
                                     QString::fromUtf8(items[size_t(i)].label), [this, i] { selectRow(i); });
        // 1 pixel of margin above and below each row.
        rows->addSpacing(1);
        rows->addWidget(row);
        rows->addSpacing(1);
        m_navRows.append(row);
        static_cast<NavRow*>(row)->setOnStep([this, i](NavRow::Step step) { stepFrom(i, int(step)); });
    }
    rows->addStretch(1);
    m_navScroll->setWidget(list);
    QPalette sp = m_navScroll->viewport()->palette();
    sp.setColor(QPalette::Window, rgb(Win98AdminTheme::white));
    m_navScroll->viewport()->setPalette(sp);
    column->addWidget(m_navScroll, 1);

    // Footer.
    auto* footer = new Fill(Win98AdminTheme::silver);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(8, 8, 8, 8);
    footerColumn->setSpacing(8);
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    status->addWidget(new StatusDot(8, rgb(Win98AdminTheme::success), false), 0, Qt::AlignVCenter);
    auto* connected = new QLabel(QStringLiteral("Connected"));
    connected->setFont(Win98AdminTheme::font(10));
    setTextColor(connected, rgb(Win98AdminTheme::black));
    status->addWidget(connected, 1);
    footerColumn->addLayout(status);
    m_logout = new Win98AuthButton(QStringLiteral("LOGOUT"),
                                   [this] {
                                       if (m_onLogout)
                                           m_onLogout();
                                   },
                                   {.isLoading = false, .width = std::nullopt, .height = 28});
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    footerColumn->addWidget(m_logout);
    column->addWidget(footer);
    return sidebar;
}

QWidget* AdminMainScreen::_buildNavItem(const QString& icon, bool selected, const QString& label,
                                        std::function<void()> action)
{
    return new NavRow(icon, selected, label, std::move(action));
}

} // namespace korvane
