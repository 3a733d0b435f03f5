// The sign-in and sign-up windows under real key events: the field focused on opening, the Tab
// walk in reading order with the dotted focus mark, Space and Enter on the controls, Enter
// submitting the form and Escape closing the sign-up window.

#include "auth_test_fixture.h"
#include "admin/features/auth/providers/login_form_provider.h"
#include "admin/features/auth/providers/signup_form_provider.h"
#include "admin/features/auth/screens/login_screen.h"
#include "admin/features/auth/screens/privacy_policy_screen.h"
#include "admin/features/auth/screens/signup_screen.h"
#include "admin/features/auth/widgets/auth_guard.h"
#include "core/backend/supabase_client.h"
#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/korvane_admin_app.h"
#include "admin/ui/theme/google_sign_in_button.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

struct Root {
    explicit Root(AuthFixture& f) : app(*f.container)
    {
        app.resize(1024, 768);
        ok = showActive(&app);
        drainEvents();
    }
    template <class W> W* topAs() const { return qobject_cast<W*>(app.currentWidget()); }
    LoginScreen* login() const { return qobject_cast<LoginScreen*>(app.gate()->currentView()); }
    KorvaneAdminApp app;
    bool ok = false;
};

// A title bar's buttons are no Tab stops, as on the classic desktop: Escape closes the window
// ("_" and "□" of the sign-in window do nothing at all).
bool titleBarButton(const QWidget* w)
{
    return qobject_cast<const AuthTitleBarButton*>(w);
}

// Walks Tab from the focused widget through expected (in order) and back to the start, checking
// that each control that is not a text field shows the dotted focus mark, and that every control
// of screen the pointer works is one the walk reaches.
void walk(QWidget* screen, const QList<QWidget*>& expected)
{
    QWidget* start = QApplication::focusWidget();
    QVERIFY(start);
    QList<QWidget*> seen;
    for (int i = 0; i <= expected.size(); ++i) {
        QWidget* w = tabFrom();
        if (w == start)
            break;
        seen << w;
        if (!qobject_cast<QLineEdit*>(w)) {
            const QImage focused = pixels(w);
            w->clearFocus();
            const QImage unfocused = pixels(w);
            w->setFocus(Qt::TabFocusReason);
            const FocusMark mark = findFocusMark(unfocused, focused);
            QVERIFY2(mark.found, qPrintable(QString::fromLatin1(w->metaObject()->className()) + ": " + mark.reason));
        }
    }
    QCOMPARE(seen, expected);
    QCOMPARE(QApplication::focusWidget(), start);
    const QStringList missed = unreachableControls(screen, seen + QList<QWidget*>{start}, titleBarButton);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
    // Shift+Tab runs the same way back.
    for (int i = expected.size() - 1; i >= 0; --i)
        QCOMPARE(tabFrom(true), expected[i]);
    QCOMPARE(tabFrom(true), start);
}

} // namespace

class AuthKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }
    void cleanup() { UrlLauncher::setOpener({}); }

    void loginOpensOnEmailAndWalksInReadingOrder();
    void loginKeysActOnTheControls();
    void enterSubmitsTheLoginOnlyWhileItIsEnabled();
    void signupByKeyboard();
    void visibilityButtonsByKeyboard_data();
    void visibilityButtonsByKeyboard();
    void privacyPolicyByKeyboard();
    void errorViewFocusesRetry();
    void googleWaitFocusesCancelAndEscapeCancels();
};

void AuthKeysTest::loginOpensOnEmailAndWalksInReadingOrder()
{
    AuthFixture f;
    f.startClient();
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);
    QCOMPARE(QApplication::focusWidget(), login->emailField()->lineEdit());

    // Empty form: LOGIN is grey and no stop of the walk.
    walk(login, {login->passwordField()->lineEdit(), login->passwordVisibilityButton(), login->rememberMeBox(),
                 login->googleButton(), login->signUpLink(), login->privacyNotice()});

    QTest::keyClicks(login->emailField()->lineEdit(), kAdminEmail);
    QTest::keyClicks(login->passwordField()->lineEdit(), kAdminPassword);
    drainEvents();
    QVERIFY(login->loginButton()->isActive());
    login->emailField()->lineEdit()->setFocus();
    walk(login, {login->passwordField()->lineEdit(), login->passwordVisibilityButton(), login->rememberMeBox(),
                 login->loginButton(), login->googleButton(), login->signUpLink(), login->privacyNotice()});
    login->loginButton()->setFocus();
    saveScreenshot(login, QStringLiteral("login_focus_on_login_button"));
}

