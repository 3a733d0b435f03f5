#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_status_bar.h"
#include "admin/ui/theme/win98_window.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "core/foundation/date_time.h"
#include "tests/support/page_stand_ins.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace korvane;

// Stand-in pages: the main window's job is to build exactly the selected one through its
// entry's factory and drop it when another is selected. Each carries a text field as view state
// and is named after its entry's label.
namespace {
int livePages = 0;
int pagesBuilt = 0;

QWidget* standInPage(int index, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromUtf8(adminPages()[size_t(index)].label));
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLineEdit(page));
    column->addStretch(1);
    ++livePages;
    ++pagesBuilt;
    QObject::connect(page, &QObject::destroyed, [] { --livePages; });
    return page;
}
} // namespace

namespace {
const QString titlePrefix = QStringLiteral("Korvane Admin v1.0 - ");

DateTime at(int second)
{
    return DateTime::local(2026, 1, 5, 10, 0, second);
}

QRgb rowColour(QWidget* row)
{
    return row->grab().toImage().pixel(2, 2);
}
} // namespace

class AdminMainScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsOnTheDashboard();
    void selectingAnEntry_data();
    void selectingAnEntry();
    void clickingTheSelectedEntryChangesNothing();
    void shortcutWriteActsLikeAClick();
    void leavingAPageDiscardsItsViewState();
    void entryListScrollsBetweenFixedHeaderAndFooter();
    void logoutRunsTheGivenAction();
    void layoutOnTheDesktop();

private:
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AdminMainScreen> m_screen;
    int m_logouts = 0;
    int m_second = 0;

    void setClock(int second)
    {
        m_second = second;
        Clock::setSource([this] { return at(m_second); });
    }
    void open(QSize size = {1280, 800})
    {
        m_screen = std::make_unique<AdminMainScreen>(*m_container, [this] { ++m_logouts; });
        m_screen->resize(size);
        m_screen->show();
        korvane::test::drainEvents();
    }
    void click(int row)
    {
        QTest::mouseClick(m_screen->navRows().at(row), Qt::LeftButton);
        korvane::test::drainEvents();
    }
    void verifySelected(int index)
    {
        QCOMPARE(m_screen->pageWindow()->title(), titlePrefix + QString::fromUtf8(adminPages()[size_t(index)].label));
        QVERIFY(m_screen->currentPage());
        QCOMPARE(m_screen->currentPage()->objectName(), QString::fromUtf8(adminPages()[size_t(index)].label));
        QCOMPARE(livePages, 1);
        const QList<QWidget*> rows = m_screen->navRows();
        QCOMPARE(rows.size(), 13);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rowColour(rows[i]), i == index ? Win98AdminTheme::navy : Win98AdminTheme::white);
    }
};

void AdminMainScreenTest::init()
{
    livePages = 0;
    pagesBuilt = 0;
    m_logouts = 0;
    setClock(0);
    m_container =
        std::make_unique<ProviderContainer>(std::vector<state::Override>{test::standInPages({}, standInPage)});
}

void AdminMainScreenTest::cleanup()
{
    m_screen.reset();
    m_container.reset();
    Clock::setSource({});
}

void AdminMainScreenTest::startsOnTheDashboard()
{
    open();
    verifySelected(0);
    QCOMPARE(m_screen->pageWindow()->title(), QStringLiteral("Korvane Admin v1.0 - Dashboard"));
    QCOMPARE(m_container->read(adminNavIndexProvider), 0);
    QCOMPARE(m_screen->statusBar()->items(), (QStringList{QStringLiteral("Ready"), QStringLiteral("Admin Mode"),
                                                          QStringLiteral("2026-01-05 10:00:00")}));
    QCOMPARE(pagesBuilt, 1);
    // The clock pane does not tick.
    setClock(30);
    QTest::qWait(20);
    korvane::test::drainEvents();
    QCOMPARE(m_screen->statusBar()->paneText(2), QStringLiteral("2026-01-05 10:00:00"));
    korvane::test::saveScreenshot(m_screen.get(), QStringLiteral("admin_main_screen"));
}

void AdminMainScreenTest::selectingAnEntry_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("Engine") << 11;
    QTest::newRow("Brain PC") << 2;
    QTest::newRow("Dev Tools, the last row") << 12;
}

void AdminMainScreenTest::selectingAnEntry()
{
    QFETCH(int, index);
    open();
    QPointer<QWidget> dashboard = m_screen->currentPage();
    setClock(5);
    click(index);
    QCOMPARE(m_container->read(adminNavIndexProvider), index);
    verifySelected(index);
    QVERIFY(dashboard.isNull()); // the previous page left the view tree
    QCOMPARE(m_screen->statusBar()->paneText(2), QStringLiteral("2026-01-05 10:00:05"));
}

