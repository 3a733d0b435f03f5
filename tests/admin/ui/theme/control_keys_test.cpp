// The shared controls under the keyboard and in their visible states: focus by Tab, the dotted
// focus rectangle, activation by Space and Enter, the disabled look of Win98Button, a check
// box that reacts only on its own content, one page-header height, and Tab out of multi-line
// fields. Real key and mouse events on a shown, active window.

#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_checkbox.h"
#include "admin/ui/theme/win98_page_header.h"
#include "pixel_helpers.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/test_env.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

constexpr QRgb silver = Win98AdminTheme::silver;
constexpr QRgb grey = Win98AdminTheme::grey;
constexpr QRgb white = Win98AdminTheme::white;
constexpr QRgb black = Win98AdminTheme::black;

// A window with a line edit before the control, so Tab has somewhere to come from.
struct Bench {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* before = new QLineEdit(window.get());
    QVBoxLayout* column = new QVBoxLayout(window.get());

    Bench() { column->addWidget(before); }
    template <class W> W* add(W* w)
    {
        column->addWidget(w);
        return w;
    }
    bool show()
    {
        column->addStretch(1);
        window->resize(400, 200);
        return showActive(window.get());
    }
};

enum class Kind { Button, DangerButton, AuthButton, Google, Checkbox, Switch, RaisedDialogButton, TextDialogButton };

QWidget* makeControl(Kind kind, int* runs)
{
    auto count = [runs] { ++*runs; };
    switch (kind) {
    case Kind::Button:
        return new Win98Button(QStringLiteral("Refresh"), count, {QStringLiteral("refresh")});
    case Kind::DangerButton:
        return new Win98Button(QStringLiteral("Delete"), count, {QStringLiteral("delete"), true});
    case Kind::AuthButton:
        return new Win98AuthButton(QStringLiteral("LOGIN"), count);
    case Kind::Google:
        return new Win98AuthButton(QStringLiteral("Sign in with Google"), count);
    case Kind::Checkbox:
        return new Win98Checkbox(QStringLiteral("Remember me"), false, [runs](bool) { ++*runs; });
    case Kind::Switch: {
        auto* box = new QCheckBox;
        QObject::connect(box, &QCheckBox::clicked, box, count);
        return box;
    }
    case Kind::RaisedDialogButton:
    case Kind::TextDialogButton: {
        auto* b =
            new ThemedButton(QStringLiteral("Confirm"),
                             kind == Kind::RaisedDialogButton ? ThemedButton::Kind::Raised : ThemedButton::Kind::Text);
        QObject::connect(b, &QPushButton::clicked, b, count);
        return b;
    }
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class ControlKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void tabReachesAndMarksTheControl_data();
    void tabReachesAndMarksTheControl();
    void keysActivate_data();
    void keysActivate();
    void spaceHeldShowsThePressAndLeavingCancelsIt();
    void disabledButtonLooksDisabled_data();
    void disabledButtonLooksDisabled();
    void authButtonWithoutActionIsNoTabStop();
    void checkboxReactsOnlyOnItsContent();
    void pageHeadersShareOneHeight();
    void multiLineFieldPassesTabOn();
    void dialogEnterGoesToTheFocusedButton_data();
    void dialogEnterGoesToTheFocusedButton();
};

void ControlKeysTest::tabReachesAndMarksTheControl_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("minInset"); // the dots stay this far inside the control's edge
    QTest::newRow("Win98Button") << Kind::Button << 2;
    QTest::newRow("danger Win98Button") << Kind::DangerButton << 2;
    QTest::newRow("Win98AuthButton") << Kind::AuthButton << 2;
    QTest::newRow("Google button") << Kind::Google << 2;
    QTest::newRow("check box") << Kind::Checkbox << 0;
    QTest::newRow("switch") << Kind::Switch << 0;
    QTest::newRow("raised dialog button") << Kind::RaisedDialogButton << 1;
    QTest::newRow("flat dialog button") << Kind::TextDialogButton << 1;
}

