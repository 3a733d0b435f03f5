#include "admin/ui/theme/bounded_text_label.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/notifications/notifications_screen.h"
#include "tests/admin/ui/theme/pixel_helpers.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

using namespace korvane;

class TestNotificationsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void dialogText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("audience");
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("text");
        QTest::newRow("defaults, empty title") << "" << 0 << 0 << "Send \"\" to all users on all platforms?";
        QTest::newRow("sale") << "Sale" << 0 << 0 << "Send \"Sale\" to all users on all platforms?";
        QTest::newRow("values not labels") << "Hi" << 4 << 2 << "Send \"Hi\" to trainers users on ios platforms?";
    }

    void dialogText()
    {
        QFETCH(QString, title);
        QFETCH(int, audience);
        QFETCH(int, platform);
        QFETCH(QString, text);
        ProviderContainer c;
        NotificationsScreen page(c);
        page.show();
        page.titleField()->setText(title);
        page.audienceBox()->setCurrentIndex(audience);
        page.platformBox()->setCurrentIndex(platform);
        ConfirmDialog* dialog = page._showSendDialog();
        QCOMPARE(dialog->messageLabel()->text(), text);
        QCOMPARE(dialog->windowTitle().isEmpty() ? QString("Send Notification") : dialog->windowTitle(),
                 QString("Send Notification"));
        dialog->cancelButton()->click();
        test::drainEvents();
        QVERIFY(!SnackBar::current(&page)); // Cancel: no snack bar
    }

    void sendShowsSnackAndKeepsForm()
    {
        ProviderContainer c;
        NotificationsScreen page(c);
        page.resize(1100, 760);
        page.show();
        page.titleField()->setText("Sale");
        page.bodyField()->setPlainText("Body");
        const QStringList before = openedTexts(page);
        ConfirmDialog* dialog = page._showSendDialog();
        test::saveScreenshot(dialog, QStringLiteral("notifications_send_dialog"));
        dialog->confirmButton()->click();
        QVERIFY(test::waitUntil([&] { return SnackBar::current(&page) != nullptr; }));
        QCOMPARE(SnackBar::current(&page)->text(), QString("Notification sent!"));
        QCOMPARE(SnackBar::current(&page)->background(), QColor(0xFF008000));
        QCOMPARE(page.titleField()->text(), QString("Sale"));
        QCOMPARE(page.bodyField()->toPlainText(), QString("Body"));
        QCOMPARE(openedTexts(page), before); // sending adds no entry
        QCOMPARE(before, (QStringList{"Opened: 3421 (41.5%)", "Opened: 456 (37.0%)", "Opened: 312 (53.0%)",
                                      "Opened: 89 (38.0%)"}));
        test::saveScreenshot(&page, QStringLiteral("notifications_screen"));
    }

    // The send dialog's text is one line: the dialog widens for it up to the screen, and a title
    // too long for that is elided inside the dialog instead of running past its edge.
    void sendDialogStaysOneLineOnTheScreen_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "Sale" << false;
        QTest::newRow("a long sentence") << QString("Our biggest sale of the year starts now") << false;
        QTest::newRow("one unbroken word") << QString(3000, QChar('W')) << true;
        QTest::newRow("many words") << QString("word ").repeated(2000) << true;
    }
    void sendDialogStaysOneLineOnTheScreen()
    {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        ProviderContainer c;
        NotificationsScreen page(c);
        page.resize(1100, 760);
        page.show();
        page.titleField()->setText(title);
        QCOMPARE(page.titleField()->text(), title);
        ConfirmDialog* dialog = page._showSendDialog();
        test::drainEvents();
        auto* message = qobject_cast<BoundedTextLabel*>(dialog->messageLabel());
        QVERIFY(message);
        QCOMPARE(message->text(), page.sendDialogText());
        QCOMPARE(message->textFormat(), Qt::PlainText);
        const QRect screen = dialog->screen()->availableGeometry();
        QVERIFY2(dialog->width() <= screen.width(), qPrintable(QString::number(dialog->width())));
        QVERIFY(dialog->height() <= screen.height());
        // One line, inside the dialog.
        QCOMPARE(message->shownLines().size(), 1);
        QCOMPARE(message->height(), message->fontMetrics().height());
        const QRect inDialog(message->mapTo(dialog, QPoint(0, 0)), message->size());
        QVERIFY(dialog->rect().contains(inDialog));
        QCOMPARE(message->isCut(), cut);
        if (!cut) {
            QCOMPARE(message->shownLines().first(), page.sendDialogText());
            // Wider than the default when the line needs it.
            QVERIFY(message->width() >= message->fontMetrics().horizontalAdvance(page.sendDialogText()));
        } else {
            QCOMPARE(dialog->width(), screen.width());
            QVERIFY(message->shownLines().first().endsWith(QChar(0x2026)));
        }
        // The buttons stay on the dialog.
        const QRect send(dialog->confirmButton()->mapTo(dialog, QPoint(0, 0)), dialog->confirmButton()->size());
        QVERIFY(dialog->rect().contains(send));
        const QImage shot = test::saveScreenshot(dialog, QStringLiteral("notifications_send_dialog_") +
                                                             QString(QTest::currentDataTag()).replace(' ', '_'));
        // Ink of the message reaches no further than the dialog's right margin (the dialog's own
        // frame lies beyond it).
        const int right = inDialog.right();
        QCOMPARE(test::countPixels(shot,
                                   QRect(right + 1, inDialog.top(), shot.width() - right - 1 - FramedDialog::frameWidth,
                                         inDialog.height()),
                                   [](QRgb px) { return test::isDarkInk(px); }),
                 0);
        QVERIFY(test::countPixels(shot, inDialog, [](QRgb px) { return test::isDarkInk(px); }) > 0);
        dialog->cancelButton()->click();
        test::drainEvents();
    }

    void templateReplacesTypedText()
    {
        ProviderContainer c;
        NotificationsScreen page(c);
        page.resize(1100, 760);
        page.show();
        page.titleField()->setText("typed");
        page.bodyField()->setPlainText("typed body");
        auto* row = page.findChild<QWidget*>(QStringLiteral("template:New Feature"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(page.titleField()->text(), QString("New Feature"));
        QCOMPARE(page.bodyField()->toPlainText(), QString("Check out our new Nano-Gaze AI!"));
    }

private:
    static QStringList openedTexts(const QWidget& page)
    {
        QStringList out;
        for (auto* l : page.findChildren<QLabel*>(QStringLiteral("openedCount")))
            out << l->text();
        return out;
    }
};

QTEST_MAIN(TestNotificationsScreen)
#include "notifications_screen_test.moc"
