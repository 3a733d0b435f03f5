// The main window with every real page over a real database file, driven by real key events:
// the Tab walk of each page (order, every pointer control reached, the dotted focus mark),
// the navigation list under the arrow keys, Space and Enter, the confirmation dialogs' surface
// and keys, one header height and a main window that keeps its size from page to page.

#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/database/database_browser_screen.h"
#include "admin/features/record_table/record_table.h"
#include "admin/page_registry.h"
#include "admin/features/brain_pc/docker_tab.h"
#include "admin/features/brain_pc/power_control_buttons.h"
#include "admin/features/notifications/notifications_screen.h"
#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_window.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

constexpr QRgb silver = Win98AdminTheme::silver;
constexpr QRgb white = Win98AdminTheme::white;

// Controls whose focus the classic look marks with the dotted rectangle (text fields show
// theirs with the navy border, lists of choices with their own frame).
bool drawsFocusMark(const QWidget* w)
{
    return !qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QPlainTextEdit*>(w) &&
           !qobject_cast<const QComboBox*>(w);
}

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString text;
    if (auto* b = qobject_cast<const Win98Button*>(w))
        text = b->label();
    else if (auto* a = qobject_cast<const Win98AuthButton*>(w))
        text = a->label();
    else if (auto* q = qobject_cast<const QAbstractButton*>(w))
        text = q->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

Win98Button* buttonLabelled(QWidget* root, const QString& label)
{
    for (auto* b : root->findChildren<Win98Button*>())
        if (b->label() == label && b->isVisible())
            return b;
    return nullptr;
}

QDialog* openDialog()
{
    QDialog* dialog = nullptr;
    waitUntil([&] {
        dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
    });
    return dialog;
}

} // namespace

class MainWindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }
    void init();
    void cleanup();

    void arrowKeysMoveTheSelection();
    void spaceAndEnterSelectAndLogOut();
    void tabWalkOfEachPage_data();
    void tabWalkOfEachPage();
    void notificationsBodyLetsTabMoveOn();
    void headersAndWindowSizeStayPut_data();
    void headersAndWindowSizeStayPut();
    void confirmationDialogs_data();
    void confirmationDialogs();
    void brainPcConfirmationsUseTheDialogSurface();
    void createUserByKeyboard();
    void enterOnTheFocusedDialogButton_data();
    void enterOnTheFocusedDialogButton();
    void usersTableActionsByKeyboard();
    void tableListAndTemplatesByKeyboard();

private:
    void select(int index)
    {
        m_fixture->container->readNotifier(adminNavIndexProvider)->setState(index);
        drainEvents(30);
    }

    std::unique_ptr<LocalDataFixture> m_fixture;
    std::unique_ptr<AdminMainScreen> m_main;
    int m_logouts = 0;
};

void MainWindowKeysTest::init()
{
    m_logouts = 0;
    m_fixture = std::make_unique<LocalDataFixture>();
    m_fixture->open();
    m_main = std::make_unique<AdminMainScreen>(*m_fixture->container, [this] { ++m_logouts; });
    m_main->resize(1280, 800);
    QVERIFY(showActive(m_main.get()));
    drainEvents(20);
}

void MainWindowKeysTest::cleanup()
{
    while (QWidget* modal = QApplication::activeModalWidget())
        delete modal;
    m_main.reset();
    m_fixture.reset();
}

