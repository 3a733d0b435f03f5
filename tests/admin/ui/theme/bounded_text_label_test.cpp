// Outside text of any length and content in the shared controls: shown literally, wrapped or
// elided inside its place, never widening a dialog past the screen.

#include "admin/ui/theme/bounded_text_label.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/elided_label.h"
#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "pixel_helpers.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>

using namespace korvane;

namespace {

QString tipAt(QWidget* w)
{
    // A tip hides after a short fade; start from none shown.
    QToolTip::hideText();
    test::waitUntil([] { return !QToolTip::isVisible(); });
    const QPoint at = w->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestBoundedTextLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void wrapsInsideItsWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximumLines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "Delete \"Ann\"?" << 0 << false;
        QTest::newRow("words") << QString("many words ").repeated(40).trimmed() << 0 << false;
        QTest::newRow("one unbroken word") << QString(600, QChar('m')) << 0 << false;
        QTest::newRow("more than the lines allowed") << QString(6000, QChar('m')) << 4 << true;
        QTest::newRow("line breaks kept") << "first\nsecond" << 0 << false;
    }
    void wrapsInsideItsWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, maximumLines);
        QFETCH(bool, cut);
        BoundedTextLabel label(text);
        label.setMaximumLines(maximumLines);
        label.resize(300, label.heightForWidth(300));
        label.show();
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), text);
        const QStringList lines = label.shownLines();
        for (const QString& line : lines)
            QVERIFY2(label.fontMetrics().horizontalAdvance(line) <= 300, qPrintable(line));
        QCOMPARE(label.isCut(), cut);
        if (maximumLines > 0)
            QVERIFY(lines.size() <= maximumLines);
        QCOMPARE(label.height(), int(lines.size()) * label.fontMetrics().lineSpacing());
        if (cut) {
            QVERIFY(lines.last().endsWith(QChar(0x2026)));
            QCOMPARE(tipAt(&label), text);
        } else {
            QCOMPARE(lines.join(QString()).remove(QChar(' ')), QString(text).remove(QChar(' ')).remove('\n'));
            QCOMPARE(tipAt(&label), QString());
        }
        // Never asks for more than it can fit.
        QVERIFY(label.minimumSizeHint().width() <= 8 * label.fontMetrics().averageCharWidth());
    }

    // Title and message of any length: the dialog stays on the screen with its buttons.
    void confirmDialogStaysOnTheScreen_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("ordinary") << "Delete User"
                                  << "Delete \"Ann\"? This cannot be undone.";
        QTest::newRow("unbroken message") << "Delete User" << QString(40000, QChar('x'));
        QTest::newRow("long title and message") << QString(5000, QChar('T')) << QString("word ").repeated(20000);
        QTest::newRow("markup") << "<b>bold</b>"
                                << "<img src='/nonexistent.png'><i>x</i>";
    }
    void confirmDialogStaysOnTheScreen()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QWidget host;
        host.resize(800, 600);
        host.show();
        auto* dialog = ConfirmDialog::ask(&host, {.title = title, .message = message}, {});
        test::drainEvents();
        const QSize space = dialog->screen()->availableGeometry().size();
        QVERIFY2(dialog->width() <= space.width() && dialog->height() <= space.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        QCOMPARE(dialog->messageLabel()->text(), message);
        QCOMPARE(dialog->messageLabel()->textFormat(), Qt::PlainText);
        auto* titleLabel = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        QCOMPARE(titleLabel->textFormat(), Qt::PlainText);
        for (QWidget* w : {static_cast<QWidget*>(dialog->messageLabel()), static_cast<QWidget*>(titleLabel),
                           static_cast<QWidget*>(dialog->confirmButton())}) {
            const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
            QVERIFY2(dialog->rect().contains(r), w->objectName().toUtf8());
        }
        test::saveScreenshot(dialog,
                             QStringLiteral("confirm_dialog_") + QString(QTest::currentDataTag()).replace(' ', '_'));
        dialog->cancelButton()->click();
        test::drainEvents();
    }

    void snackBarShowsMarkupAsText()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        const QString text = QStringLiteral("<b>refused</b>: <img src='/nonexistent.png'>");
        SnackBar* bar = showSnackBar(&window, text, SnackBarKind::Error);
        QCOMPARE(bar->text(), text);
        auto* label = bar->findChild<QLabel*>();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        bar->dismiss();
    }

    void elidedLabelTipsOnlyWhenCut()
    {
        ElidedLabel label(QStringLiteral("<b>") + QString(300, QChar('d')) + QStringLiteral("</b>"));
        label.setFixedWidth(200);
        label.show();
        QVERIFY(label.displayedText() != label.text());
        QCOMPARE(tipAt(&label), plainToolTip(label.text()));
        label.setText(QStringLiteral("short"));
        QCOMPARE(tipAt(&label), QString());
    }
};

QTEST_MAIN(TestBoundedTextLabel)
#include "bounded_text_label_test.moc"
