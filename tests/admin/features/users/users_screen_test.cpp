// The users page against a real database file: the table's cells, the create, edit and delete
// dialogs with what they store, and the failures that leave a dialog open.

#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/ui/theme/bounded_text_label.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/features/record_table/record_table.h"
#include "admin/features/users/users_screen.h"
#include "core/platform/debug_console.h"
#include "tests/admin/ui/theme/pixel_helpers.h"
#include "tests/support/screenshot.h"
#include "tests/support/tool_tip.h"
#include "admin/ui/theme/plain_text.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QWindow>
#include <QTest>

using namespace korvane;
using korvane::test::LocalDataFixture;

namespace {
constexpr std::int64_t t0 = 1'767'225'600; // 2026-01-01 00:00:00 UTC

QString localDate(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

class TestUsersScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalDataFixture> f;
    std::unique_ptr<UsersScreen> page;

    UsersScreen* open()
    {
        page = std::make_unique<UsersScreen>(*f->container);
        page->resize(1080, 700);
        page->show();
        waitForTable();
        return page.get();
    }
    // Waits until the users list settled and the page shows it.
    void waitForTable()
    {
        f->settled(allUsersProvider);
        test::drainEvents();
    }
    QString cell(int row, int column) const { return page->model()->index(row, column).data().toString(); }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            out << cell(r, c);
        return out;
    }
    ConfirmDialog* dialog(const char* name) const { return page->findChild<ConfirmDialog*>(QString::fromLatin1(name)); }
    static Win98TextField* field(ConfirmDialog* d, const char* name)
    {
        return d->findChild<Win98TextField*>(QString::fromLatin1(name));
    }
    static void type(ConfirmDialog* d, const char* name, const QString& text)
    {
        QLineEdit* edit = field(d, name)->lineEdit();
        edit->clear();
        if (!text.isEmpty())
            QTest::keyClicks(edit, text);
    }
    // Clicks the confirming button and waits until the dialog closed or its write failed.
    static bool confirm(ConfirmDialog* d)
    {
        QPointer<ConfirmDialog> p(d);
        p->confirmButton()->click();
        return test::waitUntil([&] { return !p || p->confirmButton()->isEnabled(); });
    }
    void clickAction(int row, const char* action)
    {
        const QRect r = page->table()->actionRect(row, QString::fromLatin1(action));
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, r.center());
        test::drainEvents();
    }