void MainWindowKeysTest::arrowKeysMoveTheSelection()
{
    const QList<QWidget*> rows = m_main->navRows();
    rows[0]->setFocus();
    QTest::keyClick(rows[0], Qt::Key_Down);
    drainEvents();
    QCOMPARE(m_main->selectedIndex(), 1);
    QCOMPARE(m_fixture->container->read(adminNavIndexProvider), 1);
    QCOMPARE(m_main->pageWindow()->title(), QStringLiteral("Korvane Admin v1.0 - Quick Actions"));
    QCOMPARE(QApplication::focusWidget(), rows[1]); // the focus follows the selection
    QTest::keyClick(rows[1], Qt::Key_Up);
    drainEvents();
    QCOMPARE(m_main->selectedIndex(), 0);

    // End reaches the last row, scrolled into view in a short window; Home comes back.
    m_main->resize(1280, 360);
    drainEvents();
    QTest::keyClick(rows[0], Qt::Key_End);
    drainEvents();
    QCOMPARE(m_main->selectedIndex(), 12);
    QCOMPARE(QApplication::focusWidget(), rows[12]);
    QVERIFY(!rows[12]->visibleRegion().isEmpty());
    QTest::keyClick(rows[12], Qt::Key_Down); // past the end: nothing moves
    drainEvents();
    QCOMPARE(m_main->selectedIndex(), 12);
    QTest::keyClick(rows[12], Qt::Key_Home);
    drainEvents();
    QCOMPARE(m_main->selectedIndex(), 0);
    QVERIFY(!rows[0]->visibleRegion().isEmpty());
    QTest::keyClick(rows[0], Qt::Key_Up);
    drainEvents();
    QCOMPARE(m_main->selectedIndex(), 0);
}

void MainWindowKeysTest::spaceAndEnterSelectAndLogOut()
{
    const QList<QWidget*> rows = m_main->navRows();
    rows[4]->setFocus();
    QTest::keyClick(rows[4], Qt::Key_Space);
    drainEvents();
    QCOMPARE(m_main->pageWindow()->title(), QStringLiteral("Korvane Admin v1.0 - Users"));
    rows[11]->setFocus();
    QTest::keyClick(rows[11], Qt::Key_Return);
    drainEvents();
    QCOMPARE(m_main->selectedIndex(), 11);

    rows[12]->setFocus();
    QCOMPARE(tabFrom(), m_main->logoutButton());
    QTest::keyClick(m_main->logoutButton(), Qt::Key_Return);
    QCOMPARE(m_logouts, 1);
    QTest::keyClick(m_main->logoutButton(), Qt::Key_Space);
    QCOMPARE(m_logouts, 2);
}

void MainWindowKeysTest::tabWalkOfEachPage_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < adminNavItemCount; ++i)
        QTest::newRow(adminPages()[size_t(i)].label) << i;
}

void MainWindowKeysTest::tabWalkOfEachPage()
{
    QFETCH(int, index);
    // Rows, so that the users table shows its edit and delete icons.
    m_fixture->addUser(QStringLiteral("walk-user-1"), 1'700'000'000, QStringLiteral("Kay Board"),
                       QStringLiteral("kay@example.test"));
    m_fixture->addUser(QStringLiteral("walk-user-2"), 1'700'000'100, QStringLiteral("Tab Walker"),
                       QStringLiteral("tab@example.test"));
    select(index);
    QWidget* page = m_main->currentPage();
    QVERIFY(page);
    if (auto* users = page->findChild<QAbstractItemView*>(); users && index == 4)
        QVERIFY(waitUntil([&] { return users->model() && users->model()->rowCount() == 2; }));
    const QList<QWidget*> rows = m_main->navRows();
    QWidget* start = rows[index];
    start->setFocus();
    drainEvents();

    // Tab until the focus comes back to where it started.
    QList<QWidget*> stops;
    QWidget* previous = start;
    QImage previousFocused = pixels(start);
    QStringList unmarked;
    for (int i = 0; i < 400; ++i) {
        QWidget* w = tabFrom();
        QVERIFY2(w, "Tab left the window");
        if (drawsFocusMark(previous)) {
            const FocusMark mark = findFocusMark(pixels(previous), previousFocused);
            if (!mark.found)
                unmarked << describe(previous) + QStringLiteral(": ") + mark.reason;
        }
        if (w == start)
            break;
        QVERIFY2(!stops.contains(w), qPrintable(QStringLiteral("the walk loops at ") + describe(w)));
        QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(describe(w)));
        QVERIFY2(m_main->isAncestorOf(w), qPrintable(describe(w)));
        stops << w;
        previous = w;
        previousFocused = pixels(w);
    }
    QCOMPARE(QApplication::focusWidget(), start);
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join('\n')));

    // Reading order: the rows below, LOGOUT, the page's controls, then the rows above.
    QList<QWidget*> expectedNav;
    for (int i = index + 1; i < rows.size(); ++i)
        expectedNav << rows[i];
    expectedNav << m_main->logoutButton();
    QCOMPARE(stops.mid(0, expectedNav.size()), expectedNav);
    QCOMPARE(stops.mid(stops.size() - index), rows.mid(0, index));
    const QList<QWidget*> pageStops = stops.mid(expectedNav.size(), stops.size() - expectedNav.size() - index);
    for (QWidget* w : pageStops)
        QVERIFY2(page->isAncestorOf(w), qPrintable(describe(w)));

    // Shift+Tab walks the same stops backwards.
    for (int i = stops.size() - 1; i >= 0; --i)
        QCOMPARE(tabFrom(true), stops[i]);
    QCOMPARE(tabFrom(true), start);

    // Every control of the window that the pointer works is one the walk reaches, found by what it
    // does rather than by its class (the page window's title-bar buttons do nothing).
    const QStringList missed = unreachableControls(m_main.get(), stops + QList<QWidget*>{start}, [](const QWidget* w) {
        return w->objectName().startsWith(QLatin1String("titleButton_"));
    });
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
}

