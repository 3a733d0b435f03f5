// Validation, validity and text forms of the sign-in and sign-up form records.

#include "admin/features/auth/providers/login_form_provider.h"
#include "admin/features/auth/providers/signup_form_provider.h"
#include "core/state/provider_container.h"

#include <QTest>

using namespace korvane;

namespace {
using Message = std::optional<QString>;
const Message kNone;

QString repeat(QChar c, int n)
{
    return QString(n, c);
}
} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class AuthFormRulesTest : public QObject {
    Q_OBJECT

    state::ProviderContainer* container = nullptr;
    std::vector<state::ProviderSubscription> subs;

    std::shared_ptr<LoginFormNotifier> login() { return container->readNotifier(loginFormProvider); }
    std::shared_ptr<SignupFormNotifier> signup() { return container->readNotifier(signupFormProvider); }

private slots:
    void init()
    {
        container = new state::ProviderContainer;
        // Watched, as an open window would, so the auto-disposed forms stay.
        subs.push_back(container->subscribe(loginFormProvider, [] {}));
        subs.push_back(container->subscribe(signupFormProvider, [] {}));
    }
    void cleanup()
    {
        subs.clear();
        delete container;
        container = nullptr;
    }

    void emailRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<Message>("message");
        const Message invalid = QStringLiteral("Invalid email format");
        QTest::newRow("empty") << QString() << Message(QStringLiteral("Email is required"));
        QTest::newRow("two-letter final label") << QStringLiteral("ops@korvane.pl") << kNone;
        QTest::newRow("dots before @, several labels") << QStringLiteral("jan.k.nowak@mail.eu.korvane.com") << kNone;
        QTest::newRow("underscores and hyphens") << QStringLiteral("site_admin-2@my-host_1.k-r") << kNone;
        QTest::newRow("four-letter final label") << QStringLiteral("a@b.info") << kNone;
        QTest::newRow("no dot after @") << QStringLiteral("admin@localhost") << invalid;
        QTest::newRow("one-letter final label") << QStringLiteral("admin@korvane.a") << invalid;
        QTest::newRow("five-letter final label") << QStringLiteral("admin@korvane.email") << invalid;
        QTest::newRow("plus sign") << QStringLiteral("admin+ops@korvane.app") << invalid;
        QTest::newRow("trailing space") << QStringLiteral("admin@korvane.app ") << invalid;
        QTest::newRow("leading space") << QStringLiteral(" admin@korvane.app") << invalid;
        QTest::newRow("trailing line break") << QStringLiteral("admin@korvane.app\n") << invalid;
        QTest::newRow("two @") << QStringLiteral("a@b@korvane.app") << invalid;
        QTest::newRow("nothing before @") << QStringLiteral("@korvane.app") << invalid;
        QTest::newRow("non-ASCII letter") << QStringLiteral("zo\u0142za@korvane.app") << invalid;
        QTest::newRow("non-ASCII digit") << QStringLiteral("admin@korvane.\u0661\u0662") << invalid;
        QTest::newRow("upper case") << QStringLiteral("ADMIN@KORVANE.APP") << kNone;
    }
    // Both forms share the rule.
    void emailRule()
    {
        QFETCH(QString, email);
        QFETCH(Message, message);
        login()->setEmail(email);
        signup()->setEmail(email);
        QCOMPARE(login()->state().emailError, message);
        QCOMPARE(signup()->state().emailError, message);
        QCOMPARE(login()->state().email, email); // stored unchanged
    }

    void loginPasswordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<Message>("message");
        QTest::newRow("empty") << QString() << Message(QStringLiteral("Password is required"));
        QTest::newRow("7 characters") << QStringLiteral("Abc123!")
                                      << Message(QStringLiteral("Password must be at least 8 characters"));
        QTest::newRow("8 lower-case letters") << QStringLiteral("abcdefgh") << kNone;
        QTest::newRow("8 spaces") << repeat(u' ', 8) << kNone;
        // An emoji is two UTF-16 units: four of them count as eight characters.
        QTest::newRow("4 emoji") << QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600") << kNone;
    }
    void loginPasswordRule()
    {
        QFETCH(QString, password);
        QFETCH(Message, message);
        login()->setPassword(password);
        QCOMPARE(login()->state().passwordError, message);
    }

    void signupPasswordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<Message>("message");
        const Message tooShort = QStringLiteral("Minimum 8 characters required");
        const Message noUpper = QStringLiteral("Must contain at least 1 uppercase letter");
        const Message noDigit = QStringLiteral("Must contain at least 1 number");
        QTest::newRow("empty") << QString() << Message(QStringLiteral("Password is required"));
        QTest::newRow("4 characters with capital and digit") << QStringLiteral("Ab1!") << tooShort;
        QTest::newRow("4 lower-case letters") << QStringLiteral("abcd") << tooShort;
        QTest::newRow("8 lower-case letters") << QStringLiteral("abcdefgh") << noUpper;
        QTest::newRow("8 letters, one capital, no digit") << QStringLiteral("abcdEfgh") << noDigit;
        QTest::newRow("capital and digit") << QStringLiteral("abcdEfg1") << kNone;
        QTest::newRow("non-ASCII capital does not count") << QStringLiteral("\u00C4bcdefg1") << noUpper;
        QTest::newRow("non-ASCII digit does not count") << QStringLiteral("Abcdefg\u0661") << noDigit;
    }
    void signupPasswordRule()
    {
        QFETCH(QString, password);
        QFETCH(Message, message);
        signup()->setPassword(password);
        QCOMPARE(signup()->state().passwordError, message);
    }

    void fullNameRule_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<Message>("message");
        QTest::newRow("empty") << QString() << Message(QStringLiteral("Full name is required"));
        QTest::newRow("1 character") << QStringLiteral("J")
                                     << Message(QStringLiteral("Full name must be at least 2 characters"));
        QTest::newRow("2 characters") << QStringLiteral("Jo") << kNone;
        QTest::newRow("50 characters") << repeat(u'a', 50) << kNone;
        QTest::newRow("51 characters") << repeat(u'a', 51)
                                       << Message(QStringLiteral("Full name must be less than 50 characters"));
    }
    void fullNameRule()
    {
        QFETCH(QString, fullName);
        QFETCH(Message, message);
        signup()->setFullName(fullName);
        QCOMPARE(signup()->state().fullNameError, message);
    }

    // The confirmation follows both fields, without touching the other's text.
    void confirmationFollowsBothFields()
    {
        const Message mismatch = QStringLiteral("Passwords do not match");
        auto form = signup();
        form->setPassword(QStringLiteral("Secret123"));
        QCOMPARE(form->state().confirmPasswordError, mismatch); // confirmation still empty
        form->setConfirmPassword(QStringLiteral("Secret12"));
        QCOMPARE(form->state().confirmPasswordError, mismatch);
        form->setConfirmPassword(QStringLiteral("Secret123"));
        QCOMPARE(form->state().confirmPasswordError, kNone);
        form->setPassword(QStringLiteral("Secret1234"));
        QCOMPARE(form->state().confirmPasswordError, mismatch);
        QCOMPARE(form->state().confirmPassword, QStringLiteral("Secret123"));
        form->setPassword(QStringLiteral("Secret123"));
        QCOMPARE(form->state().confirmPasswordError, kNone);
        QCOMPARE(form->state().password, QStringLiteral("Secret123"));
    }

    void togglesFlipOnlyTheirField()
    {
        auto l = login();
        l->setEmail(QStringLiteral("bad"));
        LoginFormState expected = l->state();
        l->togglePasswordVisibility();
        expected.obscurePassword = true;
        QCOMPARE(l->state(), expected);
        l->toggleRememberMe();
        expected.rememberMe = true;
        QCOMPARE(l->state(), expected);
        l->togglePasswordVisibility();
        expected.obscurePassword = false;
        QCOMPARE(l->state(), expected);

        auto s = signup();
        SignupFormState se = s->state();
        s->togglePasswordVisibility();
        se.obscurePassword = true;
        QCOMPARE(s->state(), se);
        s->toggleConfirmPasswordVisibility();
        se.obscureConfirmPassword = true;
        QCOMPARE(s->state(), se);
        s->togglePrivacyAcceptance();
        se.acceptedPrivacy = true;
        QCOMPARE(s->state(), se);
    }

    void loginValidity()
    {
        auto l = login();
        QVERIFY(!LoginFormStateX::isValid(l->state())); // start values
        l->setEmail(QStringLiteral("admin@korvane.app"));
        QVERIFY(!LoginFormStateX::isValid(l->state()));
        l->setPassword(QStringLiteral("short"));
        QVERIFY(!LoginFormStateX::isValid(l->state()));
        l->setPassword(QStringLiteral("long enough"));
        QVERIFY(LoginFormStateX::isValid(l->state()));
        // Neither the check box nor a submission's state counts.
        LoginFormState s = l->state();
        s.rememberMe = true;
        s.isSubmitting = true;
        s.generalError = QStringLiteral("Invalid login credentials");
        QVERIFY(LoginFormStateX::isValid(s));
        l->setEmail(QStringLiteral("admin@korvane"));
        QVERIFY(!LoginFormStateX::isValid(l->state()));
    }

    void signupValidity()
    {
        auto s = signup();
        s->setFullName(QStringLiteral("Ada Admin"));
        s->setEmail(QStringLiteral("ada@korvane.app"));
        s->setPassword(QStringLiteral("Secret123"));
        s->setConfirmPassword(QStringLiteral("Secret123"));
        QVERIFY(!SignupFormStateX::isValid(s->state())); // privacy not yet accepted
        s->togglePrivacyAcceptance();
        QVERIFY(SignupFormStateX::isValid(s->state()));
        s->setConfirmPassword(QStringLiteral("Secret12"));
        QVERIFY(!SignupFormStateX::isValid(s->state()));
        s->setConfirmPassword(QStringLiteral("Secret123"));
        s->setFullName(QStringLiteral("A"));
        QVERIFY(!SignupFormStateX::isValid(s->state()));
    }

    void submitOnInvalidFormPublishesNothing()
    {
        int published = 0;
        auto sub = container->subscribe(loginFormProvider, [&] { ++published; });
        auto sub2 = container->subscribe(signupFormProvider, [&] { ++published; });
        login()->setEmail(QStringLiteral("not an address"));
        signup()->setPassword(QStringLiteral("weak"));
        QCoreApplication::processEvents();
        published = 0;
        const LoginFormState before = login()->state();
        const SignupFormState beforeSignup = signup()->state();
        // No client exists in this container: reaching the sign-in would fail loudly.
        QCoro::waitFor(login()->submit());
        QCoro::waitFor(signup()->submit());
        QCoreApplication::processEvents();
        QCOMPARE(published, 0);
        QCOMPARE(login()->state(), before);
        QCOMPARE(signup()->state(), beforeSignup);
    }

    void textFormsLeaveOutPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("Zebra-Quartz-77");
        QTest::newRow("short") << QStringLiteral("qx");
        QTest::newRow("with separators") << QStringLiteral("pw, email: x)");
        QTest::newRow("non-ASCII") << QStringLiteral("\u017C\u00F3\u0142w\u0104\u0118 9");
    }
    void textFormsLeaveOutPasswords()
    {
        QFETCH(QString, password);
        login()->setEmail(QStringLiteral("ada@korvane.app"));
        login()->setPassword(password);
        signup()->setFullName(QStringLiteral("Ada Admin"));
        signup()->setPassword(password);
        signup()->setConfirmPassword(password + QStringLiteral("!"));
        const QString l = login()->state().toString();
        const QString s = signup()->state().toString();
        QVERIFY2(!l.contains(password), qPrintable(l));
        QVERIFY2(!s.contains(password), qPrintable(s));
        QVERIFY(!l.contains(QStringLiteral("password:")));
        QVERIFY(!s.contains(QStringLiteral("password:")) && !s.contains(QStringLiteral("confirmPassword:")));
    }

    void textFormsListFieldsInOrder()
    {
        login()->setEmail(QStringLiteral("ada@korvane.app"));
        login()->setPassword(QStringLiteral("x"));
        QCOMPARE(login()->state().toString(),
                 QStringLiteral("LoginFormState(email: ada@korvane.app, rememberMe: false, isSubmitting: false, "
                                "obscurePassword: false, emailError: null, "
                                "passwordError: Password must be at least 8 characters, generalError: null)"));
        QCOMPARE(SignupFormState{}.toString(),
                 QStringLiteral("SignupFormState(fullName: , email: , acceptedPrivacy: false, isSubmitting: false, "
                                "obscurePassword: false, obscureConfirmPassword: false, fullNameError: null, "
                                "emailError: null, passwordError: null, confirmPasswordError: null, "
                                "generalError: null)"));
    }

    void recordsCompareAndHashByValue()
    {
        LoginFormState a;
        LoginFormState b;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.password = QStringLiteral("x");
        QVERIFY(!(a == b));
        b = a;
        b.generalError = QString(); // present but empty differs from absent
        QVERIFY(!(a == b));
        QVERIFY(qHash(a) != qHash(b));
        SignupFormState s;
        SignupFormState t;
        t.confirmPassword = QStringLiteral("y");
        QVERIFY(!(s == t));
        t.confirmPassword.clear();
        QCOMPARE(qHash(s), qHash(t));
    }
};

QTEST_GUILESS_MAIN(AuthFormRulesTest)
#include "auth_form_rules_test.moc"