private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }
    void init() { f = std::make_unique<LocalDataFixture>(); }
    void cleanup()
    {
        page.reset();
        f.reset();
        Clock::setSource({});
    }

    void cellsShowTheProfiles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shownId");
        QTest::newRow("eight characters whole") << "12345678"
                                                << "12345678";
        QTest::newRow("nine characters cut") << "123456789"
                                             << "12345678...";
        QTest::newRow("a millisecond id cut") << "1767225600123"
                                              << "17672256...";
    }
    void cellsShowTheProfiles()
    {
        QFETCH(QString, id);
        QFETCH(QString, shownId);
        f->addUser(id, t0, QStringLiteral("Ann Lee"), QStringLiteral("ann@korvane.test"));
        f->addUser("nulls", t0 - 86400 * 40);
        f->raw().exec("UPDATE user_profiles SET onboarding_complete = 1, account_type = 'trainer' WHERE id = 'nulls'");
        open();
        QCOMPARE(page->shownState(), QString("table"));
        QCOMPARE(page->model()->headings(),
                 (QStringList{"ID", "Name", "Email", "Type", "Onboarding", "Created", "Actions"}));
        QCOMPARE(page->model()->rowCount(), 2);
        // Newest first.
        QCOMPARE(column(0), (QStringList{shownId, "nulls"}));
        QCOMPARE(column(1), (QStringList{"Ann Lee", "-"}));
        QCOMPARE(column(2), (QStringList{"ann@korvane.test", "-"}));
        QCOMPARE(column(3), (QStringList{"SOLO", "TRAINER"}));
        QCOMPARE(column(4), (QStringList{"PENDING", "DONE"}));
        QCOMPARE(column(5), (QStringList{localDate(t0), localDate(t0 - 86400 * 40)}));
        const QModelIndex pending = page->model()->index(0, 4);
        const QModelIndex done = page->model()->index(1, 4);
        QCOMPARE(pending.data(ChipBackgroundRole).value<QColor>(), QColor(Win98AdminTheme::warning));
        QCOMPARE(done.data(ChipBackgroundRole).value<QColor>(), QColor(Win98AdminTheme::success));
        QCOMPARE(page->model()->index(0, 3).data(ChipBackgroundRole).value<QColor>(), QColor(Win98AdminTheme::navy));
        QCOMPARE(page->model()->index(0, 0).data(Qt::FontRole).value<QFont>().family(), QString("Courier New"));
        // The id is the one selectable cell.
        QVERIFY(page->model()->flags(page->model()->index(0, 0)) & Qt::ItemIsEditable);
        QVERIFY(!(page->model()->flags(page->model()->index(0, 1)) & Qt::ItemIsEditable));
        // A click on it opens a read-only field holding the shown text, to select from.
        const QRect idCell = page->table()->visualRect(page->model()->index(0, 0));
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, idCell.center());
        test::drainEvents();
        auto* editor = page->table()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->isReadOnly());
        QCOMPARE(editor->text(), shownId);
    }

    void emptyListOffersTheFirstUser()
    {
        open();
        QCOMPARE(page->shownState(), QString("empty"));
        auto* first = page->findChild<Win98Button*>("createFirstUserButton");
        QVERIFY(first && first->isVisible());
        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(dialog("createUserDialog"));
        test::saveScreenshot(page.get(), "users_empty");
    }

    void createStoresTheFieldsAsTypedAndNullWhenEmpty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedEmail");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "NULL"
                                    << "NULL";
        QTest::newRow("untrimmed") << "  Ann  "
                                   << "not an address"
                                   << "  Ann  "
                                   << "not an address";
    }
    void createStoresTheFieldsAsTypedAndNullWhenEmpty()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, storedName);
        QFETCH(QString, storedEmail);
        Clock::setSource([] { return DateTime::fromMillisecondsSinceEpoch(1'767'225'600'123); });
        open();
        int statsChanges = 0;
        auto sub = f->container->subscribe(systemStatsProvider, [&] { ++statsChanges; });
        f->settled(systemStatsProvider);
        statsChanges = 0;

        QTest::mouseClick(page->findChild<Win98Button*>("addUserButton"), Qt::LeftButton);
        QPointer<ConfirmDialog> d = dialog("createUserDialog");
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Create User"));
        QCOMPARE(d->confirmButton()->text(), QString("Create"));
        QCOMPARE(field(d, "fullNameField")->text(), QString());
        QCOMPARE(field(d, "emailField")->text(), QString());
        type(d, "fullNameField", name);
        type(d, "emailField", email);
        QVERIFY(confirm(d));
        QVERIFY(test::waitUntil([&] { return !d; }));

        test::RawDb raw = f->raw();
        QCOMPARE(raw.column("SELECT id FROM user_profiles"), QStringList{"1767225600123"});
        QCOMPARE(raw.scalar("SELECT full_name FROM user_profiles"), storedName);
        QCOMPARE(raw.scalar("SELECT email FROM user_profiles"), storedEmail);
        QCOMPARE(raw.scalar("SELECT account_type || goal || onboarding_complete FROM user_profiles"),
                 QString("solomaintain0"));

        waitForTable();
        QCOMPARE(page->shownState(), QString("table"));
        QCOMPARE(cell(0, 0), QString("17672256..."));
        if (name.isEmpty()) {
            QCOMPARE(cell(0, 1), QString("-"));
            QCOMPARE(cell(0, 2), QString("-"));
            // Without a name the delete dialog names the id.
            clickAction(0, "delete");
            QCOMPARE(dialog("deleteUserDialog")->messageLabel()->text(),
                     QString("Delete \"1767225600123\"? This cannot be undone."));
        }
        f->settled(systemStatsProvider);
        QVERIFY(statsChanges > 0); // the statistics were invalidated
        QCOMPARE(f->data(systemStatsProvider).totalUsers, 1);
    }

    void editStoresBothFieldsAndLeavesTheRest()
    {
        f->addUser("u1", t0, QStringLiteral("Ann Lee"), QStringLiteral("ann@korvane.test"));
        f->raw().exec("UPDATE user_profiles SET updated_at = 1700000000, goal = 'lose' WHERE id = 'u1'");
        open();
        int statsChanges = 0;
        auto sub = f->container->subscribe(systemStatsProvider, [&] { ++statsChanges; });
        f->settled(systemStatsProvider);
        test::drainEvents();
        statsChanges = 0;

        clickAction(0, "edit");
        QPointer<ConfirmDialog> d = dialog("editUserDialog");
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Edit User"));
        QCOMPARE(d->confirmButton()->text(), QString("Save"));
        QCOMPARE(field(d, "fullNameField")->text(), QString("Ann Lee"));
        QCOMPARE(field(d, "emailField")->text(), QString("ann@korvane.test"));
        test::saveScreenshot(d, "users_edit_dialog");
        type(d, "fullNameField", "");
        type(d, "emailField", "ann.lee@korvane.test");
        QVERIFY(confirm(d));
        QVERIFY(test::waitUntil([&] { return !d; }));

        test::RawDb raw = f->raw();
        QCOMPARE(raw.scalar("SELECT full_name FROM user_profiles"), QString("NULL"));
        QCOMPARE(raw.scalar("SELECT email FROM user_profiles"), QString("ann.lee@korvane.test"));
        QCOMPARE(raw.scalar("SELECT updated_at || goal FROM user_profiles"), QString("1700000000lose"));
        waitForTable();
        QCOMPARE(cell(0, 1), QString("-"));
        QCOMPARE(cell(0, 2), QString("ann.lee@korvane.test"));
        test::drainEvents();
        QCOMPARE(statsChanges, 0); // an edit leaves the statistics alone
    }

    void deleteRemovesTheProfile()
    {
        f->addUser("keep", t0 - 100, QStringLiteral("Keep"));
        f->addUser("gone", t0, QStringLiteral("Gone Soon"));
        open();
        clickAction(0, "delete");
        QPointer<ConfirmDialog> d = dialog("deleteUserDialog");
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Delete User"));
        QCOMPARE(d->messageLabel()->text(), QString("Delete \"Gone Soon\"? This cannot be undone."));
        QCOMPARE(d->confirmButton()->background(), QColor(Win98AdminTheme::danger));
        test::saveScreenshot(d, "users_delete_dialog");
        QVERIFY(confirm(d));
        QVERIFY(test::waitUntil([&] { return !d; }));
        QCOMPARE(f->raw().column("SELECT id FROM user_profiles"), QStringList{"keep"});
        waitForTable();
        QCOMPARE(column(0), QStringList{"keep"});
        QCOMPARE(f->data(systemStatsProvider).totalUsers, 1);
    }

    // A write the database refuses keeps its dialog open with what was typed and says why in a
    // red snack bar over it; the rows stay as they were and the debug line is still written.
    void refusedWriteKeepsTheDialogAndSaysWhy_data()
    {
        QTest::addColumn<QString>("write"); // create, edit or delete
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("debugDetail");
        QTest::newRow("delete of a user with weight entries")
            << "delete"
            << "The user still has records (such as weight entries) that refer to them."
            << "FOREIGN KEY";
        QTest::newRow("create with a taken id") << "create"
                                                << "A user with this id already exists."
                                                << "UNIQUE";
        QTest::newRow("edit while another program locks the file")
            << "edit"
            << "Another program is using the database file. Try again."
            << "locked";
    }
    void refusedWriteKeepsTheDialogAndSaysWhy()
    {
        QFETCH(QString, write);
        QFETCH(QString, reason);
        QFETCH(QString, debugDetail);
        f->addUser("1767225600123", t0, QStringLiteral("Has Weights"));
        f->raw().exec("INSERT INTO weight_entries (id, user_id, weight_kg, date) "
                      "VALUES ('w1', '1767225600123', 80, 1767225600)");
        Clock::setSource([] { return DateTime::fromMillisecondsSinceEpoch(1'767'225'600'123); });
        open();
        std::unique_ptr<test::RawDb> locker;
        QPointer<ConfirmDialog> d;
        if (write == "create") {
            d = page->_showCreateUserDialog();
            type(d, "fullNameField", "Second");
        } else {
            clickAction(0, write == "edit" ? "edit" : "delete");
            d = dialog(write == "edit" ? "editUserDialog" : "deleteUserDialog");
            if (write == "edit") {
                type(d, "fullNameField", "Renamed");
                f->db().connection()->setBusyTimeoutMs(0);
                locker = std::make_unique<test::RawDb>(f->temp().dbPath());
                locker->exec("BEGIN EXCLUSIVE");
            }
        }
        QVERIFY(d);
        DebugConsoleCapture console;
        d->confirmButton()->click();
        QVERIFY(test::waitUntil([&] { return SnackBar::current(d) != nullptr; }));
        SnackBar* bar = SnackBar::current(d);
        QVERIFY(d && d->isVisible());
        QCOMPARE(bar->window(), d.data());
        QVERIFY(d->confirmButton()->isEnabled()); // the next click tries again
        if (write != "delete")
            QCOMPARE(field(d, "fullNameField")->text(), QString(write == "edit" ? "Renamed" : "Second"));
        QCOMPARE(bar->text(), reason);
        QCOMPARE(bar->background(), SnackBar::colorFor(SnackBarKind::Error));
        if (write == "delete") {
            const QImage shot = test::saveScreenshot(d, "users_write_refused");
            const QPoint inBar = bar->mapTo(d, QPoint(6, bar->height() / 2));
            QCOMPARE(shot.pixelColor(inBar * shot.devicePixelRatio()), SnackBar::colorFor(SnackBarKind::Error));
        }
        const QStringList lines = console.withPrefix("Unhandled Exception: ");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(debugDetail), qPrintable(lines.first()));
        if (locker)
            locker->exec("COMMIT");
        QCOMPARE(f->raw().column("SELECT id || ' ' || full_name FROM user_profiles"),
                 QStringList{"1767225600123 Has Weights"});
        test::drainEvents();
        QCOMPARE(column(0), QStringList{"17672256..."});
    }

    // Another program (a real second process) holds the file while Create runs: the statement
    // gives up after its short wait, the dialog stays with the typed fields and the reason over
    // it, a click made during the wait reaches the dialog's modality rather than the page behind
    // it, and the next Create, once the file is free, stores what was typed.
    void createWhileAnotherProgramHoldsTheFile()
    {
        open();
        QProcess peer;
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QStringLiteral(KORVANE_DB_PEER), {"lock", f->temp().dbPath()});
        QVERIFY(peer.waitForStarted());
        auto tell = [&peer](const QByteArray& command) {
            peer.write(command + "\n");
            while (!peer.canReadLine())
                if (!peer.waitForReadyRead(30000))
                    return QByteArray("no answer");
            return peer.readLine().trimmed();
        };
        QCOMPARE(tell("write"), QByteArray("write done"));
        f->db().connection()->setBusyTimeoutMs(100);

        QPointer<ConfirmDialog> d = page->_showCreateUserDialog();
        type(d, "fullNameField", "Ada Lovelace");
        type(d, "emailField", "ada@korvane.test");
        // While the statement waits, a click lands on "Add User" behind the dialog; it is
        // delivered once the event loop turns again.
        auto* add = page->findChild<QWidget*>("addUserButton");
        QVERIFY(add);
        const QPointF at = add->mapTo(page.get(), add->rect().center());
        QWindow* window = page->windowHandle();
        int posted = 0;
        f->db().connection()->setStatementObserver([&](const QString& sql) {
            if (!sql.startsWith("INSERT INTO \"user_profiles\"") || posted++)
                return;
            const QPointF global = page->mapToGlobal(at);
            QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                                Qt::NoButton, Qt::NoModifier));
        });
        DebugConsoleCapture console;
        d->confirmButton()->click();
        QVERIFY(test::waitUntil([&] { return SnackBar::current(d) != nullptr; }));
        test::drainEvents();
        QCOMPARE(posted, 1);
        QVERIFY(d && d->isVisible());
        QCOMPARE(page->findChildren<ConfirmDialog*>().size(), 1); // the click opened no second dialog
        QCOMPARE(SnackBar::current(d)->text(), QString("Another program is using the database file. Try again."));
        QCOMPARE(field(d, "fullNameField")->text(), QString("Ada Lovelace"));
        QCOMPARE(field(d, "emailField")->text(), QString("ada@korvane.test"));
        QCOMPARE(f->raw().scalar("SELECT count(*) FROM user_profiles"), QString("0"));

        QCOMPARE(tell("release"), QByteArray("release done"));
        QVERIFY(confirm(d));
        QVERIFY(test::waitUntil([&] { return !d; }));
        QCOMPARE(f->raw().column("SELECT full_name || ' ' || email FROM user_profiles"),
                 QStringList{"Ada Lovelace ada@korvane.test"});
        peer.write("quit\n");
        QVERIFY(peer.waitForFinished(30000) || peer.state() == QProcess::NotRunning);
    }

    // Names and addresses are shown as they are stored: markup is text, not formatting or images.
    void markupInAProfileShowsAsText()
    {
        const QString image = test::testOutputDir() + QStringLiteral("/users_red.png");
        QImage red(120, 120, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(image));
        const QString name = QStringLiteral("<b>x</b><img src='%1'>").arg(image);
        f->addUser("u1", t0, name, QStringLiteral("<i>ann</i>@korvane.test"));
        open();
        QCOMPARE(cell(0, 1), name);
        QCOMPARE(cell(0, 2), QString("<i>ann</i>@korvane.test"));

        clickAction(0, "delete");
        ConfirmDialog* d = dialog("deleteUserDialog");
        QVERIFY(d);
        auto* message = qobject_cast<BoundedTextLabel*>(d->messageLabel());
        QVERIFY(message);
        const QString expected = QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(name);
        QCOMPARE(message->text(), expected);
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(message->shownLines().join(QString()), expected);
        const QImage shot = test::saveScreenshot(d, "users_delete_dialog_markup");
        const QRect area(message->mapTo(d, QPoint(0, 0)), message->size());
        // No image was loaded into the message: not one red pixel, and the label is text-high.
        QCOMPARE(test::countPixels(shot, area, [](QRgb px) { return test::isReddish(px); }), 0);
        QVERIFY(message->height() < 120);
        d->cancelButton()->click();

        clickAction(0, "edit");
        ConfirmDialog* edit = dialog("editUserDialog");
        QVERIFY(edit);
        QCOMPARE(field(edit, "fullNameField")->text(), name);
        edit->cancelButton()->click();
    }

    // A 40,000-character address is stored whole (no silent cut at QLineEdit's 32,767), edited
    // without loss, and elided in the table with the whole value as its tool tip.
    void longAddressIsKeptWholeAndElidedInTheTable()
    {
        const QString email = QString(40000 - 13, QChar('a')) + QStringLiteral("@korvane.test");
        QCOMPARE(email.size(), 40000);
        Clock::setSource([] { return DateTime::fromMillisecondsSinceEpoch(1'767'225'600'123); });
        open();
        QTest::mouseClick(page->findChild<Win98Button*>("addUserButton"), Qt::LeftButton);
        QPointer<ConfirmDialog> d = dialog("createUserDialog");
        QVERIFY(d);
        type(d, "fullNameField", "Long Address");
        QLineEdit* mail = field(d, "emailField")->lineEdit();
        QApplication::clipboard()->setText(email);
        mail->setFocus();
        QTest::keyClick(mail, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(mail->text().size(), 40000);
        QVERIFY(confirm(d));
        QVERIFY(test::waitUntil([&] { return !d; }));
        QCOMPARE(f->raw().scalar("SELECT length(email) FROM user_profiles"), QString("40000"));
        QCOMPARE(f->raw().scalar("SELECT email FROM user_profiles"), email);

        waitForTable();
        QCOMPARE(cell(0, 2), email);
        RecordTableView* table = page->table();
        QVERIFY(table->columnWidth(2) <= RecordTableView::maxColumnWidth);
        // Every column stays on screen; the actions are still drawn and clickable.
        const QRect actions = table->visualRect(page->model()->index(0, 6));
        QVERIFY2(actions.left() < table->viewport()->width(), qPrintable(QString::number(actions.left())));
        const QImage shot = test::saveScreenshot(page.get(), "users_long_address");
        const QRect del = table->actionRect(0, "delete");
        const QRect delOnPage(table->viewport()->mapTo(page.get(), del.topLeft()), del.size());
        QVERIFY(test::countPixels(shot, delOnPage, [](QRgb px) { return test::isReddish(px); }) > 0);
        const QModelIndex emailCell = page->model()->index(0, 2);
        QVERIFY(RecordCellDelegate::shownText(emailCell, table->visualRect(emailCell)).endsWith(QChar(0x2026)));
        const QPoint at = table->visualRect(emailCell).center();
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        QCOMPARE(QToolTip::text(), email);
        QToolTip::hideText();

        // Editing with the field untouched writes the same 40,000 characters back.
        clickAction(0, "edit");
        QPointer<ConfirmDialog> e = dialog("editUserDialog");
        QVERIFY(e);
        QCOMPARE(field(e, "emailField")->text(), email);
        QVERIFY(confirm(e));
        QVERIFY(test::waitUntil([&] { return !e; }));
        QCOMPARE(f->raw().scalar("SELECT email FROM user_profiles"), email);
    }

    // Long names and addresses give way: the edit and delete icons stay inside the table at any
    // width, and in the same place after a reload; a cut id shows its whole value as tool tip.
    void actionsStayInViewAndCutIdsShowTheirValue()
    {
        f->addUser("1797490061629", t0, QString(300, QChar('N')), QString(400, QChar('e')) + "@korvane.test");
        f->addUser("u2", t0 - 60, QStringLiteral("Short"), QStringLiteral("s@korvane.test"));
        open();
        RecordTableView* table = page->table();
        const auto checkActions = [&](const char* shot) {
            test::drainEvents();
            for (int row = 0; row < 2; ++row) {
                const QRect del = table->actionRect(row, "delete");
                QVERIFY2(
                    table->viewport()->rect().contains(del),
                    qPrintable(
                        QStringLiteral("%1 at %2 in %3").arg(row).arg(del.right()).arg(table->viewport()->width())));
            }
            QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
            const QImage image = test::saveScreenshot(page.get(), QString::fromLatin1(shot));
            const QRect del = table->actionRect(0, "delete");
            const QRect onPage(table->viewport()->mapTo(page.get(), del.topLeft()), del.size());
            QVERIFY(test::countPixels(image, onPage, [](QRgb px) { return test::isReddish(px); }) > 0);
        };
        for (int width : {1080, 760}) {
            page->resize(width, 700);
            checkActions(width == 760 ? "users_long_cells_narrow" : "users_long_cells");
        }
        const QRect before = table->actionRect(0, "edit");
        QTest::mouseClick(page->findChild<Win98Button*>("refreshButton"), Qt::LeftButton);
        waitForTable();
        QVERIFY(test::waitUntil([&] { return page->shownState() == QLatin1String("table"); }));
        test::drainEvents();
        QCOMPARE(table->actionRect(0, "edit"), before);
        checkActions("users_long_cells_reloaded");

        // The id column shows 8 characters and tells the whole id.
        QCOMPARE(cell(0, 0), QStringLiteral("17974900..."));
        const QPoint at = table->visualRect(page->model()->index(0, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), plainToolTip(QStringLiteral("1797490061629")));
        test::hideToolTipNow();
    }

    void failingListShowsTheErrorAndRefreshRetries()
    {
        f->addUser("u1", t0, QStringLiteral("First"));
        open();
        QCOMPARE(column(0), QStringList{"u1"});
        f->raw().exec("INSERT INTO user_profiles (id, full_name) VALUES ('u2', 'Second')");
        QTest::mouseClick(page->findChild<Win98Button*>("refreshButton"), Qt::LeftButton);
        waitForTable();
        QCOMPARE(page->model()->rowCount(), 2);

        f->db().close();
        QTest::mouseClick(page->findChild<Win98Button*>("refreshButton"), Qt::LeftButton);
        waitForTable();
        QCOMPARE(page->shownState(), QString("error"));
        QVERIFY(page->errorLabel()->text().startsWith("Error: "));
        QVERIFY(page->errorLabel()->text().size() > 7);
        QCOMPARE(page->errorLabel()->textFormat(), Qt::PlainText);
    }

    // A row refused beyond the first screenful is met after the first rows were shown: the page
    // then shows the error naming it, as for a row refused at once.
    void rowRefusedAfterTheFirstRowsShowsTheError()
    {
        {
            test::RawDb raw = f->raw();
            raw.exec("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 2000) INSERT INTO "
                     "user_profiles (id, full_name, created_at, updated_at) SELECT printf('u%04d', i), 'N', "
                     "1700000000 - i, 1 FROM r");
            raw.exec("UPDATE user_profiles SET age = 'old' WHERE id = 'u1990'");
        }
        page = std::make_unique<UsersScreen>(*f->container);
        page->resize(1080, 700);
        page->show();
        QVERIFY(test::waitUntil([&] { return page->shownState() == QLatin1String("error"); }));
        const QString text = page->errorLabel()->text();
        QVERIFY2(text.startsWith("Error: FormatException: "), qPrintable(text));
        QVERIFY2(text.endsWith("(table user_profiles, column age, row id 'u1990')"), qPrintable(text));
    }

    void screenshots()
    {
        const QStringList names{"Ann Lee", "Bartek Nowak", "Chris Test", "Dana Scully", "Emma Test"};
        for (int i = 0; i < names.size(); ++i)
            f->addUser(QString::number(1767225600000 + i), t0 + i * 3600, names[i],
                       names[i].toLower().replace(' ', '.') + "@korvane.test");
        f->raw().exec("UPDATE user_profiles SET onboarding_complete = 1 WHERE rowid % 2 = 0");
        open();
        test::saveScreenshot(page.get(), "users_page");
        ConfirmDialog* d = page->_showCreateUserDialog();
        type(d, "fullNameField", "New Person");
        test::saveScreenshot(d, "users_create_dialog");
    }
};

QTEST_MAIN(TestUsersScreen)
#include "users_screen_test.moc"
