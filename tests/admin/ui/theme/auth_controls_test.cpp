#include "admin/ui/theme/google_sign_in_button.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_text_field.h"
#include "pixel_helpers.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace korvane;
using korvane::test::render;

namespace {
constexpr QRgb face = Win98AdminTheme::authFace;
constexpr QRgb darkEdge = Win98AdminTheme::authDarkEdge;
constexpr QRgb grey = Win98AdminTheme::grey;
constexpr QRgb white = Win98AdminTheme::white;

bool isDisabledGrey(QRgb c)
{
    // Anti-aliased 0xFF757575 over the warm face: neutral mid grey.
    return qAbs(qRed(c) - qGreen(c)) < 12 && qRed(c) > 100 && qRed(c) < 160;
}
} // namespace

class AuthControlsTest : public QObject {
    Q_OBJECT
private slots:
    void enabledButtonPressesAndFires();
    void disabledButtonIgnoresThePointer_data();
    void disabledButtonIgnoresThePointer();
    void buttonReleasedOutsideDoesNotFire();
    void loadingCanBeTurnedOff();
    void googleButtonStaysWideAndEnabled();
    void textFieldErrorLineComesAndGoes();
    void obscuredFieldShowsOneBulletPerCharacter();
    void textFieldBoxIsSunken();
    void checkboxTogglesFromBoxAndCaption_data();
    void checkboxTogglesFromBoxAndCaption();
    void checkboxDrawsTheMarkOnlyWhenTicked();
    void screenshots();
};

void AuthControlsTest::enabledButtonPressesAndFires()
{
    int fired = 0;
    Win98AuthButton button(QStringLiteral("LOGIN"), [&] { ++fired; }, {.width = 200, .height = 40});
    button.show();
    QApplication::processEvents();
    button.clearFocus(); // face and bevel only: the focus mark has its own tests
    QCOMPARE(button.size(), QSize(200, 40));
    QImage img = render(&button);
    KORVANE_COMPARE_PIXEL(img, 0, 20, white);
    KORVANE_COMPARE_PIXEL(img, 100, 1, white);
    KORVANE_COMPARE_PIXEL(img, 199, 20, grey);
    KORVANE_COMPARE_PIXEL(img, 100, 38, grey);
    KORVANE_COMPARE_PIXEL(img, 4, 4, face);
    QVERIFY(korvane::test::countPixels(img, button.rect().adjusted(3, 3, -3, -3), korvane::test::isDarkInk) > 20);

    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(button.isPressed());
    img = render(&button);
    KORVANE_COMPARE_PIXEL(img, 0, 20, darkEdge);
    KORVANE_COMPARE_PIXEL(img, 100, 1, darkEdge);
    KORVANE_COMPARE_PIXEL(img, 199, 20, white);
    KORVANE_COMPARE_PIXEL(img, 100, 38, white);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QVERIFY(!button.isPressed());
    QCOMPARE(fired, 1);
}

void AuthControlsTest::disabledButtonIgnoresThePointer_data()
{
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<bool>("loading");
    QTest::newRow("no action") << false << false;
    QTest::newRow("loading") << true << true;
}

void AuthControlsTest::disabledButtonIgnoresThePointer()
{
    QFETCH(bool, withAction);
    QFETCH(bool, loading);
    int fired = 0;
    std::function<void()> action;
    if (withAction)
        action = [&] { ++fired; };
    Win98AuthButton button(QStringLiteral("LOGIN"), action, {.isLoading = loading, .width = 200, .height = 40});
    button.show();
    QApplication::processEvents();
    QVERIFY(!button.isActive());
    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(!button.isPressed());
    const QImage held = render(&button);
    KORVANE_COMPARE_PIXEL(held, 0, 20, white); // never the pressed bevel
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(fired, 0);

    const QRect inner = button.rect().adjusted(3, 3, -3, -3);
    if (loading) {
        // The spinner replaces the caption: a small black arc in the middle, nothing else.
        QVERIFY(button.spinner()->isVisible());
        QCOMPARE(button.spinner()->geometry(), QRect(92, 12, 16, 16));
        QCOMPARE(button.spinner()->strokeWidth(), 2);
        const QRect centre(92, 12, 16, 16);
        QVERIFY(korvane::test::countPixels(held, centre, korvane::test::isDarkInk) > 5);
        QCOMPARE(korvane::test::countPixels(held, inner, korvane::test::isDarkInk),
                 korvane::test::countPixels(held, centre, korvane::test::isDarkInk));
    } else {
        QVERIFY(!button.spinner()->isVisible());
        QVERIFY(korvane::test::countPixels(held, inner, isDisabledGrey) > 20);
        QCOMPARE(korvane::test::countPixels(held, inner, korvane::test::isDarkInk), 0);
    }
}

