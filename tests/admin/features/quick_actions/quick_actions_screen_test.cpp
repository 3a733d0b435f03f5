#include "tests/admin/features/side_effect_guard.h"
#include "core/providers/app_providers.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/widgets/data_table.h"
#include "admin/ui/widgets/pill_label.h"
#include "admin/features/quick_actions/quick_action_sections.h"
#include "admin/features/quick_actions/quick_actions_screen.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUdpSocket>
#include <QTest>
#include <memory>

using namespace korvane;

namespace {

Win98Button* button(QWidget* root, const QString& label)
{
    for (Win98Button* b : root->findChildren<Win98Button*>()) {
        if (b->label() == label)
            return b;
    }
    return nullptr;
}

// The dialog open over the page's window, if any.
QDialog* openDialog(QWidget* page)
{
    for (QDialog* d : page->window()->findChildren<QDialog*>()) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

QDialog* press(QWidget* page, const QString& label)
{
    Win98Button* b = button(page, label);
    if (!b)
        return nullptr;
    QTest::mouseClick(b, Qt::LeftButton);
    test::drainEvents();
    return openDialog(page);
}

QString dialogTitle(QDialog* d)
{
    auto* title = d->findChild<QLabel*>("dialogTitle");
    return title ? title->text() : QString();
}

ThemedButton* confirmingButton(QDialog* d)
{
    if (auto* confirm = qobject_cast<ConfirmDialog*>(d))
        return confirm->confirmButton();
    if (auto* kill = qobject_cast<KillSwitchDialog*>(d))
        return kill->activateButton();
    return nullptr;
}

ThemedButton* cancellingButton(QDialog* d)
{
    if (auto* confirm = qobject_cast<ConfirmDialog*>(d))
        return confirm->cancelButton();
    if (auto* kill = qobject_cast<KillSwitchDialog*>(d))
        return kill->cancelButton();
    return nullptr;
}

const QColor kRed(0xFFFF0000);
const QColor kGreen(0xFF008000);
const QColor kOrange(0xFFFF8000);

} // namespace

class TestQuickActionsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void actionsAskThenReport_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirmLabel");
        QTest::addColumn<bool>("redConfirm");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QColor>("snackColour");
        QTest::newRow("kill switch") << "ACTIVATE KILL SWITCH"
                                     << "KILL SWITCH"
                                     << "ACTIVATE KILL SWITCH" << true << "KILL SWITCH ACTIVATED" << kRed;
        // The snack bar names the dialog, not the row: "Disable Signups", not "Disable New Signups".
        QTest::newRow("signups") << "Disable Signups"
                                 << "Disable Signups"
                                 << "Confirm" << false << "Disable Signups executed" << kOrange;
        QTest::newRow("cloud sync") << "Disable Sync"
                                    << "Disable Cloud Sync"
                                    << "Confirm" << false << "Disable Cloud Sync executed" << kOrange;
        QTest::newRow("soft update") << "Send Soft Update"
                                     << "Force Soft Update"
                                     << "Send Update" << false << "Soft update request sent" << kGreen;
        QTest::newRow("hard update") << "Send Hard Update"
                                     << "Force Hard Update"
                                     << "Send Update" << true << "Hard update request sent" << kRed;
    }
    void actionsAskThenReport()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, confirmLabel);
        QFETCH(bool, redConfirm);
        QFETCH(QString, snack);
        QFETCH(QColor, snackColour);
        ProviderContainer c;
        QuickActionsScreen page(c);
        page.resize(1000, 700);
        page.show();
        QDialog* dialog = press(&page, button);
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialogTitle(dialog), title);
        QVERIFY(!SnackBar::current(&page)); // nothing is reported before confirming
        ThemedButton* confirm = confirmingButton(dialog);
        QCOMPARE(confirm->text(), confirmLabel);
        QCOMPARE(confirm->background() == kRed, redConfirm);
        confirm->click();
        test::drainEvents();
        QVERIFY(!openDialog(&page));
        SnackBar* bar = SnackBar::current(&page);
        QVERIFY(bar);
        QCOMPARE(bar->text(), snack);
        QCOMPARE(bar->background(), snackColour);
        QCOMPARE(bar->durationMs(), 4000);
    }

    void cancelClosesWithoutReport_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* b :
             {"ACTIVATE KILL SWITCH", "Disable Sync", "Disable Signups", "Send Soft Update", "Send Hard Update"})
            QTest::newRow(b) << QString(b);
    }
    void cancelClosesWithoutReport()
    {
        QFETCH(QString, button);
        ProviderContainer c;
        QuickActionsScreen page(c);
        page.show();
        QDialog* dialog = press(&page, button);
        QVERIFY(dialog);
        QCOMPARE(cancellingButton(dialog)->text(), QString("Cancel"));
        cancellingButton(dialog)->click();
        test::drainEvents();
        QVERIFY(!openDialog(&page));
        QVERIFY(!SnackBar::current(&page));
    }

    void updateDialogStartsEmptyEveryTime()
    {
        ProviderContainer c;
        QuickActionsScreen page(c);
        page.show();
        for (const QString& b : {QString("Send Hard Update"), QString("Send Soft Update")}) {
            QDialog* first = press(&page, b);
            QVERIFY(first);
            QTest::keyClicks(first->findChild<QLineEdit*>("minimumVersionField"), "2.1.0");
            QTest::keyClicks(first->findChild<QPlainTextEdit*>("updateMessageField"), "Please update");
            cancellingButton(first)->click();
            test::drainEvents();

            QDialog* again = press(&page, b);
            QVERIFY(again);
            QVERIFY(again != first || !again->findChild<QLineEdit*>("minimumVersionField")->text().size());
            QCOMPARE(again->findChild<QLineEdit*>("minimumVersionField")->text(), QString());
            QCOMPARE(again->findChild<QPlainTextEdit*>("updateMessageField")->toPlainText(), QString());
            cancellingButton(again)->click();
            test::drainEvents();
        }
    }

    void broadcastReportsAndClears_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty field") << "";
        QTest::newRow("a message") << "Maintenance tonight";
    }
    void broadcastReportsAndClears()
    {
        QFETCH(QString, typed);
        ProviderContainer c;
        QuickActionsScreen page(c);
        page.show();
        QPlainTextEdit* field = page.broadcastSection()->messageField();
        QTest::keyClicks(field, typed);
        QVERIFY(!press(&page, "Send Broadcast")); // no confirmation
        SnackBar* bar = SnackBar::current(&page);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QString("Broadcast sent to all users"));
        QCOMPARE(bar->background(), kGreen);
        QCOMPARE(bar->durationMs(), 4000);
        QCOMPARE(field->toPlainText(), QString());
    }

    void lookupButtonsDoNothing()
    {
        ProviderContainer c;
        QuickActionsScreen page(c);
        page.show();
        QTest::keyClicks(page.userLookupSection()->queryField(), "user@example.org");
        for (const char* b : {"Search", "Reset Password", "Refund", "Ban User"}) {
            QVERIFY2(button(&page, b) && button(&page, b)->isEnabled(), b);
            QVERIFY2(!press(&page, b), b);
            QVERIFY2(!SnackBar::current(&page), b);
        }
        QCOMPARE(page.userLookupSection()->queryField()->text(), QString("user@example.org"));
        QCOMPARE(page.historyTable()->rowCount(), 4);
        QVERIFY(button(&page, "Ban User")->isDanger());
    }

    void statusPillRedOnlyForActive_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("sent") << 0 << "Sent" << kGreen;
        QTest::newRow("delivered") << 1 << "Delivered" << kGreen;
        QTest::newRow("activated is not active") << 2 << "Activated (2h)" << kGreen;
        QTest::newRow("active") << 3 << "Active 3d" << kRed;
    }
    void statusPillRedOnlyForActive()
    {
        QFETCH(int, row);
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        ProviderContainer c;
        QuickActionsScreen page(c);
        auto* pill = qobject_cast<PillLabel*>(page.historyTable()->cell(row, 3));
        QVERIFY(pill);
        QCOMPARE(pill->text(), status);
        QCOMPARE(pill->style().background, colour);
        QCOMPARE(page.historyTable()->cellText(row, 2), QuickActionsScreen::sampleAdmin);
    }

    void statusColourIsCaseSensitive()
    {
        QCOMPARE(quickActionStatusColor("inactive"), kGreen);
        QCOMPARE(quickActionStatusColor("Inactive"), kGreen);
        QCOMPARE(quickActionStatusColor("Now Active"), kRed);
    }

    // The guard must see what it guards against, or its silence proves nothing.
    void guardSeesTrafficAndFiles()
    {
        test::SideEffectGuard guard;
        QVERIFY(guard.isReady());
        QCOMPARE(guard.connections(), 0);
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            QNetworkAccessManager nam;
            std::unique_ptr<QNetworkReply> reply(
                nam.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/").arg(server.serverPort())))));
            QVERIFY(test::waitUntil([&] { return guard.connections() > 0; }, 3000));
            reply->abort();
        }
        const int afterHttp = guard.connections();
        QUdpSocket udp;
        udp.writeDatagram("x", 1, QHostAddress::LocalHost, 9);
        QCOMPARE(guard.connections(), afterHttp + 1);

        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(docs + "/korvane");
        QFile f(docs + "/korvane/korvane.db");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(guard.writtenFiles(), QStringList{"Documents/korvane/korvane.db"});
    }

    void everyActionSendsAndStoresNothing()
    {
        test::SideEffectGuard guard;
        QVERIFY(guard.isReady());
        ProviderContainer c;
        QuickActionsScreen page(c);
        page.show();
        for (const char* b :
             {"ACTIVATE KILL SWITCH", "Disable Sync", "Disable Signups", "Send Soft Update", "Send Hard Update"}) {
            QDialog* d = press(&page, b);
            QVERIFY2(d, b);
            if (auto* update = d->findChild<QLineEdit*>("minimumVersionField"))
                QTest::keyClicks(update, "9.9.9");
            confirmingButton(d)->click();
            test::drainEvents();
        }
        QTest::keyClicks(page.broadcastSection()->messageField(), "Hello");
        press(&page, "Send Broadcast");
        QTest::keyClicks(page.userLookupSection()->queryField(), "user_12345");
        for (const char* b : {"Search", "Reset Password", "Refund", "Ban User"})
            press(&page, b);
        QCOMPARE(page.historyTable()->rowCount(), 4);
        QVERIFY(!c.exists(databaseProvider));
        QCOMPARE(guard.connections(), 0);
        QCOMPARE(guard.writtenFiles(), QStringList());
    }

    void screenshots()
    {
        ProviderContainer c;
        test::PageHost host;
        auto* page = host.adopt(new QuickActionsScreen(c));
        QCOMPARE(test::clippedTexts(&host), QStringList());
        test::saveScreenshot(&host, "quick_actions_screen");

        QDialog* kill = press(page, "ACTIVATE KILL SWITCH");
        QVERIFY(kill);
        kill->adjustSize();
        QCOMPARE(test::clippedTexts(kill), QStringList());
        test::saveScreenshot(kill, "quick_actions_kill_switch_dialog");
        kill->reject();
        test::drainEvents();

        QDialog* update = press(page, "Send Hard Update");
        QVERIFY(update);
        update->adjustSize();
        QCOMPARE(test::clippedTexts(update), QStringList());
        test::saveScreenshot(update, "quick_actions_hard_update_dialog");
        update->reject();
        test::drainEvents();

        press(page, "Disable Signups");
        confirmingButton(openDialog(page))->click();
        test::drainEvents();
        test::saveScreenshot(&host, "quick_actions_signups_snack_bar");
    }
};

QTEST_MAIN(TestQuickActionsScreen)
#include "quick_actions_screen_test.moc"