void MainWindowKeysTest::notificationsBodyLetsTabMoveOn()
{
    select(8);
    auto* page = qobject_cast<NotificationsScreen*>(m_main->currentPage());
    QVERIFY(page);
    QPlainTextEdit* body = page->bodyField();
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("Hi"));
    QWidget* next = tabFrom();
    QVERIFY(next != body);
    QVERIFY(!body->toPlainText().contains('\t'));
    QCOMPARE(tabFrom(true), body);
}

void MainWindowKeysTest::headersAndWindowSizeStayPut_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default 1280x800") << QSize(1280, 800);
    QTest::newRow("small 900x560") << QSize(900, 560);
}

void MainWindowKeysTest::headersAndWindowSizeStayPut()
{
    QFETCH(QSize, size);
    m_main->resize(size);
    drainEvents();
    QMap<QString, int> headerHeights;
    QMap<QString, int> headerTops;
    QStringList grown;
    QStringList clipped;
    for (int i = 0; i < adminNavItemCount; ++i) {
        select(i);
        const QString label = QString::fromUtf8(adminPages()[size_t(i)].label);
        QWidget* page = m_main->currentPage();
        if (m_main->size() != size)
            grown << QStringLiteral("%1: %2x%3").arg(label).arg(m_main->width()).arg(m_main->height());
        if (size == QSize(1280, 800)) {
            const QSize need = page->minimumSizeHint();
            if (need.width() > page->width() || need.height() > page->height())
                clipped << QStringLiteral("%1 needs %2x%3").arg(label).arg(need.width()).arg(need.height());
            saveScreenshot(m_main.get(), QStringLiteral("main_window_%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        // The header bar of the administration pages (the Brain PC and task-queue pages draw their
        // own): the same height, and at the same place, on every page.
        if (auto* header = page->findChild<Win98PageHeader*>()) {
            headerHeights[label] = header->height();
            headerTops[label] = header->mapTo(m_main.get(), QPoint(0, 0)).y();
        }
        m_main->resize(size); // a grown window would hide the next page's growth
        drainEvents();
    }
    QVERIFY2(grown.isEmpty(), qPrintable(grown.join(", ")));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(", ")));
    QCOMPARE(headerHeights.size(), 11);
    for (auto it = headerHeights.cbegin(); it != headerHeights.cend(); ++it) {
        QVERIFY2(it.value() == Win98PageHeader::barHeight(),
                 qPrintable(QStringLiteral("%1 header %2 high").arg(it.key()).arg(it.value())));
        QVERIFY2(headerTops[it.key()] == headerTops["Dashboard"],
                 qPrintable(QStringLiteral("%1 header at y=%2").arg(it.key()).arg(headerTops[it.key()])));
    }
}

void MainWindowKeysTest::confirmationDialogs_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("onSilver");
    QTest::newRow("Quick Actions: kill switch") << 1 << "ACTIVATE KILL SWITCH" << true;
    QTest::newRow("Quick Actions: disable sync") << 1 << "Disable Sync" << false;
    QTest::newRow("Quick Actions: disable signups") << 1 << "Disable Signups" << false;
    QTest::newRow("Quick Actions: soft update") << 1 << "Send Soft Update" << false;
    QTest::newRow("Quick Actions: hard update") << 1 << "Send Hard Update" << false;
    QTest::newRow("Users: add user") << 4 << "Add User" << true;
    QTest::newRow("Notifications: send now") << 8 << "Send Now" << false;
    QTest::newRow("Dev Tools: clear weights") << 12 << "Clear Weight Data" << true;
    QTest::newRow("Dev Tools: clear exercises") << 12 << "Clear Exercises" << true;
    QTest::newRow("Dev Tools: reset") << 12 << "RESET ALL DATA" << true;
}