void AuthControlsTest::buttonReleasedOutsideDoesNotFire()
{
    int fired = 0;
    QWidget host;
    host.resize(400, 100);
    auto* button = new Win98AuthButton(
        QStringLiteral("SIGN UP"), [&] { ++fired; }, {.width = 120, .height = 40}, &host);
    host.show();
    QApplication::processEvents();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(60, 20));
    QVERIFY(button->isPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(300, 20));
    QVERIFY(!button->isPressed());
    QCOMPARE(fired, 0);
    KORVANE_COMPARE_PIXEL(render(button), 0, 20, white);
}

void AuthControlsTest::loadingCanBeTurnedOff()
{
    int fired = 0;
    Win98AuthButton button(QStringLiteral("LOGIN"), [&] { ++fired; }, {.isLoading = true, .width = 200, .height = 40});
    button.show();
    QApplication::processEvents();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(fired, 0);
    button.setLoading(false);
    QVERIFY(!button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(fired, 1);
    // Turning loading on while held drops the press.
    QTest::mousePress(&button, Qt::LeftButton);
    button.setLoading(true);
    QVERIFY(!button.isPressed());
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(fired, 1);
}

void AuthControlsTest::googleButtonStaysWideAndEnabled()
{
    int fired = 0;
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* google = new GoogleSignInButton(QStringLiteral("Sign in with Google"), [&] { ++fired; });
    column->addWidget(google);
    host.resize(420, 100);
    host.show();
    QApplication::processEvents();
    QCOMPARE(google->size(), QSize(420, 40));
    QVERIFY(!google->isLoading());
    QTest::mouseClick(google, Qt::LeftButton);
    QCOMPARE(fired, 1);
}

void AuthControlsTest::textFieldErrorLineComesAndGoes()
{
    Win98TextField field(QStringLiteral("Email"), QStringLiteral("admin@korvane.com"), [](const QString&) {},
                         {.keyboardType = Win98KeyboardType::EmailAddress});
    field.resize(300, field.sizeHint().height());
    field.show();
    QApplication::processEvents();
    const int plain = field.sizeHint().height();
    QVERIFY(!field.errorLabel()->isVisible());

    field.setErrorText(QStringLiteral("Please enter a valid email"));
    QApplication::processEvents();
    QVERIFY(field.errorLabel()->isVisible());
    const int withError = field.sizeHint().height();
    QCOMPARE(withError, plain + 4 + field.errorLabel()->sizeHint().height());
    QCOMPARE(field.errorLabel()->palette().color(QPalette::WindowText), QColor(Win98AdminTheme::authErrorText));
    QCOMPARE(field.errorLabel()->font().pixelSize(), 12);

    field.setErrorText(std::nullopt);
    QApplication::processEvents();
    QVERIFY(!field.errorLabel()->isVisible());
    QCOMPARE(field.sizeHint().height(), plain);
}

void AuthControlsTest::obscuredFieldShowsOneBulletPerCharacter()
{
    QStringList changes;
    Win98TextField field(QStringLiteral("Password"), QStringLiteral("Enter your password"),
                         [&](const QString& t) { changes << t; }, {.obscureText = true});
    field.show();
    QApplication::processEvents();
    field.lineEdit()->setFocus();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("s3cr&t"));
    QCOMPARE(field.text(), QStringLiteral("s3cr&t"));
    QCOMPARE(field.lineEdit()->displayText(), QString(6, QChar(0x2022)));
    QCOMPARE(changes.size(), 6);
    QCOMPARE(changes.last(), QStringLiteral("s3cr&t"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    QCOMPARE(changes.last(), QStringLiteral("s3cr&"));

    field.setObscureText(false);
    QCOMPARE(field.lineEdit()->displayText(), QStringLiteral("s3cr&"));
}

void AuthControlsTest::textFieldBoxIsSunken()
{
    Win98TextField field(QStringLiteral("Email"), QString(), [](const QString&) {});
    field.resize(300, field.sizeHint().height());
    field.show();
    QApplication::processEvents();
    const QImage img = render(&field);
    const QRect box(field.box()->pos(), field.box()->size());
    QCOMPARE(box.top(), field.findChild<QLabel*>()->geometry().bottom() + 1 + 4);
    KORVANE_COMPARE_PIXEL(img, box.left(), box.center().y(), darkEdge);
    KORVANE_COMPARE_PIXEL(img, box.left() + 1, box.center().y(), darkEdge);
    KORVANE_COMPARE_PIXEL(img, box.center().x(), box.top(), darkEdge);
    KORVANE_COMPARE_PIXEL(img, box.right(), box.center().y(), white);
    KORVANE_COMPARE_PIXEL(img, box.center().x(), box.bottom(), white);
    KORVANE_COMPARE_PIXEL(img, box.left() + 3, box.center().y(), white);
}

void AuthControlsTest::checkboxTogglesFromBoxAndCaption_data()
{
    QTest::addColumn<bool>("onCaption");
    QTest::addColumn<bool>("value");
    QTest::newRow("box, unticked") << false << false;
    QTest::newRow("caption, unticked") << true << false;
    QTest::newRow("caption, ticked") << true << true;
}

void AuthControlsTest::checkboxTogglesFromBoxAndCaption()
{
    QFETCH(bool, onCaption);
    QFETCH(bool, value);
    QList<bool> calls;
    Win98Checkbox box(QStringLiteral("I accept the Privacy Policy"), value, [&](bool v) { calls << v; });
    box.resize(300, box.sizeHint().height());
    box.show();
    QApplication::processEvents();
    const QPoint at = onCaption ? box.labelWidget()->geometry().center() : box.boxRect().center();
    QTest::mouseClick(&box, Qt::LeftButton, {}, at);
    QCOMPARE(calls, QList<bool>{!value});
    QCOMPARE(box.value(), value); // the box changes only when told
}

void AuthControlsTest::checkboxDrawsTheMarkOnlyWhenTicked()
{
    Win98Checkbox box(QStringLiteral("Remember me"), false, [](bool) {});
    box.show();
    QApplication::processEvents();
    const QRect inner = box.boxRect().adjusted(2, 2, -2, -2);
    QCOMPARE(box.boxRect().size(), QSize(16, 16));
    QCOMPARE(korvane::test::countPixels(render(&box), inner, korvane::test::isDarkInk), 0);
    box.setValue(true);
    const QImage img = render(&box);
    QVERIFY(korvane::test::countPixels(img, inner, korvane::test::isDarkInk) > 8);
    KORVANE_COMPARE_PIXEL(img, box.boxRect().left(), box.boxRect().center().y(), darkEdge);
    KORVANE_COMPARE_PIXEL(img, box.boxRect().right(), box.boxRect().center().y(), white);
    // The caption starts 8 pixels after the box.
    QCOMPARE(box.labelWidget()->x(), 16 + 8);
}

void AuthControlsTest::screenshots()
{
    QWidget panel;
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::silver));
    panel.setPalette(pal);
    auto* col = new QVBoxLayout(&panel);
    col->setSpacing(12);
    col->addWidget(new Win98TextField(
        QStringLiteral("Email"), QStringLiteral("admin@korvane.com"), [](const QString&) {},
        {.keyboardType = Win98KeyboardType::EmailAddress, .errorText = QStringLiteral("Please enter a valid email")}));
    auto* pw = new Win98TextField(QStringLiteral("Password"), QStringLiteral("Enter your password"),
                                  [](const QString&) {}, {.obscureText = true});
    pw->lineEdit()->setText(QStringLiteral("secret"));
    col->addWidget(pw);
    col->addWidget(new Win98Checkbox(QStringLiteral("Remember me"), true, [](bool) {}));
    col->addWidget(new Win98AuthButton(QStringLiteral("LOGIN"), [] {}, {.height = 40}));
    col->addWidget(new Win98AuthButton(QStringLiteral("LOGIN"), nullptr, {.height = 40}));
    col->addWidget(new Win98AuthButton(QStringLiteral("LOGIN"), [] {}, {.isLoading = true, .height = 40}));
    col->addWidget(new GoogleSignInButton(QStringLiteral("Sign in with Google"), [] {}));
    panel.resize(420, panel.sizeHint().height());
    korvane::test::saveScreenshot(&panel, QStringLiteral("auth_controls"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    AuthControlsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "auth_controls_test.moc"