void ControlKeysTest::tabReachesAndMarksTheControl()
{
    QFETCH(Kind, kind);
    QFETCH(int, minInset);
    int runs = 0;
    Bench bench;
    QWidget* control = bench.add(makeControl(kind, &runs));
    QVERIFY(bench.show());
    bench.before->setFocus();
    const QImage unfocused = pixels(control);

    QCOMPARE(tabFrom(), control);
    const QImage focused = pixels(control);
    saveScreenshot(control, QStringLiteral("focus_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    const FocusMark mark = findFocusMark(unfocused, focused);
    QVERIFY2(mark.found, qPrintable(mark.reason));
    QVERIFY2(
        QRect(QPoint(0, 0), control->size()).adjusted(minInset, minInset, -minInset, -minInset).contains(mark.rect),
        qPrintable(QStringLiteral("focus mark %1,%2 %3x%4 in %5x%6")
                       .arg(mark.rect.x())
                       .arg(mark.rect.y())
                       .arg(mark.rect.width())
                       .arg(mark.rect.height())
                       .arg(control->width())
                       .arg(control->height())));

    QCOMPARE(tabFrom(true), bench.before); // Shift+Tab goes back
    QCOMPARE(pixels(control), unfocused);  // and the mark goes with the focus
    QCOMPARE(runs, 0);
}

void ControlKeysTest::keysActivate_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("runs");
    QTest::newRow("Win98Button Space") << Kind::Button << int(Qt::Key_Space) << 1;
    QTest::newRow("Win98Button Enter") << Kind::Button << int(Qt::Key_Return) << 1;
    QTest::newRow("Win98Button keypad Enter") << Kind::Button << int(Qt::Key_Enter) << 1;
    QTest::newRow("Win98Button other key") << Kind::Button << int(Qt::Key_A) << 0;
    QTest::newRow("Win98AuthButton Space") << Kind::AuthButton << int(Qt::Key_Space) << 1;
    QTest::newRow("Win98AuthButton Enter") << Kind::AuthButton << int(Qt::Key_Return) << 1;
    QTest::newRow("Google button Space") << Kind::Google << int(Qt::Key_Space) << 1;
    QTest::newRow("check box Space") << Kind::Checkbox << int(Qt::Key_Space) << 1;
    QTest::newRow("check box Enter") << Kind::Checkbox << int(Qt::Key_Return) << 0;
    QTest::newRow("switch Space") << Kind::Switch << int(Qt::Key_Space) << 1;
    QTest::newRow("dialog button Space") << Kind::RaisedDialogButton << int(Qt::Key_Space) << 1;
    QTest::newRow("dialog button Enter") << Kind::RaisedDialogButton << int(Qt::Key_Return) << 1;
    QTest::newRow("dialog text button keypad Enter") << Kind::TextDialogButton << int(Qt::Key_Enter) << 1;
}

void ControlKeysTest::keysActivate()
{
    QFETCH(Kind, kind);
    QFETCH(int, key);
    QFETCH(int, runs);
    int count = 0;
    Bench bench;
    QWidget* control = bench.add(makeControl(kind, &count));
    QVERIFY(bench.show());
    bench.before->setFocus();
    QCOMPARE(tabFrom(), control);
    QTest::keyClick(control, Qt::Key(key));
    QCOMPARE(count, runs);
}

void ControlKeysTest::spaceHeldShowsThePressAndLeavingCancelsIt()
{
    int runs = 0;
    Bench bench;
    auto* button = bench.add(new Win98Button(QStringLiteral("Refresh"), [&runs] { ++runs; }));
    QVERIFY(bench.show());
    button->setFocus();

    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(button->isPressed());
    QCOMPARE(pixels(button).pixel(0, 0), black); // the bevel inverts as under the pointer
    QCOMPARE(runs, 0);                           // nothing runs before the key comes up
    QTest::keyRelease(button, Qt::Key_Space);
    QVERIFY(!button->isPressed());
    QCOMPARE(runs, 1);

    // Tab away while Space is down: the press is cancelled, the later release runs nothing.
    QTest::keyPress(button, Qt::Key_Space);
    QCOMPARE(tabFrom(), bench.before);
    QVERIFY(!button->isPressed());
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(runs, 1);
}

void ControlKeysTest::disabledButtonLooksDisabled_data()
{
    QTest::addColumn<bool>("danger");
    QTest::newRow("plain") << false;
    QTest::newRow("danger") << true;
}

void ControlKeysTest::disabledButtonLooksDisabled()
{
    QFETCH(bool, danger);
    int runs = 0;
    Bench bench;
    auto* button = bench.add(
        new Win98Button(QStringLiteral("Initialize Engine"), [&runs] { ++runs; }, {QStringLiteral("power"), danger}));
    QVERIFY(bench.show());
    const QImage enabled = pixels(button);
    button->setEnabled(false);
    const QImage disabled = pixels(button);
    saveScreenshot(button, QStringLiteral("disabled_button_%1").arg(QTest::currentDataTag()));

    const QRect content = QRect(QPoint(0, 0), button->size()).adjusted(4, 4, -4, -4);
    auto ink = [](QRgb c) { return isDarkInk(c) || isReddish(c); };
    QVERIFY(countPixels(enabled, content, ink) > 20);
    // Disabled: no black or red ink; grey ink with a white emboss instead.
    QCOMPARE(countPixels(disabled, content, ink), 0);
    QVERIFY(countPixels(disabled, content, [](QRgb c) { return near(c, grey, 8); }) > 20);
    QVERIFY(countPixels(disabled, content, [](QRgb c) { return near(c, white, 8); }) > 10);
    // The raised bevel stays; a press neither inverts it nor runs the action.
    QCOMPARE(disabled.pixel(0, 0), white);
    QCOMPARE(disabled.pixel(button->width() - 1, button->height() - 1), black);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    QCOMPARE(pixels(button).pixel(0, 0), white);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    QCOMPARE(runs, 0);
    // Not a Tab stop while disabled.
    bench.before->setFocus();
    QVERIFY(tabFrom() != button);
}

void ControlKeysTest::authButtonWithoutActionIsNoTabStop()
{
    int runs = 0;
    Bench bench;
    auto* login = bench.add(new Win98AuthButton(QStringLiteral("LOGIN"), nullptr));
    auto* google = bench.add(new Win98AuthButton(QStringLiteral("Sign in with Google"), [&runs] { ++runs; }));
    QVERIFY(bench.show());
    bench.before->setFocus();
    QCOMPARE(tabFrom(), google); // the disabled LOGIN is skipped

    // It becomes a stop once it has an action, and leaves the chain while loading.
    login->setOnPressed([&runs] { runs += 10; });
    bench.before->setFocus();
    QCOMPARE(tabFrom(), login);
    QTest::keyClick(login, Qt::Key_Return);
    QCOMPARE(runs, 10);
    login->setLoading(true);
    QVERIFY(!login->hasFocus());
    QTest::keyClick(login, Qt::Key_Space);
    QCOMPARE(runs, 10);
}

void ControlKeysTest::checkboxReactsOnlyOnItsContent()
{
    QList<bool> changes;
    Bench bench;
    auto* box = bench.add(new Win98Checkbox(QStringLiteral("Remember me"), false, [&](bool v) { changes << v; }));
    bench.window->resize(600, 120);
    QVERIFY(showActive(bench.window.get()));
    QVERIFY(box->width() > 500); // the layout stretches the row across the window
    const QRect caption = box->captionRect();
    QVERIFY(caption.right() < 200);

    const int y = box->boxRect().center().y();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 20, y)); // empty width
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(caption.right() + 40, y));
    QCOMPARE(changes, QList<bool>{});
    QTest::mouseClick(box, Qt::LeftButton, {}, box->boxRect().center());
    QTest::mouseClick(box, Qt::LeftButton, {}, caption.center());
    QCOMPARE(changes, (QList<bool>{true, true})); // the box changes only through setValue
    // A press on the caption released on the empty width is no click.
    QTest::mousePress(box, Qt::LeftButton, {}, caption.center());
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() - 20, y));
    QCOMPARE(changes.size(), 2);
}

