// The root view, the sign-in gate and the sign-in, sign-up and privacy-policy windows, driven
// through their widgets against the auth emulator.

#include "auth_test_fixture.h"
#include "admin/ui/theme/google_sign_in_button.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/auth/providers/login_form_provider.h"
#include "admin/features/auth/providers/signup_form_provider.h"
#include "admin/features/auth/screens/login_screen.h"
#include "admin/features/auth/screens/privacy_policy_screen.h"
#include "admin/features/auth/screens/signup_screen.h"
#include "admin/features/auth/widgets/auth_guard.h"
#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/features/auth/widgets/startup_error_screen.h"
#include "admin/korvane_admin_app.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

using namespace korvane;
using namespace korvane::test;

namespace {

// The root view of one run, shown at the console's size.
struct Root {
    // Every test in this file builds its Root only after startClient on the same fixture, so the
    // app is made on a container whose client has already started.
    explicit Root(AuthFixture& f) : app(*f.container)
    {
        // A fixed size keeps the geometry checks and saved screenshots comparable from run to run;
        // the centring and pixel-column checks below are measured inside this window.
        app.resize(1024, 768);
        // Shown so that child widgets get real geometry, report isVisible and underMouse
        // truthfully, and can be grabbed for pixel checks.
        app.show();
    }
    // The view the gate currently holds: sign-in, waiting, error or main window; the tests tell
    // which state the gate is in by casting this pointer.
    QWidget* gateView() const { return app.gate()->currentView(); }
    // qobject_cast yields nullptr when the current view is another type, which is why the
    // waitUntil loops poll for "!= nullptr" to catch a change of view.
    template <class W> W* gateViewAs() const { return qobject_cast<W*>(gateView()); }
    // The page on top of the app: the gate itself unless a window such as sign-up or the privacy
    // policy has been put above it.
    QWidget* top() const { return app.currentWidget(); }
    template <class W> W* topAs() const { return qobject_cast<W*>(top()); }
    KorvaneAdminApp app;
};

void click(QWidget* w)
{
    // Clicks the middle of the whole widget with no modifiers; for check boxes this is not enough,
    // see clickCaption.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void type(Win98TextField* field, const QString& text)
{
    // Focus is set first so the keys arrive as a user's would; the keys add to whatever the field
    // already holds, which loginEnabledOnlyWhileValid relies on when it appends ".app".
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), text);
}

// A check box reacts on its box and caption only, not on the empty width of its row.
void clickCaption(Win98Checkbox* box)
{
    // Used for the sign-up privacy box, whose row is wider than its box and caption.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->captionRect().center());
}

QPoint globalPos(QWidget* w)
{
    // The widget's top-left corner in screen coordinates; comparing it before and after scrolling
    // tells which widgets moved.
    return w->mapToGlobal(QPoint(0, 0));
}

} // namespace