void MainWindowKeysTest::confirmationDialogs()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(bool, onSilver);
    select(page);
    Win98Button* opener = buttonLabelled(m_main->currentPage(), button);
    QVERIFY2(opener, qPrintable(button));
    opener->setFocus();
    QTest::keyClick(opener, Qt::Key_Space);
    QPointer<QDialog> dialog = openDialog();
    QVERIFY(dialog);
    drainEvents();
    // One grab both saved and read.
    const QImage image =
        saveScreenshot(dialog, QStringLiteral("dialog_%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(':'))
            .convertToFormat(QImage::Format_ARGB32);

    const QRgb surface = onSilver ? silver : white;
    QCOMPARE(image.pixel(2, 2), surface);
    QCOMPARE(image.pixel(dialog->width() / 2, dialog->height() - 3), surface);
    // A raised silver confirm button stands out from the white surface.
    for (auto* b : dialog->findChildren<ThemedButton*>()) {
        if (b->kind() != ThemedButton::Kind::Raised)
            continue;
        const QRgb face = pixels(b).pixel(b->width() / 2, 2);
        QCOMPARE(face, b->background().rgb());
        if (!onSilver)
            QVERIFY(face != surface);
    }
    // The focus is inside the dialog, on its first field where it has one.
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    if (auto* field = dialog->findChild<QLineEdit*>())
        QCOMPARE(QApplication::focusWidget(), field);
    // Escape closes it as Cancel does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
}

void MainWindowKeysTest::brainPcConfirmationsUseTheDialogSurface()
{
    PowerControlButtons power(*m_fixture->container);
    DockerTab docker(*m_fixture->container);
    power.resize(600, 100);
    QVERIFY(showActive(&power));
    const QList<QPointer<ConfirmDialog>> dialogs{
        power._confirmAction(QStringLiteral("Reboot Brain PC"), QStringLiteral("Reboot?"), [] {}),
        docker._handleContainerAction(DockerContainer(QStringLiteral("c1"), QStringLiteral("korvane-api"),
                                                      QStringLiteral("img"), QStringLiteral("running"),
                                                      QStringLiteral("Up")))};
    for (const QPointer<ConfirmDialog>& dialog : dialogs) {
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog, korvane::test::waitMs(5000)));
        QCOMPARE(pixels(dialog).pixel(2, 2), white);
        QVERIFY(pixels(dialog->confirmButton()).pixel(dialog->confirmButton()->width() / 2, 2) != white);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    }
}