void AuthKeysTest::loginKeysActOnTheControls()
{
    AuthFixture f;
    f.startClient();
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);

    login->rememberMeBox()->setFocus();
    QTest::keyClick(login->rememberMeBox(), Qt::Key_Space);
    drainEvents();
    QVERIFY(f.container->read(loginFormProvider).rememberMe);
    QVERIFY(login->rememberMeBox()->value());

    // Space on the privacy notice and Enter on "Sign up" open their windows.
    login->privacyNotice()->setFocus();
    QTest::keyClick(login->privacyNotice(), Qt::Key_Space);
    drainEvents();
    QVERIFY(root.topAs<PrivacyPolicyScreen>());
    qobject_cast<PageStack*>(&root.app)->popPage();
    flushDeletes();
    login->signUpLink()->setFocus();
    QTest::keyClick(login->signUpLink(), Qt::Key_Return);
    drainEvents();
    QVERIFY(root.topAs<SignupScreen>());
}

void AuthKeysTest::enterSubmitsTheLoginOnlyWhileItIsEnabled()
{
    AuthFixture f;
    f.startClient();
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);
    QLineEdit* email = login->emailField()->lineEdit();
    QTest::keyClicks(email, kAdminEmail);
    QTest::keyClick(email, Qt::Key_Return); // no password yet: LOGIN is grey
    drainEvents();
    QCOMPARE(f.emulator.requestCount(QStringLiteral("/token")), 0);

    QLineEdit* password =
        tabFrom() == login->passwordField()->lineEdit() ? login->passwordField()->lineEdit() : nullptr;
    QVERIFY(password);
    QTest::keyClicks(password, kAdminPassword);
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return f.emulator.requestCount(QStringLiteral("/token")) == 1; }));
    QVERIFY(waitUntil([&] { return f.authState().isAuthenticated(); }));
}

void AuthKeysTest::signupByKeyboard()
{
    AuthFixture f;
    f.startClient();
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);
    QTest::keyClicks(login->emailField()->lineEdit(), QStringLiteral("typed@example.test"));
    login->signUpLink()->setFocus();
    QTest::keyClick(login->signUpLink(), Qt::Key_Space);
    drainEvents();
    auto* signup = root.topAs<SignupScreen>();
    QVERIFY(signup);
    QCOMPARE(QApplication::focusWidget(), signup->fullNameField()->lineEdit());
    walk(signup,
         {signup->emailField()->lineEdit(), signup->passwordField()->lineEdit(), signup->passwordVisibilityButton(),
          signup->confirmPasswordField()->lineEdit(), signup->confirmVisibilityButton(), signup->privacyBox(),
          signup->googleButton(), signup->loginLink()});

    // Fill the form from the keyboard; Space ticks the privacy box, Enter in a field signs up.
    QTest::keyClicks(signup->fullNameField()->lineEdit(), QStringLiteral("Kay Board"));
    QTest::keyClicks(tabFrom(), QStringLiteral("kay@example.test"));
    QTest::keyClicks(tabFrom(), QStringLiteral("Long-Enough-9"));
    QCOMPARE(tabFrom(), signup->passwordVisibilityButton());
    QWidget* confirm = tabFrom();
    QTest::keyClicks(confirm, QStringLiteral("Long-Enough-9"));
    QCOMPARE(tabFrom(), signup->confirmVisibilityButton());
    QWidget* box = tabFrom();
    QCOMPARE(box, signup->privacyBox());
    QTest::keyClick(box, Qt::Key_Space);
    drainEvents();
    QVERIFY(f.container->read(signupFormProvider).acceptedPrivacy);
    QCOMPARE(tabFrom(), signup->signUpButton()); // enabled now, so a stop
    confirm->setFocus();
    QTest::keyClick(confirm, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return f.emulator.requestCount(QStringLiteral("/signup")) == 1; }));

    // Escape closes the window as "X" does; the sign-in window below kept its text.
    QVERIFY(waitUntil([&] { return !f.container->read(signupFormProvider).isSubmitting; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    flushDeletes();
    QVERIFY(!root.topAs<SignupScreen>());
}

void AuthKeysTest::visibilityButtonsByKeyboard_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Enter") << Qt::Key_Return;
}

// Tab from the password field reaches its eye; Space or Enter shows the text and hides it again.
void AuthKeysTest::visibilityButtonsByKeyboard()
{
    QFETCH(Qt::Key, key);
    AuthFixture f;
    f.startClient();
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);
    QLineEdit* password = login->passwordField()->lineEdit();
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("secret"));
    QToolButton* eye = login->passwordVisibilityButton();
    QCOMPARE(tabFrom(), eye);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::keyClick(eye, key);
    drainEvents();
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(QApplication::focusWidget(), eye);
    QTest::keyClick(eye, key);
    drainEvents();
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(f.emulator.requestCount(QStringLiteral("/token")), 0); // Enter there signs nobody in
}