void ControlKeysTest::pageHeadersShareOneHeight()
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bare = new Win98PageHeader(QStringLiteral("analytics"), QStringLiteral("Analytics"));
    auto* withButtons = new Win98PageHeader(QStringLiteral("people"), QStringLiteral("User Management"));
    withButtons->addTrailing(new Win98Button(QStringLiteral("Refresh"), {}, {QStringLiteral("refresh")}));
    withButtons->addTrailing(new Win98Button(QStringLiteral("Add User"), {}, {QStringLiteral("person_add")}));
    auto* withNote = new Win98PageHeader(QStringLiteral("bolt"), QStringLiteral("Quick Actions"));
    withNote->addLeading(new QLineEdit);
    column->addWidget(bare);
    column->addWidget(withButtons);
    column->addWidget(withNote);
    column->addStretch(1);
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, korvane::test::waitMs(5000)));
    saveScreenshot(&window, QStringLiteral("page_headers"));

    QCOMPARE(bare->height(), Win98PageHeader::barHeight());
    QCOMPARE(withButtons->height(), bare->height());
    QCOMPARE(withNote->height(), bare->height());
    // The buttons keep their whole face with 8 pixels above and the line below them.
    auto* button = withButtons->findChild<Win98Button*>();
    QCOMPARE(button->height(), button->sizeHint().height());
    QVERIFY(button->geometry().top() >= 8);
    QVERIFY(button->geometry().bottom() <= withButtons->height() - 1 - 8);
    // The grey line is the header's last row of pixels on every header.
    for (QWidget* h : {static_cast<QWidget*>(bare), static_cast<QWidget*>(withButtons)})
        QCOMPARE(pixels(h).pixel(h->width() / 2, h->height() - 1), grey);
}