void MainWindowKeysTest::createUserByKeyboard()
{
    select(4);
    Win98Button* add = buttonLabelled(m_main->currentPage(), QStringLiteral("Add User"));
    QVERIFY(add);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    QPointer<QDialog> dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
    auto* fullName = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(fullName);
    QTest::keyClicks(fullName, QStringLiteral("Kay Board"));
    auto* email = qobject_cast<QLineEdit*>(tabFrom());
    QVERIFY(email && email != fullName);
    QTest::keyClicks(email, QStringLiteral("kay@example.test"));
    // Tab runs on to Cancel and then Create, after the fields.
    auto* cancel = qobject_cast<ThemedButton*>(tabFrom());
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(qobject_cast<ThemedButton*>(tabFrom())->text(), QStringLiteral("Create"));
    QCOMPARE(tabFrom(), fullName);

    QTest::keyClick(fullName, Qt::Key_Return); // Enter in a field creates
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    const auto users = m_fixture->data(allUsersProvider);
    QCOMPARE(users.size(), size_t(1));
    QCOMPARE(users.front().fullName, std::optional<QString>(QStringLiteral("Kay Board")));
    QCOMPARE(users.front().email, std::optional<QString>(QStringLiteral("kay@example.test")));
}

void MainWindowKeysTest::enterOnTheFocusedDialogButton_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("usersAfter");
    QTest::newRow("Enter on Cancel closes and writes nothing") << "Cancel" << 0;
    QTest::newRow("Enter on Create creates") << "Create" << 1;
}