// The privacy text opens with the focus, scrolls by keyboard to its last lines and back, is a
// Tab stop beside CLOSE, and Escape returns to the sign-in window with its fields as typed.
void AuthKeysTest::privacyPolicyByKeyboard()
{
    AuthFixture f;
    f.startClient();
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);
    QTest::keyClicks(login->emailField()->lineEdit(), QStringLiteral("typed@example.test"));
    login->privacyNotice()->setFocus();
    QTest::keyClick(login->privacyNotice(), Qt::Key_Return);
    drainEvents();
    auto* privacy = root.topAs<PrivacyPolicyScreen>();
    QVERIFY(privacy);
    // First what the finder says: the text scrolls under the pointer, so the keyboard must reach it.
    privacy->closeButton()->setFocus(Qt::TabFocusReason);
    const QStringList missed = unreachableControls(privacy, tabCycle(), titleBarButton);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
    QTest::keyClick(privacy->closeButton(), Qt::Key_Escape);
    flushDeletes();
    QVERIFY(!root.topAs<PrivacyPolicyScreen>());
    login->privacyNotice()->setFocus();
    QTest::keyClick(login->privacyNotice(), Qt::Key_Return);
    drainEvents();
    privacy = root.topAs<PrivacyPolicyScreen>();
    QVERIFY(privacy);
    QScrollArea* text = privacy->body();
    QCOMPARE(QApplication::focusWidget(), text);
    QScrollBar* bar = text->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    walk(privacy, {privacy->closeButton()});
    const QImage focused = pixels(text);
    text->clearFocus();
    const FocusMark mark = findFocusMark(pixels(text), focused);
    QVERIFY2(mark.found, qPrintable(mark.reason));
    QCOMPARE(mark.rect, text->viewport()->geometry().adjusted(-1, -1, 1, 1));
    text->setFocus(Qt::TabFocusReason);

    // The contact lines at the end are out of view until the keys scroll there.
    QLabel* website = nullptr;
    for (auto* l : text->widget()->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Website: ")))
            website = l;
    QVERIFY(website);
    QVERIFY(website->visibleRegion().isEmpty());
    QTest::keyClick(text, Qt::Key_PageDown);
    QVERIFY(bar->value() > 0);
    QTest::keyClick(text, Qt::Key_End);
    drainEvents();
    QCOMPARE(bar->value(), bar->maximum());
    saveScreenshot(privacy, QStringLiteral("privacy_text_focused_at_end"));
    QVERIFY(!website->visibleRegion().isEmpty());
    QTest::keyClick(text, Qt::Key_Up);
    QCOMPARE(bar->value(), bar->maximum() - bar->singleStep());
    QTest::keyClick(text, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(bar->value(), bar->singleStep());

    QTest::keyClick(text, Qt::Key_Escape);
    flushDeletes();
    QVERIFY(!root.topAs<PrivacyPolicyScreen>());
    QCOMPARE(root.login(), login);
    QCOMPARE(login->emailField()->lineEdit()->text(), QStringLiteral("typed@example.test"));
}

// A refused sign-in arrives on the error view with Retry focused: Enter retries at once.
void AuthKeysTest::errorViewFocusesRetry()
{
    AuthFixture f;
    f.startClient();
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);
    QLineEdit* email = login->emailField()->lineEdit();
    QTest::keyClicks(email, kAdminEmail);
    QLineEdit* password = login->passwordField()->lineEdit();
    QTest::keyClicks(password, QStringLiteral("wrong-password"));
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return qobject_cast<AuthErrorScreen*>(root.app.gate()->currentView()); }));
    auto* error = qobject_cast<AuthErrorScreen*>(root.app.gate()->currentView());
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == error->retryButton(); }));
    QTest::keyClick(error->retryButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return root.login() != nullptr; }));
}

// The wait for the browser arrives with Cancel focused; Escape cancels it as Cancel does.
void AuthKeysTest::googleWaitFocusesCancelAndEscapeCancels()
{
    AuthFixture f;
    f.startClient();
    UrlLauncher::setOpener([](const QUrl&) { return true; });
    Root root(f);
    QVERIFY(root.ok);
    LoginScreen* login = root.login();
    QVERIFY(login);
    login->googleButton()->setFocus();
    QTest::keyClick(login->googleButton(), Qt::Key_Space);
    QVERIFY(waitUntil([&] { return qobject_cast<AuthLoadingScreen*>(root.app.gate()->currentView()); }));
    auto* waiting = qobject_cast<AuthLoadingScreen*>(root.app.gate()->currentView());
    QVERIFY(waitUntil([&] { return waiting->cancelButton()->isVisible(); }));
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == waiting->cancelButton(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return root.login() != nullptr; }));
    QVERIFY(!f.client->isBrowserSignInPending());
    QCOMPARE(f.authState(), AuthState::unauthenticated());
}

QTEST_MAIN(AuthKeysTest)
#include "auth_keys_test.moc"
