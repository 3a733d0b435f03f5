// Dialogs as real X windows (run by tests/support/run_under_x.sh, with openbox and without a window
// manager): one frame (the dialog's own bevel, no window manager frame), transient for the window
// that opened it, the confirming button of a silver dialog drawn as a button, and the keyboard back
// on the control that opened the dialog once it closes.

#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace korvane;

namespace {

QString windowManager()
{
    return qEnvironmentVariable("KORVANE_X11_WM", QStringLiteral("none"));
}

// The X server's picture of the whole screen: window manager frames included.
QImage grabScreen(const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image = screen->grabWindow(0).toImage();
    image.save(QDir(test::testOutputDir(QStringLiteral("screenshots"))).filePath(name + QStringLiteral(".png")), "PNG",
               80);
    return image;
}

QString xprop(WId window, const QString& property)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), property});
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

class FramedDialogX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> owner;
    QPushButton* opener = nullptr;
    QPushButton* next = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under tests/support/run_under_x.sh");
        Win98AdminTheme::apply(*qApp);
    }

    void init()
    {
        owner = std::make_unique<QWidget>();
        owner->setObjectName(QStringLiteral("owner"));
        owner->setAutoFillBackground(true);
        QPalette pal = owner->palette();
        pal.setColor(QPalette::Window, QColor(Win98AdminTheme::silver));
        owner->setPalette(pal);
        auto* row = new QHBoxLayout(owner.get());
        opener = new QPushButton(QStringLiteral("Clear Weight Data"), owner.get());
        next = new QPushButton(QStringLiteral("Clear Exercises"), owner.get());
        row->addWidget(opener);
        row->addWidget(next);
        owner->setGeometry(100, 100, 700, 420);
        owner->show();
        owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(owner.get(), 20000));
        opener->setFocus();
        QVERIFY(test::waitUntil([&] { return opener->hasFocus(); }));
    }

    void cleanup() { owner.reset(); }

    void oneFrameTransientAndFocusBack()
    {
        QPointer<ConfirmDialog> dialog;
        QObject::connect(opener, &QPushButton::clicked, owner.get(), [&] {
            dialog = ConfirmDialog::ask(opener,
                                        {.title = QStringLiteral("Clear weights?"),
                                         .message = QStringLiteral("Permanently delete all weights. Cannot be undone."),
                                         .confirmLabel = QStringLiteral("Clear"),
                                         .silver = true},
                                        {});
        });
        QTest::keyClick(opener, Qt::Key_Space);
        QVERIFY(test::waitUntil([&] { return dialog && dialog->isVisible(); }));
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data(), 20000));
        QVERIFY(QTest::qWaitForWindowActive(dialog.data(), 20000));
        // Let a window manager finish reparenting and placing it.
        test::drainEvents(20);

        // Transient for the window that opened it, for Qt and for the X server.
        QCOMPARE(dialog->windowHandle()->transientParent(), owner->windowHandle());
        QVERIFY2(xprop(dialog->winId(), QStringLiteral("WM_TRANSIENT_FOR"))
                     .contains(QStringLiteral("0x") + QString::number(owner->winId(), 16)),
                 qPrintable(xprop(dialog->winId(), QStringLiteral("WM_TRANSIENT_FOR"))));
        // No frame of a window manager around it...
        QCOMPARE(dialog->windowHandle()->frameMargins(), QMargins());
        QCOMPARE(dialog->frameGeometry(), dialog->geometry());
        // ... and the title once, inside.
        int titles = 0;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            titles += label->text() == QStringLiteral("Clear weights?") ? 1 : 0;
        QCOMPARE(titles, 1);

        const QImage screen = grabScreen(QStringLiteral("dialog_") + (windowManager() == QLatin1String("none")
                                                                          ? QStringLiteral("without_wm")
                                                                          : QStringLiteral("with_wm")));
        const QRect r = dialog->frameGeometry();
        // Its own raised bevel is its frame: white top and left, black bottom and right, and right
        // outside it the silver window behind (no second frame).
        QCOMPARE(screen.pixelColor(r.left(), r.center().y()), QColor(Win98AdminTheme::white));
        QCOMPARE(screen.pixelColor(r.center().x(), r.top() + 1), QColor(Win98AdminTheme::white));
        QCOMPARE(screen.pixelColor(r.right(), r.center().y()), QColor(Win98AdminTheme::black));
        QCOMPARE(screen.pixelColor(r.center().x(), r.bottom() - 1), QColor(Win98AdminTheme::black));
        QCOMPARE(screen.pixelColor(r.left() - 1, r.center().y()), QColor(Win98AdminTheme::silver));
        QCOMPARE(screen.pixelColor(r.center().x(), r.top() - 1), QColor(Win98AdminTheme::silver));
        QCOMPARE(screen.pixelColor(r.center().x(), r.bottom() + 1), QColor(Win98AdminTheme::silver));
        // The silver confirming button is drawn as a button: a bevel on the silver dialog.
        ThemedButton* confirm = dialog->confirmButton();
        const QRect b(r.topLeft() + confirm->mapTo(dialog.data(), QPoint(0, 0)), confirm->size());
        QCOMPARE(screen.pixelColor(b.left(), b.center().y()), QColor(Win98AdminTheme::white));
        QCOMPARE(screen.pixelColor(b.right(), b.center().y()), QColor(Win98AdminTheme::black));
        QCOMPARE(screen.pixelColor(b.center().x(), b.bottom()), QColor(Win98AdminTheme::black));

        // Escape closes it; the keyboard is back on the control that opened it, and Tab goes on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return !dialog; }));
        QVERIFY2(test::waitUntil([&] { return QGuiApplication::focusWindow() == owner->windowHandle(); }, 20000),
                 "no window has the keyboard after the dialog closed");
        QVERIFY(test::waitUntil([&] { return QApplication::focusWidget() == opener; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // A dialog dragged by an empty part of it moves, with or without a window manager.
    void draggedByItsBody()
    {
        if (windowManager() != QLatin1String("none"))
            QSKIP("a window manager moves the window itself, with the real pointer");
        auto* dialog = ConfirmDialog::ask(opener, {.title = QStringLiteral("Move me"), .silver = true}, {});
        QVERIFY(QTest::qWaitForWindowExposed(dialog, 20000));
        test::drainEvents(20);
        const QPoint before = dialog->frameGeometry().topLeft();
        QWidget* body = dialog;
        const QPoint grip(dialog->width() - 6, dialog->height() / 2);
        QTest::mousePress(body, Qt::LeftButton, {}, grip);
        QTest::mouseMove(body, grip + QPoint(40, 30));
        QTest::mouseRelease(body, Qt::LeftButton, {}, grip + QPoint(40, 30));
        QVERIFY(test::waitUntil([&] { return dialog->frameGeometry().topLeft() == before + QPoint(40, 30); }));
        dialog->reject();
    }
};

QTEST_MAIN(FramedDialogX11Test)
#include "framed_dialog_x11_test.moc"