void MainWindowKeysTest::enterOnTheFocusedDialogButton()
{
    QFETCH(QString, focused);
    QFETCH(int, usersAfter);
    select(4);
    Win98Button* add = buttonLabelled(m_main->currentPage(), QStringLiteral("Add User"));
    QVERIFY(add);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    QPointer<QDialog> dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kay Board"));
    QTest::keyClicks(tabFrom(), QStringLiteral("kay@example.test"));
    // Tab on to the button, then Enter: that button answers, not the dialog's default.
    QWidget* button = tabFrom();
    while (button && qobject_cast<ThemedButton*>(button) && static_cast<ThemedButton*>(button)->text() != focused)
        button = tabFrom();
    auto* themed = qobject_cast<ThemedButton*>(button);
    QVERIFY(themed);
    QCOMPARE(themed->text(), focused);
    QTest::keyClick(themed, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    drainEvents();
    QCOMPARE(m_fixture->data(allUsersProvider).size(), size_t(usersAfter));
}

void MainWindowKeysTest::usersTableActionsByKeyboard()
{
    m_fixture->addUser(QStringLiteral("key-user"), 1'700'000'000, QStringLiteral("Kay Board"),
                       QStringLiteral("kay@example.test"));
    select(4);
    auto* table = m_main->currentPage()->findChild<RecordTableView*>();
    QVERIFY(table);
    QVERIFY(waitUntil([&] { return table->model() && table->model()->rowCount() == 1; }));
    // Tab reaches the table; the keys stay on it (no cell's text field takes them).
    QWidget* w = m_main->navRows()[4];
    w->setFocus();
    for (int i = 0; i < 40 && w != table; ++i)
        w = tabFrom();
    QCOMPARE(QApplication::focusWidget(), table);
    QVERIFY(table->currentIndex().isValid());

    // End goes to the cell of actions, on its first icon: Enter edits that user.
    QTest::keyClick(table, Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), table);
    QVERIFY(table->recordModel()->kind(table->currentIndex().column()) == CellKind::Actions);
    QCOMPARE(table->currentAction(), 0);
    QTest::keyClick(table, Qt::Key_Return);
    QPointer<QDialog> dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit User"));
    QVERIFY(waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    drainEvents();
    QVERIFY(showActive(m_main.get())); // where the focus goes after a dialog is not this test's

    // Right moves the mark to the delete icon, Space deletes (after its confirmation).
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->currentAction(), 1);
    // The dotted mark sits round the delete icon, and goes with the focus.
    drainEvents();
    const QImage marked = saveScreenshot(table->viewport(), QStringLiteral("users_table_delete_marked"))
                              .convertToFormat(QImage::Format_ARGB32);
    m_main->navRows()[4]->setFocus();
    drainEvents();
    const FocusMark mark = findFocusMark(pixels(table->viewport()), marked);
    QVERIFY2(mark.found, qPrintable(mark.reason));
    const QRect icon = table->actionRect(0, QStringLiteral("delete"));
    QVERIFY(mark.rect.contains(icon));
    QVERIFY(mark.rect.width() <= icon.width() + 6);
    table->setFocus(Qt::TabFocusReason);
    QCOMPARE(table->currentAction(), 1);
    QTest::keyClick(table, Qt::Key_Space);
    dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete User"));
    QVERIFY(waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    QCOMPARE(m_fixture->data(allUsersProvider).size(), size_t(1));
    QVERIFY(showActive(m_main.get()));

    // Left from the first icon moves on to the cell before; Tab leaves the table.
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_Left);
    QTest::keyClick(table, Qt::Key_Left);
    QVERIFY(table->recordModel()->kind(table->currentIndex().column()) != CellKind::Actions);
    QWidget* after = tabFrom();
    QVERIFY(after != table && !table->isAncestorOf(after));

    // A click on a selectable cell opens its text field; Tab leaves the table from there too.
    int mono = 0;
    while (mono < table->model()->columnCount() && table->recordModel()->kind(mono) != CellKind::Mono)
        ++mono;
    QVERIFY(mono < table->model()->columnCount());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, mono)).center());
    QVERIFY(waitUntil([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    QVERIFY(table->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(tabFrom(), after);
}

void MainWindowKeysTest::tableListAndTemplatesByKeyboard()
{
    select(10);
    auto* entry = m_main->currentPage()->findChild<QWidget*>(QStringLiteral("tableEntry:weight_entries"));
    QVERIFY(entry);
    QWidget* w = m_main->navRows()[10];
    w->setFocus();
    for (int i = 0; i < 40 && w != entry; ++i)
        w = tabFrom();
    QCOMPARE(QApplication::focusWidget(), entry);
    saveScreenshot(m_main->currentPage(), QStringLiteral("database_table_list_focused"));
    QTest::keyClick(entry, Qt::Key_Space);
    drainEvents();
    QCOMPARE(m_fixture->container->read(selectedTableProvider), QStringLiteral("weight_entries"));
    auto* exercises = m_main->currentPage()->findChild<QWidget*>(QStringLiteral("tableEntry:exercises"));
    QVERIFY(exercises);
    exercises->setFocus(Qt::TabFocusReason);
    QTest::keyClick(exercises, Qt::Key_Return);
    drainEvents();
    QCOMPARE(m_fixture->container->read(selectedTableProvider), QStringLiteral("exercises"));

    select(8);
    auto* page = qobject_cast<NotificationsScreen*>(m_main->currentPage());
    QVERIFY(page);
    auto* reminder = page->findChild<QWidget*>(QStringLiteral("template:Workout Reminder"));
    QVERIFY(reminder);
    w = m_main->navRows()[8];
    w->setFocus();
    for (int i = 0; i < 40 && w != reminder; ++i)
        w = tabFrom();
    QCOMPARE(QApplication::focusWidget(), reminder);
    saveScreenshot(page, QStringLiteral("notification_template_focused"));
    QTest::keyClick(reminder, Qt::Key_Return);
    QCOMPARE(page->titleField()->text(), QStringLiteral("Workout Reminder"));
    QCOMPARE(page->bodyField()->toPlainText(), QStringLiteral("Don't forget your workout today!"));
}

QTEST_MAIN(MainWindowKeysTest)
#include "main_window_keys_test.moc"