// Each test builds its own fixture and Root, so state carries between tests only through
// process-wide settings: the UrlLauncher opener and the application font and palette.
class AuthScreensTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and data row, putting back a default-constructed opener so a
    // fake browser set by one test never reaches the next.
    void cleanup() { UrlLauncher::setOpener({}); }

    // Two rows: a session stored before the client starts, and none.
    void firstFrameFollowsTheKeptSession_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept session") << true;
        QTest::newRow("no kept session") << false;
    }
    void firstFrameFollowsTheKeptSession()
    {
        QFETCH(bool, kept);
        AuthFixture f;
        // The session must be stored before startClient so that the client finds it as it starts.
        if (kept)
            f.keepSessionFromEarlierRun();
        f.startClient();
        Root root(f);
        // Decided while the gate was first built, before any event ran.
        QVERIFY(root.top() == root.app.gate());
        if (kept) {
            // With a kept session the very first view is already the main window, not a waiting
            // view.
            QVERIFY(root.gateViewAs<AdminMainScreen>());
        } else {
            QVERIFY(root.gateViewAs<LoginScreen>());
        }
        // Recorded so that the drain below can be checked against it.
        const int builds = root.app.gate()->buildCount();
        // The client's own initial-session event changes nothing on screen.
        drainEvents(20);
        // Exactly one LoginScreen without a kept session and none with one: the initial-session
        // event neither rebuilt the sign-in view as a second copy nor put a waiting view in.
        QCOMPARE(root.app.gate()->findChildren<LoginScreen*>().size(), kept ? 0 : 1);
        QCOMPARE(root.app.gate()->findChildren<AuthLoadingScreen*>().size(), 0);
        // Further builds are allowed; what is pinned is which views exist afterwards, not how
        // often the gate rebuilt.
        QVERIFY(root.app.gate()->buildCount() >= builds);
        // The title is the same whichever first view was chosen.
        QCOMPARE(root.app.windowTitle(), QStringLiteral("Korvane Admin"));
    }

    // The first root view of a run is made before anything has put the theme on: it, and the
    // views that take their font and palette from it, are in the theme all the same.
    void rootViewIsInTheThemeFromItsFirstFrame_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("sign-in window") << false;
        QTest::newRow("main window") << true;
    }
    void rootViewIsInTheThemeFromItsFirstFrame()
    {
        QFETCH(bool, kept);
        // What a new application starts with.
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        QApplication::setPalette(QApplication::style()->standardPalette());
        AuthFixture f;
        if (kept)
            f.keepSessionFromEarlierRun();
        f.startClient();
        Root root(f);
        // The theme's medium body font is the reference every checked view must carry.
        const Win98Theme theme = Win98AdminTheme::theme();
        const QFont body = theme.bodyMedium.font();
        // The app and the gate's current view are checked directly; scroll areas are added next.
        QList<QWidget*> views{&root.app, root.gateView()};
        for (QScrollArea* scroll : root.gateView()->findChildren<QScrollArea*>()) // no font of their own
            views << scroll;
        // More than two means at least one scroll area was found, so the loop checks an inheriting
        // child and not only the two top views.
        QVERIFY(views.size() > 2);
        for (QWidget* w : views) {
            // Only families and pixel size are compared, not the whole QFont.
            QCOMPARE(w->font().families(), body.families());
            QCOMPARE(w->font().pixelSize(), body.pixelSize());
        }
        // Window and button roles are the two palette colours pinned on the app.
        QCOMPARE(root.app.palette().color(QPalette::Window), theme.palette().color(QPalette::Window));
        QCOMPARE(root.app.palette().color(QPalette::Button), theme.palette().color(QPalette::Button));
    }

    // Trace: "admin@korvane" fails the e-mail check while the 8-character password passes, so the
    // button stays inactive; adding ".app" makes both valid; one backspace leaves 7 characters and
    // deactivates it again with the length message.
    void loginEnabledOnlyWhileValid()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        QVERIFY(login);
        Win98AuthButton* button = login->loginButton();
        QVERIFY(!button->isActive());
        // A click on the inactive button must send nothing, proven by zero "/token" requests.
        click(button); // grey and inert
        drainEvents();
        QCOMPARE(f.emulator.requestCount(QStringLiteral("/token")), 0);

        type(login->emailField(), QStringLiteral("admin@korvane"));
        type(login->passwordField(), QStringLiteral("12345678"));
        drainEvents();
        // errorText is an optional: a value is the message shown under the field, nullopt means no
        // error.
        QCOMPARE(login->emailField()->errorText(), std::optional<QString>(QStringLiteral("Invalid email format")));
        QVERIFY(!button->isActive());
        type(login->emailField(), QStringLiteral(".app"));
        // Polled rather than checked at once, since validation may only settle after further
        // events.
        QVERIFY(waitUntil([&] { return button->isActive(); }));
        QCOMPARE(login->emailField()->errorText(), std::nullopt);
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(waitUntil([&] { return !button->isActive(); }));
        QCOMPARE(login->passwordField()->errorText(),
                 std::optional<QString>(QStringLiteral("Password must be at least 8 characters")));
    }

    // Outside the gate nothing replaces the window, so the button's own look shows.
    void loginShowsSpinnerWhileSubmitting()
    {
        AuthFixture f;
        f.startClient();
        // Answers are held until releaseAnswers, so the submitting state can be observed before
        // any reply arrives.
        f.emulator.holdAnswers();
        LoginScreen login(*f.container);
        login.resize(800, 700);
        login.show();
        type(login.emailField(), kAdminEmail);
        type(login.passwordField(), QStringLiteral("wrong-password"));
        QVERIFY(waitUntil([&] { return login.loginButton()->isActive(); }));
        // With a wrong password the request completes with a refusal, which is the message checked
        // at the end.
        click(login.loginButton());
        QVERIFY(waitUntil([&] { return login.loginButton()->isLoading(); }));
        QVERIFY(login.loginButton()->spinner()->isVisible());
        QVERIFY(!login.loginButton()->isActive());
        // This second click happens while loading; the single "/token" request counted below
        // proves it was dropped.
        click(login.loginButton()); // ignored while submitting
        f.emulator.releaseAnswers();
        QVERIFY(waitUntil([&] { return !login.loginButton()->isLoading(); }));
        QCOMPARE(f.emulator.requestCount(QStringLiteral("/token")), 1);
        QVERIFY(login.messageBox()->isVisible());
        // Outside the gate the refusal lands in the screen's own message box rather than an error
        // view.
        QCOMPARE(login.messageText()->text(), QStringLiteral("Invalid login credentials"));
        // Google stays available throughout.
        QVERIFY(login.googleButton()->isActive());
    }

    // "Retry" leads out of the error view, back to what the client's session says (here none).
    void retryLeavesTheErrorView_data()
    {
        // Each row names a fault to provoke and the start of the message the error view must show.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "password"
                                        << "Invalid login credentials";
        // The network message is matched as a prefix, because the full text goes on past these
        // words.
        QTest::newRow("network failure") << "network"
                                         << "An unexpected error occurred: Exception: Could not reach";
        QTest::newRow("browser not opened") << "browser"
                                            << "No web browser could be opened for Google sign-in";
    }
    void retryLeavesTheErrorView()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        AuthFixture f;
        f.startClient();
        f.emulator.holdAnswers();
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        if (fault == QLatin1String("browser")) {
            // An opener that returns false stands for a browser that cannot be opened; no typing
            // is needed for this row.
            UrlLauncher::setOpener([](const QUrl&) { return false; });
            click(login->googleButton());
        } else {
            if (fault == QLatin1String("network"))
                f.emulator.dropNextConnections(100);
            type(login->emailField(), kAdminEmail);
            // Only the password row uses a wrong password; the network row sends the right one so
            // that only the connection fails.
            type(login->passwordField(),
                 fault == QLatin1String("password") ? QStringLiteral("wrong-password") : kAdminPassword);
            QVERIFY(waitUntil([&] { return login->loginButton()->isActive(); }));
            click(login->loginButton());
            // The waiting view is only reachable because answers are held; once released the gate
            // moves on to the error view.
            QVERIFY(waitUntil([&] { return root.gateViewAs<AuthLoadingScreen>() != nullptr; }));
        }
        f.emulator.releaseAnswers();
        // This wait is given 10000 ms.
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthErrorScreen>() != nullptr; }, 10000));
        auto* error = root.gateViewAs<AuthErrorScreen>();
        // The full message is printed on failure to show what the error view actually said.
        QVERIFY2(error->message().startsWith(message), qPrintable(error->message()));
        click(error->retryButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<LoginScreen>() != nullptr; }));
        // Retry leaves the client signed out, so the gate shows the sign-in view again.
        QCOMPARE(f.authState(), AuthState::unauthenticated());
        // And the sign-in works from there.
        f.emulator.clearFaults();
        QCoro::waitFor(f.auth()->signInWithEmail(kAdminEmail, kAdminPassword));
        QVERIFY(waitUntil([&] { return root.gateViewAs<AdminMainScreen>() != nullptr; }));
    }

    // A browser sign-in the service turns down ends the waiting view with the service's words,
    // shown as plain text.
    void refusedBrowserSignInShowsTheServiceMessage()
    {
        AuthFixture f;
        f.startClient();
        // An opener that reports success keeps the gate waiting for the browser's callback.
        UrlLauncher::setOpener([](const QUrl&) { return true; });
        Root root(f);
        click(root.gateViewAs<LoginScreen>()->googleButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthLoadingScreen>() != nullptr; }));
        // The callback carries an access_denied error; its percent-encoded description, with "+"
        // read as a space, becomes the message checked below.
        QVERIFY(f.client->handleDeepLink(QUrl(QStringLiteral(
            "korvaneadmin://"
            "login-callback#error=access_denied&error_description=%3Cb%3EDenied%3C%2Fb%3E+by+the+user"))));
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthErrorScreen>() != nullptr; }));
        auto* error = root.gateViewAs<AuthErrorScreen>();
        QCOMPARE(error->message(), QStringLiteral("<b>Denied</b> by the user"));
        // The label showing the message is found by its text, then its format is checked.
        const auto labels = error->findChildren<QLabel*>();
        const auto shown =
            std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == error->message(); });
        QVERIFY(shown != labels.end());
        // PlainText means the service's tags appear literally instead of being rendered as bold.
        QCOMPARE((*shown)->textFormat(), Qt::PlainText);
    }

    // The start-up failure quotes the settings' own values: shown as plain text too.
    void startupErrorShowsItsMessageAsPlainText()
    {
        // A message quoting a value that contains markup, so rich-text rendering would show.
        const QString message = QStringLiteral("backendUrl must be an http or https address, got \"<b>x</b>\"");
        StartupErrorScreen screen(message);
        QCOMPARE(screen.message(), message);
        const auto labels = screen.findChildren<QLabel*>();
        const auto shown = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == message; });
        QVERIFY(shown != labels.end());
        // As with the service's message, the tags must be shown as characters, not rendered.
        QCOMPARE((*shown)->textFormat(), Qt::PlainText);
    }

    // The waiting view of a browser sign-in offers "Cancel" (and only that one: an e-mail sign-in
    // ends by itself); a callback that comes after the cancel changes nothing.
    void browserSignInCanBeCancelled()
    {
        AuthFixture f;
        f.startClient();
        f.emulator.holdAnswers();
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        // An e-mail sign-in with held answers first shows the waiting view without a cancel
        // button.
        type(login->emailField(), kAdminEmail);
        type(login->passwordField(), QStringLiteral("wrong-password"));
        QVERIFY(waitUntil([&] { return login->loginButton()->isActive(); }));
        click(login->loginButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthLoadingScreen>() != nullptr; }));
        auto* waiting = root.gateViewAs<AuthLoadingScreen>();
        QVERIFY(!waiting->cancelButton()->isVisible());
        // Without "Cancel" the spinner sits in the middle of the window.
        auto* spinner = waiting->findChild<ProgressSpinner*>();
        QVERIFY(spinner);
        // Polled until the spinner's centre is within 2 pixels (Manhattan distance) of the view's
        // centre, since layout may settle after the view appears.
        QVERIFY(waitUntil(
            [&] { return (spinner->geometry().center() - waiting->rect().center()).manhattanLength() <= 2; }));
        // Released, the wrong password turns into the error view, and Retry returns to sign-in for
        // the browser part.
        f.emulator.releaseAnswers();
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthErrorScreen>() != nullptr; }));
        click(root.gateViewAs<AuthErrorScreen>()->retryButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<LoginScreen>() != nullptr; }));

        // The opener records the URL it is handed, used later to produce a late callback.
        click(root.gateViewAs<LoginScreen>()->googleButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthLoadingScreen>() != nullptr; }));
        auto* cancel = root.gateViewAs<AuthLoadingScreen>()->cancelButton();
        QVERIFY(waitUntil([&] { return cancel->isVisible(); }));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        auto* view = root.gateViewAs<AuthLoadingScreen>();
        const QRect spin = view->findChild<ProgressSpinner*>()->geometry();
        // The button sits below the spinner, and within 1 pixel both shares the spinner's
        // horizontal centre and that of the view.
        QVERIFY(cancel->geometry().top() > spin.bottom());
        QVERIFY(qAbs(cancel->geometry().center().x() - spin.center().x()) <= 1);
        QVERIFY(qAbs(cancel->geometry().center().x() - view->width() / 2) <= 1);
        const QImage shot = saveScreenshot(&root.app, QStringLiteral("auth_waiting_browser"));
        // The button is drawn on the silver: dark pixels (its caption, its shadow) inside it.
        const QRect inShot(cancel->mapTo(&root.app, QPoint(0, 0)), cancel->size());
        int dark = 0;
        // Counts pixels whose grey level is under 64; more than 20 shows something dark was drawn
        // inside the button.
        for (int y = inShot.top(); y <= inShot.bottom(); ++y)
            for (int x = inShot.left(); x <= inShot.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 64 ? 1 : 0;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
        click(cancel);
        QVERIFY(waitUntil([&] { return root.gateViewAs<LoginScreen>() != nullptr; }));
        QCOMPARE(f.authState(), AuthState::unauthenticated());
        // The callback for the cancelled attempt is refused (handleDeepLink returns false), and
        // after draining events no session appears and sign-in stays on screen.
        QVERIFY(!f.client->handleDeepLink(AuthFixture::followAuthorize(opened)));
        drainEvents(20);
        QVERIFY(root.gateViewAs<LoginScreen>());
        QVERIFY(!f.client->currentSession());
    }

    void rightPasswordOpensTheMainWindowAndLogoutReturns()
    {
        AuthFixture f;
        f.startClient();
        // Delayed answers give the waiting view time to appear between states.
        f.emulator.setDelay(100);
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        type(login->emailField(), kAdminEmail);
        type(login->passwordField(), kAdminPassword);
        QVERIFY(waitUntil([&] { return login->loginButton()->isActive(); }));
        click(login->loginButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AdminMainScreen>() != nullptr; }));
        // The sign-in form went with its window.
        QVERIFY(waitUntil([&] { return !f.container->exists(loginFormProvider); }));

        // The client drops the session at once, so the waiting view may pass within one turn of the
        // event loop; the states the gate follows show it.
        QStringList seen;
        // Every new auth state is recorded as text so the sequence can be checked after it has
        // passed.
        auto sub = f.container->listen(authStateProvider,
                                       [&](const AuthState&, const AuthState& next) { seen << next.toString(); });
        auto* main = root.gateViewAs<AdminMainScreen>();
        click(main->logoutButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<LoginScreen>() != nullptr; }));
        QVERIFY(waitUntil([&] { return f.emulator.requestCount(QStringLiteral("/logout")) == 1; }));
        drainEvents(10);
        // value(0) gives an empty string when nothing was recorded, so an empty list fails the
        // comparison instead of crashing.
        QCOMPARE(seen.value(0), AuthState::loading().toString());
        // The listener is still attached afterwards, so last() is the state reached after the
        // "/logout" request.
        QCOMPARE(seen.last(), AuthState::unauthenticated().toString());
        QVERIFY(!f.client->currentSession());
        // A fresh form.
        QCOMPARE(root.gateViewAs<LoginScreen>()->emailField()->text(), QString());
    }

    void googleSignInThroughTheBrowser()
    {
        AuthFixture f;
        f.startClient();
        QUrl opened;
        UrlLauncher::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        Root root(f);
        click(root.gateViewAs<LoginScreen>()->googleButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthLoadingScreen>() != nullptr; }));
        // The opener must have been given a usable URL before the gate waits.
        QVERIFY(opened.isValid());
        // The browser comes back through the deep link.
        QVERIFY(f.client->handleDeepLink(AuthFixture::followAuthorize(opened)));
        QVERIFY(waitUntil([&] { return root.gateViewAs<AdminMainScreen>() != nullptr; }));

        // A browser that cannot be opened gives the error view.
        QCoro::waitFor(f.client->signOut());
        QVERIFY(waitUntil([&] { return root.gateViewAs<LoginScreen>() != nullptr; }));
        UrlLauncher::setOpener([](const QUrl&) { return false; });
        click(root.gateViewAs<LoginScreen>()->googleButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AuthErrorScreen>() != nullptr; }));
        QCOMPARE(root.gateViewAs<AuthErrorScreen>()->message(),
                 QStringLiteral("No web browser could be opened for Google sign-in"));
    }

    void passwordVisibilityToggles()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        // The field's line edit and the eye button are read once; the same widgets are checked
        // after each toggle.
        QLineEdit* edit = login->passwordField()->lineEdit();
        QToolButton* eye = login->passwordVisibilityButton();
        type(login->passwordField(), QStringLiteral("hunter22"));
        // Hidden by default, with the eye's iconName property at "visibility_off".
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility_off"));
        click(eye);
        // One click shows the text, switches the icon name and leaves the typed text as it was.
        QVERIFY(waitUntil([&] { return edit->echoMode() == QLineEdit::Normal; }));
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility"));
        QCOMPARE(edit->text(), QStringLiteral("hunter22"));
        click(eye);
        // A second click hides it again.
        QVERIFY(waitUntil([&] { return edit->echoMode() != QLineEdit::Normal; }));
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility_off"));
    }

    // The eye button under the pointer gets the classic 1-pixel raised edge (grey bottom and
    // right) and nothing else changes; pressed, the edge turns sunken (grey top and left).
    void visibilityButtonHoverIsClassic()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        QToolButton* eye = root.gateViewAs<LoginScreen>()->passwordVisibilityButton();
        // The pointer is moved to the e-mail field first so the eye's resting image is grabbed
        // with nothing under it.
        QTest::mouseMove(root.gateViewAs<LoginScreen>()->emailField()->lineEdit());
        QVERIFY(waitUntil([&] { return !eye->underMouse(); }));
        const QImage rest = eye->grab().toImage();
        QTest::mouseMove(eye, eye->rect().center());
        QVERIFY(waitUntil([&] { return eye->underMouse(); }));
        // Events are drained so the hover repaint has happened before the grab.
        drainEvents();
        const QImage hover = eye->grab().toImage();
        saveScreenshot(eye, QStringLiteral("auth_visibility_hover"));
        const int w = hover.width(), h = hover.height();
        const QColor grey(Win98AdminTheme::grey), white(Win98AdminTheme::white);
        // Hovered: the whole bottom row and right column are grey, while top-left and left-middle
        // pixels are white.
        for (int x = 0; x < w; ++x)
            QCOMPARE(hover.pixelColor(x, h - 1), grey);
        for (int y = 0; y < h; ++y)
            QCOMPARE(hover.pixelColor(w - 1, y), grey);
        QCOMPARE(hover.pixelColor(0, 0), white);
        QCOMPARE(hover.pixelColor(0, h / 2), white);
        // Inside the edge the button looks as at rest: no gradient, no rounded face.
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                QVERIFY2(hover.pixel(x, y) == rest.pixel(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Press without release so the grab shows the pressed look; the release at the end leaves
        // the button up.
        QTest::mousePress(eye, Qt::LeftButton, {}, eye->rect().center());
        const QImage pressed = eye->grab().toImage();
        // Pressed, the corners swap: grey at top-left, white at bottom-right.
        QCOMPARE(pressed.pixelColor(0, 0), grey);
        QCOMPARE(pressed.pixelColor(w - 1, h - 1), white);
        QTest::mouseRelease(eye, Qt::LeftButton, {}, eye->rect().center());
    }

    // The policy's box keeps its 16-pixel margin above the footer, whose own 16 pixels of padding
    // come below it: 32 pixels between the box and CLOSE.
    void privacyBoxKeepsItsMarginAboveTheFooter()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        root.gateViewAs<LoginScreen>()->privacyNotice()->click();
        auto* policy = root.topAs<PrivacyPolicyScreen>();
        QVERIFY(policy);
        drainEvents();
        // The box is the parent of the scrolling body, so its edges are those of the white frame
        // around the text.
        QWidget* box = policy->body()->parentWidget();
        // Mapping y = height gives the first row below the box, so the difference to CLOSE's top
        // is the gap itself.
        const int boxBottom = box->mapTo(&root.app, QPoint(0, box->height())).y();
        const int closeTop = policy->closeButton()->mapTo(&root.app, QPoint(0, 0)).y();
        QCOMPARE(closeTop - boxBottom, 32);
        const int boxLeft = box->mapTo(&root.app, QPoint(0, 0)).x();
        const int dialogLeft = policy->titleBar()->mapTo(&root.app, QPoint(0, 0)).x();
        // The box's left edge is 16 pixels in from the title bar's.
        QCOMPARE(boxLeft - dialogLeft, 16);
        // Between them only the dialog's face: no white of the box.
        const QImage shot = saveScreenshot(&root.app, QStringLiteral("auth_privacy_policy_margins"));
        // Pixels are sampled down a column at the box's horizontal middle, from just below the box
        // to CLOSE.
        const int x = box->mapTo(&root.app, QPoint(box->width() / 2, 0)).x();
        for (int y = boxBottom; y < closeTop; ++y)
            QVERIFY2(shot.pixelColor(x, y) != QColor(Win98AdminTheme::white), qPrintable(QString::number(y)));
    }

    void titleBarButtonsChangeNothing()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        type(login->emailField(), kAdminEmail);
        drainEvents();
        // The form's state is read after typing so a change made by any title-bar button would
        // show as a difference.
        const LoginFormState before = f.container->read(loginFormProvider);
        const auto buttons = login->titleBar()->buttons();
        // Three buttons are expected, in this order of characters.
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->character(), QStringLiteral("_"));
        QCOMPARE(buttons[1]->character(), QStringLiteral("\u25A1"));
        QCOMPARE(buttons[2]->character(), QStringLiteral("X"));
        for (auto* b : buttons)
            click(b);
        drainEvents(10);
        QVERIFY(root.app.isVisible());
        // One page means no window was put above the gate, and the gate still holds the same
        // sign-in view.
        QCOMPARE(root.app.count(), 1);
        QVERIFY(root.gateView() == login);
        QCOMPARE(f.container->read(loginFormProvider), before);
        QCOMPARE(f.authState(), AuthState::unauthenticated());
    }

    void signUpAndBackKeepsTheSignInFields_data()
    {
        // Two rows: leaving by the Login link, or by the title bar's first button.
        QTest::addColumn<bool>("viaTitleBar");
        QTest::newRow("Login link") << false;
        QTest::newRow("X") << true;
    }
    void signUpAndBackKeepsTheSignInFields()
    {
        QFETCH(bool, viaTitleBar);
        AuthFixture f;
        f.startClient();
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        type(login->emailField(), QStringLiteral("typed@korvane.app"));
        type(login->passwordField(), QStringLiteral("typed-secret"));
        // The link puts a sign-up window on top of the gate, making two pages.
        login->signUpLink()->click();
        auto* signup = root.topAs<SignupScreen>();
        QVERIFY(signup);
        QCOMPARE(root.app.count(), 2);
        QCOMPARE(signup->titleBar()->title(), QStringLiteral("KORVANE ADMIN - SIGN UP"));
        type(signup->fullNameField(), QStringLiteral("Someone"));
        drainEvents();
        // The sign-up form exists while its window is open; typing a name makes sure it was read.
        QVERIFY(f.container->exists(signupFormProvider));
        if (viaTitleBar)
            click(signup->titleBar()->buttons().value(0));
        else
            signup->loginLink()->click();
        QVERIFY(root.top() == root.app.gate());
        // The same LoginScreen object is back, so the fields keep what was typed before.
        QVERIFY(root.gateView() == login);
        QCOMPARE(login->emailField()->text(), QStringLiteral("typed@korvane.app"));
        QCOMPARE(login->passwordField()->text(), QStringLiteral("typed-secret"));
        // The sign-up form is discarded with its window; the next one starts empty.
        QVERIFY(waitUntil([&] {
            // Window deletion is deferred, so pending deletes are flushed on each poll before the
            // provider is checked.
            flushDeletes();
            return !f.container->exists(signupFormProvider);
        }));
        login->signUpLink()->click();
        // A new sign-up window after the old form was dropped starts with an empty name.
        QCOMPARE(root.topAs<SignupScreen>()->fullNameField()->text(), QString());
    }

    void signUpSuccessLeavesTheWindowAboveTheMainWindow()
    {
        AuthFixture f;
        f.startClient();
        // Held answers let the test see the window still on top while the request is pending.
        f.emulator.holdAnswers();
        Root root(f);
        root.gateViewAs<LoginScreen>()->signUpLink()->click();
        auto* signup = root.topAs<SignupScreen>();
        QVERIFY(signup);
        Win98AuthButton* submit = signup->signUpButton();
        type(signup->fullNameField(), QStringLiteral("Nowy Admin"));
        type(signup->emailField(), QStringLiteral("nowy@korvane.app"));
        type(signup->passwordField(), QStringLiteral("Secret123"));
        type(signup->confirmPasswordField(), QStringLiteral("Secret123"));
        drainEvents();
        // All fields are valid, yet the button waits for the privacy box.
        QVERIFY(!submit->isActive()); // privacy not yet accepted
        // The caption's colour changes when accepted, to opaque black as compared below.
        QCOMPARE(signup->privacyBox()->labelWidget()->palette().color(QPalette::WindowText), QColor(0xFF000080));
        clickCaption(signup->privacyBox());
        QVERIFY(waitUntil([&] { return submit->isActive(); }));
        QVERIFY(signup->privacyBox()->value());
        QCOMPARE(signup->privacyBox()->labelWidget()->palette().color(QPalette::WindowText), QColor(0xFF000000));

        click(submit);
        QVERIFY(waitUntil([&] { return submit->isLoading(); }));
        // While submitting, the sign-up window stays on top of the gate.
        QVERIFY(root.top() == signup);
        f.emulator.releaseAnswers();
        // The gate beneath turns to the main window first, then the button leaves its loading
        // state.
        QVERIFY(waitUntil([&] { return root.gateViewAs<AdminMainScreen>() != nullptr; }));
        QVERIFY(waitUntil([&] { return !submit->isLoading(); }));
        // Still the sign-up window on top, without a message.
        QVERIFY(root.top() == signup);
        QVERIFY(!signup->messageBox()->isVisible());
        // The title bar's first button closes the sign-up window and shows the main window under
        // it.
        click(signup->titleBar()->buttons().value(0));
        QVERIFY(root.top() == root.app.gate());
        QVERIFY(root.gateViewAs<AdminMainScreen>()->isVisible());
    }

    // After a sign-up that succeeded, SIGN UP (clicked or Enter) asks nothing more: a second request
    // would be refused as "already registered" and replace the main window by the error view.
    void signUpThatSucceededIsNeverShownAsAnError()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        root.gateViewAs<LoginScreen>()->signUpLink()->click();
        auto* signup = root.topAs<SignupScreen>();
        QVERIFY(signup);
        type(signup->fullNameField(), QStringLiteral("Nowy Admin"));
        type(signup->emailField(), QStringLiteral("nowy@korvane.app"));
        type(signup->passwordField(), QStringLiteral("Secret123"));
        type(signup->confirmPasswordField(), QStringLiteral("Secret123"));
        clickCaption(signup->privacyBox());
        QVERIFY(waitUntil([&] { return signup->signUpButton()->isActive(); }));
        click(signup->signUpButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AdminMainScreen>() != nullptr; }));
        QVERIFY(waitUntil([&] { return !signup->signUpButton()->isLoading(); }));

        // After success the button is inactive, so neither the click nor Enter in the confirm
        // field sends anything.
        QVERIFY(!signup->signUpButton()->isActive());
        click(signup->signUpButton());
        signup->confirmPasswordField()->lineEdit()->setFocus();
        QTest::keyClick(signup->confirmPasswordField()->lineEdit(), Qt::Key_Return);
        drainEvents(20);
        // A single "/signup" request proves that neither attempt went out.
        QCOMPARE(f.emulator.requestCount(QStringLiteral("/signup")), 1);
        QVERIFY(!signup->messageBox()->isVisible());
        click(signup->titleBar()->buttons().value(0));
        QVERIFY(root.top() == root.app.gate());
        QVERIFY(root.gateViewAs<AdminMainScreen>());
        // The session from the sign-up is still in place.
        QVERIFY(f.container->read(authStateProvider).isAuthenticated());
    }

    // LOGOUT always signs out here; when the service was not told, the sign-in window says that
    // the service may still hold the session.
    void failedSignOutIsToldOnTheSignInWindow()
    {
        AuthFixture f;
        // A stored session makes the first view the main window.
        f.keepSessionFromEarlierRun();
        f.startClient();
        Root root(f);
        auto* main = root.gateViewAs<AdminMainScreen>();
        QVERIFY(main);
        // The next 100 requests fail, so the "/logout" request cannot reach the service.
        f.emulator.failNextRequests(100);
        click(main->logoutButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<LoginScreen>() != nullptr; }));
        // The local session is gone even though the service was not told.
        QVERIFY(!f.client->currentSession());
        auto* login = root.gateViewAs<LoginScreen>();
        QVERIFY(waitUntil([&] { return login->messageBox()->isVisible(); }));
        QCOMPARE(login->messageText()->text(),
                 QStringLiteral("Signed out on this computer only: the authentication service was not reached and "
                                "may still hold the session."));
        drainEvents();
        // Shown whole.
        QLabel* text = login->messageText();
        // The label is at least as tall as its wrapped text needs at its width, so no line is cut
        // off.
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
        saveScreenshot(&root.app, QStringLiteral("auth_sign_out_not_confirmed"));

        // A sign-out the service confirms says nothing.
        f.emulator.clearFaults();
        type(login->emailField(), kAdminEmail);
        type(login->passwordField(), kAdminPassword);
        QVERIFY(waitUntil([&] { return login->loginButton()->isActive(); }));
        click(login->loginButton());
        QVERIFY(waitUntil([&] { return root.gateViewAs<AdminMainScreen>() != nullptr; }));
        click(root.gateViewAs<AdminMainScreen>()->logoutButton());
        // At least two "/logout" requests: the one that failed earlier and this one.
        QVERIFY(waitUntil([&] { return f.emulator.requestCount(QStringLiteral("/logout")) >= 2; }));
        drainEvents(20);
        QVERIFY(root.gateViewAs<LoginScreen>());
        QVERIFY(!root.gateViewAs<LoginScreen>()->messageBox()->isVisible());
    }

    void refusedSignUpShowsTheMessageAboveTheErrorView()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        root.gateViewAs<LoginScreen>()->signUpLink()->click();
        auto* signup = root.topAs<SignupScreen>();
        type(signup->fullNameField(), QStringLiteral("Ada Admin"));
        // The admin e-mail is already registered, so the service refuses the sign-up.
        type(signup->emailField(), kAdminEmail);
        type(signup->passwordField(), QStringLiteral("Secret123"));
        type(signup->confirmPasswordField(), QStringLiteral("Secret123"));
        clickCaption(signup->privacyBox());
        QVERIFY(waitUntil([&] { return signup->signUpButton()->isActive(); }));
        click(signup->signUpButton());
        // The refusal shows in the sign-up window's own box while the window stays on top.
        QVERIFY(waitUntil([&] { return signup->messageBox()->isVisible(); }));
        QCOMPARE(signup->messageText()->text(), QStringLiteral("User already registered"));
        QVERIFY(root.top() == signup);
        // Under it the gate has also moved to the error view with the same message.
        QVERIFY(root.gateViewAs<AuthErrorScreen>());
        QCOMPARE(root.gateViewAs<AuthErrorScreen>()->message(), QStringLiteral("User already registered"));
        saveScreenshot(&root.app, QStringLiteral("auth_signup_refused"));
    }

    void privacyPolicyScrollsWithCloseInPlace_data()
    {
        // Two rows: closing by CLOSE, or by the title bar's first button.
        QTest::addColumn<bool>("viaTitleBar");
        QTest::newRow("CLOSE") << false;
        QTest::newRow("X") << true;
    }
    void privacyPolicyScrollsWithCloseInPlace()
    {
        QFETCH(bool, viaTitleBar);
        AuthFixture f;
        f.startClient();
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        type(login->emailField(), QStringLiteral("typed@korvane.app"));
        login->privacyNotice()->click();
        auto* policy = root.topAs<PrivacyPolicyScreen>();
        QVERIFY(policy);
        drainEvents();
        QScrollBar* bar = policy->body()->verticalScrollBar();
        // The policy must be taller than its box, or scrolling would move nothing.
        QVERIFY2(bar->maximum() > 0, "the policy is taller than its box");
        QWidget* content = policy->body()->widget();
        // Screen positions are recorded before scrolling to the end.
        const QPoint closeAt = globalPos(policy->closeButton());
        const QPoint titleAt = globalPos(policy->titleBar());
        const QPoint contentAt = globalPos(content);
        bar->setValue(bar->maximum());
        drainEvents();
        // Only the content moved up; CLOSE and the title bar stay put and CLOSE stays visible.
        QVERIFY(globalPos(content).y() < contentAt.y());
        QCOMPARE(globalPos(policy->closeButton()), closeAt);
        QCOMPARE(globalPos(policy->titleBar()), titleAt);
        QVERIFY(policy->closeButton()->isVisible());
        saveScreenshot(&root.app, QStringLiteral("auth_privacy_policy_scrolled"));

        if (viaTitleBar)
            click(policy->titleBar()->buttons().value(0));
        else
            click(policy->closeButton());
        // Closing returns to the gate with the typed e-mail still there.
        QVERIFY(root.top() == root.app.gate());
        QCOMPARE(login->emailField()->text(), QStringLiteral("typed@korvane.app"));
    }

    void screenshots()
    {
        AuthFixture f;
        f.startClient();
        Root root(f);
        auto* login = root.gateViewAs<LoginScreen>();
        saveScreenshot(&root.app, QStringLiteral("auth_login"));
        // An e-mail without its last part and a 5-character password, so both fields show their
        // errors.
        type(login->emailField(), QStringLiteral("admin@korvane"));
        type(login->passwordField(), QStringLiteral("short"));
        drainEvents();
        saveScreenshot(&root.app, QStringLiteral("auth_login_invalid"));

        login->signUpLink()->click();
        drainEvents();
        saveScreenshot(&root.app, QStringLiteral("auth_signup"));
        auto* signup = root.topAs<SignupScreen>();
        // Typing a password and ticking the privacy box gives the filled-in sign-up image.
        type(signup->passwordField(), QStringLiteral("abcdefgh"));
        clickCaption(signup->privacyBox());
        drainEvents();
        saveScreenshot(&root.app, QStringLiteral("auth_signup_typed"));
        // Back through the link, so the same sign-in view opens the policy.
        signup->loginLink()->click();

        login->privacyNotice()->click();
        drainEvents();
        saveScreenshot(&root.app, QStringLiteral("auth_privacy_policy"));

        // The waiting, error and start-up views are built on their own, outside the gate, at fixed
        // sizes.
        AuthLoadingScreen loading;
        loading.resize(1024, 768);
        loading.show();
        // The arc as it has grown 400 ms in, set on the animation instead of waited for.
        auto* spinner = loading.findChild<ProgressSpinner*>();
        QVERIFY(spinner && spinner->isAnimating());
        // Fixing the animation's time makes the saved image the same on every run.
        spinner->findChild<QVariantAnimation*>()->setCurrentTime(400);
        saveScreenshot(&loading, QStringLiteral("auth_waiting"));
        AuthErrorScreen error(QStringLiteral("Invalid login credentials"));
        error.resize(1024, 768);
        saveScreenshot(&error, QStringLiteral("auth_error"));
        // The start-up error view is given a message and a smaller size than the others.
        StartupErrorScreen startup(QStringLiteral("Invalid argument(s): backendUrl is empty"));
        startup.resize(800, 500);
        saveScreenshot(&startup, QStringLiteral("auth_startup_error"));
    }
};

QTEST_MAIN(AuthScreensTest)
#include "auth_screens_test.moc"
