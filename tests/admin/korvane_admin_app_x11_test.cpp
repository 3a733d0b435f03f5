// The root window as a real X window on a 1024x600 screen (run by tests/support/run_under_x.sh,
// with openbox and without a window manager): it opens inside the screen's available area, frame,
// LOGOUT and status bar included, and its minimum fits there too.

#include "tests/admin/signed_in_client.h"
#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/auth_guard.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/korvane_admin_app.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_status_bar.h"
#include "tests/support/screenshot.h"

#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace korvane;
using namespace korvane::test;

namespace {

QString windowManager()
{
    return qEnvironmentVariable("KORVANE_X11_WM", QStringLiteral("none"));
}

QImage grabScreen(const QString& name)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(QDir(testOutputDir(QStringLiteral("screenshots"))).filePath(name + QStringLiteral(".png")), "PNG", 80);
    return image;
}

QRect globalRect(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

} // namespace

class KorvaneAdminAppX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under tests/support/run_under_x.sh");
        Win98AdminTheme::apply(*qApp);
    }

    void opensInsideTheScreen()
    {
        SignedInClient auth;
        QVERIFY(auth.start());
        LocalDataFixture data({supabaseClientProvider.overrideWithValue(auth.client.get())});
        data.open();
        KorvaneAdminApp app(*data.container);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app, 20000));
        const bool managed = windowManager() != QLatin1String("none");
        const QRect available = app.screen()->availableGeometry();
        QCOMPARE(available.size(), QSize(1024, 600));
        // A window manager frames the window after it is shown; the window fits itself again.
        if (managed)
            QVERIFY(waitUntil([&] { return app.windowHandle()->frameMargins().top() > 0; }, 20000));
        QVERIFY2(waitUntil([&] { return available.contains(app.frameGeometry()); }, 20000),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(app.frameGeometry().x())
                                .arg(app.frameGeometry().y())
                                .arg(app.frameGeometry().width())
                                .arg(app.frameGeometry().height())));
        drainEvents(20);
        auto* main = qobject_cast<AdminMainScreen*>(app.gate()->currentView());
        QVERIFY(main);
        QVERIFY(available.contains(globalRect(main->logoutButton())));
        auto* status = main->findChild<Win98StatusBar*>();
        QVERIFY(status);
        QVERIFY(available.contains(globalRect(status)));
        // As much of the preferred size as the screen leaves.
        // The screen is smaller than the preferred size both ways: the window, frame included, takes
        // all the room there is.
        QCOMPARE(app.frameGeometry().size(), available.size());
        const QImage shot = grabScreen(QStringLiteral("main_window_1024x600_") + windowManager());
        // The status bar is on the screen as drawn: its silver face at its middle.
        const QRect bar = globalRect(status);
        QCOMPARE(shot.pixelColor(bar.left() + 1, bar.top()), QColor(Win98AdminTheme::grey));

        // At its minimum it still fits, and it gets no smaller.
        app.resize(200, 100);
        QVERIFY(waitUntil([&] { return app.size() == KorvaneAdminApp::minimumUsableSize; }, 20000));
        app.move(available.topLeft());
        QVERIFY(waitUntil([&] { return available.contains(app.frameGeometry()); }, 20000));
        drainEvents(20);
        QVERIFY(available.contains(globalRect(main->logoutButton())));
        QVERIFY(available.contains(globalRect(status)));
        grabScreen(QStringLiteral("main_window_minimum_") + windowManager());
    }
};

QTEST_MAIN(KorvaneAdminAppX11Test)
#include "korvane_admin_app_x11_test.moc"