void ControlKeysTest::multiLineFieldPassesTabOn()
{
    Bench bench;
    auto* body = bench.add(new QPlainTextEdit);
    auto* after = bench.add(new Win98Button(QStringLiteral("Send"), {}));
    QVERIFY(bench.show());
    bench.before->setFocus();
    QCOMPARE(tabFrom(), body);
    QTest::keyClicks(body, QStringLiteral("Hello"));
    QCOMPARE(tabFrom(), after);
    QCOMPARE(body->toPlainText(), QStringLiteral("Hello")); // no tab character typed
    QCOMPARE(tabFrom(true), body);
}

void ControlKeysTest::dialogEnterGoesToTheFocusedButton_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("focus");    // "confirm", "cancel", "field" or "box"
    QTest::addColumn<QString>("outcome");  // "confirmed", "cancelled" or "open"
    QTest::addColumn<bool>("withDefault"); // the confirming button is the dialog's default
    QTest::newRow("OK focused") << "OK"
                                << "confirm"
                                << "confirmed" << false;
    QTest::newRow("Download focused") << "Download"
                                      << "confirm"
                                      << "confirmed" << false;
    QTest::newRow("Cancel focused, Save the default") << "Save"
                                                      << "cancel"
                                                      << "cancelled" << true;
    QTest::newRow("Cancel focused, no default") << "OK"
                                                << "cancel"
                                                << "cancelled" << false;
    QTest::newRow("text field: the default button") << "Save"
                                                    << "field"
                                                    << "confirmed" << true;
    QTest::newRow("check box: nothing") << "Save"
                                        << "box"
                                        << "open" << true;
}

// Enter presses the focused button of a dialog; the default button answers it only from a text
// field.
void ControlKeysTest::dialogEnterGoesToTheFocusedButton()
{
    QFETCH(QString, label);
    QFETCH(QString, focus);
    QFETCH(QString, outcome);
    QFETCH(bool, withDefault);
    auto dialog = std::make_unique<ConfirmDialog>(ConfirmDialogOptions{.title = QStringLiteral("Title"),
                                                                       .message = QStringLiteral("Message"),
                                                                       .confirmLabel = label,
                                                                       .closeOnConfirm = true},
                                                  nullptr);
    auto* field = new QLineEdit(dialog.get());
    auto* box = new QCheckBox(QStringLiteral("Also this"), dialog.get());
    dialog->contentLayout()->addWidget(field);
    dialog->contentLayout()->addWidget(box);
    dialog->confirmButton()->setDefault(withDefault);
    int confirmed = 0;
    connect(dialog.get(), &ConfirmDialog::confirmed, dialog.get(), [&confirmed] { ++confirmed; });
    QVERIFY(showActive(dialog.get()));
    QVERIFY(test::waitUntil([&] { return QApplication::focusWidget() == field; }));

    // Reach the control by Tab, as the operator does.
    QWidget* target = focus == "confirm"  ? static_cast<QWidget*>(dialog->confirmButton())
                      : focus == "cancel" ? static_cast<QWidget*>(dialog->cancelButton())
                      : focus == "box"    ? static_cast<QWidget*>(box)
                                          : static_cast<QWidget*>(field);
    for (int i = 0; i < 5 && QApplication::focusWidget() != target; ++i)
        tabFrom();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(confirmed, outcome == "confirmed" ? 1 : 0);
    QCOMPARE(dialog->isVisible(), outcome == "open");
    QCOMPARE(dialog->result(), outcome == "confirmed" ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

QTEST_MAIN(ControlKeysTest)
#include "control_keys_test.moc"
