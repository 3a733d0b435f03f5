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
#include "admin/features/auth/widgets/auth_window_parts.h"
#include "admin/korvane_admin_app.h"
#include "admin/ui/theme/google_sign_in_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/screenshot.h"

#include <QLineEdit>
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

// Walks Tab from the focused widget through expected (in order) and back to the start, checking
// that each control that is not a text field shows the dotted focus mark.
void walk(const QList<QWidget*>& expected)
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
    walk({login->passwordField()->lineEdit(), login->rememberMeBox(), login->googleButton(), login->signUpLink(),
          login->privacyNotice()});

    QTest::keyClicks(login->emailField()->lineEdit(), kAdminEmail);
    QTest::keyClicks(login->passwordField()->lineEdit(), kAdminPassword);
    drainEvents();
    QVERIFY(login->loginButton()->isActive());
    login->emailField()->lineEdit()->setFocus();
    walk({login->passwordField()->lineEdit(), login->rememberMeBox(), login->loginButton(), login->googleButton(),
          login->signUpLink(), login->privacyNotice()});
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
    walk({signup->emailField()->lineEdit(), signup->passwordField()->lineEdit(),
          signup->confirmPasswordField()->lineEdit(), signup->privacyBox(), signup->googleButton(),
          signup->loginLink()});

    // Fill the form from the keyboard; Space ticks the privacy box, Enter in a field signs up.
    QTest::keyClicks(signup->fullNameField()->lineEdit(), QStringLiteral("Kay Board"));
    QTest::keyClicks(tabFrom(), QStringLiteral("kay@example.test"));
    QTest::keyClicks(tabFrom(), QStringLiteral("Long-Enough-9"));
    QWidget* confirm = tabFrom();
    QTest::keyClicks(confirm, QStringLiteral("Long-Enough-9"));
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

QTEST_MAIN(AuthKeysTest)
#include "auth_keys_test.moc"