void AdminMainScreenTest::clickingTheSelectedEntryChangesNothing()
{
    open();
    click(11);
    QPointer<QWidget> engine = m_screen->currentPage();
    auto* field = engine->findChild<QLineEdit*>();
    field->setText(QStringLiteral("typed"));
    const int builds = m_screen->buildCount();
    setClock(9);
    click(11);
    QCOMPARE(m_screen->buildCount(), builds);
    QCOMPARE(m_screen->currentPage(), engine.data());
    QCOMPARE(field->text(), QStringLiteral("typed"));
    QCOMPARE(m_screen->statusBar()->paneText(2), QStringLiteral("2026-01-05 10:00:00"));
    verifySelected(11);
}

void AdminMainScreenTest::shortcutWriteActsLikeAClick()
{
    open();
    // What the dashboard's shortcut buttons do.
    m_container->readNotifier(adminNavIndexProvider)->setState(4);
    korvane::test::drainEvents();
    verifySelected(4);
    QCOMPARE(m_screen->pageWindow()->title(), QStringLiteral("Korvane Admin v1.0 - Users"));
}

void AdminMainScreenTest::leavingAPageDiscardsItsViewState()
{
    open();
    click(4);
    QPointer<QWidget> users = m_screen->currentPage();
    users->findChild<QLineEdit*>()->setText(QStringLiteral("search"));
    click(0);
    QVERIFY(users.isNull());
    click(4);
    verifySelected(4);
    QCOMPARE(m_screen->currentPage()->findChild<QLineEdit*>()->text(), QString());
    QCOMPARE(pagesBuilt, 4); // dashboard, users, dashboard, users: one at a time
}

void AdminMainScreenTest::entryListScrollsBetweenFixedHeaderAndFooter()
{
    open({900, 320});
    QScrollArea* list = m_screen->navList();
    QScrollBar* bar = list->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "thirteen rows fit a 320-pixel window; the test needs them not to");
    Win98Window* nav = m_screen->navigationWindow();
    QCOMPARE(nav->height(), 320 - 16);
    Win98AuthButton* logout = m_screen->logoutButton();
    const QRect logoutRect(logout->mapTo(nav, QPoint(0, 0)), logout->size());
    QVERIFY(nav->rect().contains(logoutRect));
    QVERIFY(logout->isVisible());
    const QPoint listTop = list->mapTo(nav, QPoint(0, 0));
    QVERIFY(listTop.y() > Win98Window::titleBarHeight + 32); // below the header

    bar->setValue(bar->maximum());
    korvane::test::drainEvents();
    QCOMPARE(QRect(logout->mapTo(nav, QPoint(0, 0)), logout->size()), logoutRect);
    QCOMPARE(list->mapTo(nav, QPoint(0, 0)), listTop);
    QWidget* last = m_screen->navRows().last();
    const QRect lastInViewport(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
    QVERIFY(list->viewport()->rect().contains(lastInViewport));

    // Selecting rebuilds the list; it stays where the user scrolled it.
    const int scrolled = bar->value();
    click(12);
    QCOMPARE(m_screen->navList()->verticalScrollBar()->value(), scrolled);
    korvane::test::saveScreenshot(m_screen.get(), QStringLiteral("admin_main_screen_short"));
}

void AdminMainScreenTest::logoutRunsTheGivenAction()
{
    open();
    Win98AuthButton* logout = m_screen->logoutButton();
    QCOMPARE(logout->label(), QStringLiteral("LOGOUT"));
    QCOMPARE(logout->height(), 28);
    QVERIFY(!logout->isLoading());
    QTest::mouseClick(logout, Qt::LeftButton);
    QCOMPARE(m_logouts, 1);
    QCOMPARE(m_container->read(adminNavIndexProvider), 0);
}

void AdminMainScreenTest::layoutOnTheDesktop()
{
    open({1000, 600});
    const QImage img = m_screen->grab().toImage();
    QCOMPARE(img.pixel(3, 300), Win98AdminTheme::teal);           // margin
    QCOMPARE(img.pixel(8 + 180 + 3, 300), Win98AdminTheme::teal); // gap between the windows
    Win98Window* nav = m_screen->navigationWindow();
    Win98Window* page = m_screen->pageWindow();
    QCOMPARE(nav->geometry(), QRect(8, 8, 180, 600 - 16));
    QCOMPARE(page->geometry(), QRect(8 + 180 + 8, 8, 1000 - 16 - 180 - 8, 600 - 16));
    QCOMPARE(nav->title(), QStringLiteral("Navigation"));
    QCOMPARE(nav->icon(), QStringLiteral("folder"));
    QVERIFY(!nav->showButtons());
    QCOMPARE(page->icon(), QStringLiteral("computer"));
    QVERIFY(page->showButtons());
    // The page fills the body above the 22-pixel status bar at the bottom.
    Win98StatusBar* status = m_screen->statusBar();
    const QRect body(page->child()->mapTo(page, QPoint(0, 0)), page->child()->size());
    QCOMPARE(status->mapTo(page, QPoint(0, 0)).y() + status->height(), body.bottom() + 1);
    QCOMPARE(m_screen->currentPage()->height(), body.height() - 22);
    QCOMPARE(status->width(), body.width());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    AdminMainScreenTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "admin_main_screen_test.moc"
