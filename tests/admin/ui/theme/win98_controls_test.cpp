#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/theme/win98_status_bar.h"
#include "admin/ui/theme/win98_window.h"
#include "pixel_helpers.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

using namespace korvane;
using korvane::test::render;

namespace {
constexpr QRgb silver = Win98AdminTheme::silver;
constexpr QRgb grey = Win98AdminTheme::grey;
constexpr QRgb white = Win98AdminTheme::white;
constexpr QRgb black = Win98AdminTheme::black;
constexpr QRgb navy = Win98AdminTheme::navy;
constexpr QRgb red = Win98AdminTheme::danger;
} // namespace

class Win98ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void panelBevelAndFill_data();
    void panelBevelAndFill();
    void windowFrameAndTitleBar();
    void longTitleIsCutBeforeTheButtons();
    void titleButtonsAreBevelledAndRunTheirAction();
    void groupBoxFrameAndCaption();
    void statusBarShares_data();
    void statusBarShares();
    void buttonBevelInvertsWhilePressed();
    void buttonFiresOnReleaseInside();
    void buttonCancelledPress_data();
    void buttonCancelledPress();
    void buttonWithoutActionStillShowsPress();
    void dangerButtonDrawsIconAndLabelRed();
    void screenshots();
};

void Win98ControlsTest::panelBevelAndFill_data()
{
    QTest::addColumn<bool>("sunken");
    QTest::addColumn<bool>("giveColor");
    QTest::addColumn<int>("light"); // colour of the top and left edges
    QTest::addColumn<int>("dark");  // colour of the bottom and right edges
    QTest::addColumn<int>("fill");
    QTest::newRow("sunken default") << true << false << int(grey) << int(white) << int(white);
    QTest::newRow("raised default") << false << false << int(white) << int(grey) << int(white);
    QTest::newRow("sunken silver") << true << true << int(grey) << int(white) << int(silver);
}

void Win98ControlsTest::panelBevelAndFill()
{
    QFETCH(bool, sunken);
    QFETCH(bool, giveColor);
    QFETCH(int, light);
    QFETCH(int, dark);
    QFETCH(int, fill);
    auto* child = new QWidget;
    child->setFixedSize(40, 20);
    Win98PanelOptions options{.sunken = sunken};
    if (giveColor)
        options.color = QColor(silver);
    Win98Panel panel(child, options);
    panel.resize(100, 60);
    panel.show();
    QApplication::processEvents();
    const QImage img = render(&panel);
    for (int i : {0, 1}) {
        KORVANE_COMPARE_PIXEL(img, 50, i, QRgb(light));     // top
        KORVANE_COMPARE_PIXEL(img, i, 30, QRgb(light));     // left
        KORVANE_COMPARE_PIXEL(img, 50, 59 - i, QRgb(dark)); // bottom
        KORVANE_COMPARE_PIXEL(img, 99 - i, 30, QRgb(dark)); // right
    }
    KORVANE_COMPARE_PIXEL(img, 2, 30, QRgb(fill));
    KORVANE_COMPARE_PIXEL(img, 97, 57, QRgb(fill));
    // Absent padding is 8 pixels inside the 2-pixel bevel.
    QCOMPARE(child->geometry().topLeft(), QPoint(10, 10));
}

void Win98ControlsTest::windowFrameAndTitleBar()
{
    auto* body = new QWidget;
    Win98Window window(QStringLiteral("Navigation"), QStringLiteral("folder"), body, false);
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    const QImage img = render(&window);
    // Raised 2-pixel frame: white top-left, black bottom-right.
    for (int i : {0, 1}) {
        KORVANE_COMPARE_PIXEL(img, i, 100, white);
        KORVANE_COMPARE_PIXEL(img, 150, i, white);
        KORVANE_COMPARE_PIXEL(img, 299 - i, 100, black);
        KORVANE_COMPARE_PIXEL(img, 150, 199 - i, black);
    }
    // The title bar: 26 pixels, navy at the left end to 0xFF1084D0 at the right end.
    QVERIFY(korvane::test::near(img.pixel(2, 3), navy, 3));
    QVERIFY(korvane::test::near(img.pixel(297, 3), Win98AdminTheme::titleGradientEnd, 3));
    QVERIFY(korvane::test::near(img.pixel(297, 27), Win98AdminTheme::titleGradientEnd, 3));
    // White body right below it, holding the child.
    KORVANE_COMPARE_PIXEL(img, 150, 28, white);
    KORVANE_COMPARE_PIXEL(img, 150, 197, white);
    QCOMPARE(body->geometry(), QRect(0, 0, 296, 170));
    QCOMPARE(body->mapTo(&window, QPoint(0, 0)), QPoint(2, 28));
    // The icon is white, at the left after a 4-pixel gap.
    QVERIFY(korvane::test::countPixels(img, QRect(6, 7, 16, 16),
                                       [](QRgb c) { return qRed(c) > 200 && qBlue(c) > 200; }) > 10);
    // The title text is white and bold on the bar.
    QVERIFY(korvane::test::countPixels(img, window.titleTextRect(), [](QRgb c) { return qRed(c) > 230; }) > 20);
    QVERIFY(window.titleButtons().isEmpty());
}

void Win98ControlsTest::longTitleIsCutBeforeTheButtons()
{
    const QString title =
        QStringLiteral("Korvane Admin v1.0 - ") + QString(QStringLiteral("Very long page name ")).repeated(10);
    Win98Window window(title, QStringLiteral("computer"), new QWidget, true);
    window.resize(320, 120);
    window.show();
    QApplication::processEvents();
    const QList<QWidget*> buttons = window.titleButtons();
    QCOMPARE(buttons.size(), 3);
    const int firstButtonLeft = buttons[0]->mapTo(&window, QPoint(0, 0)).x();
    const QRect text = window.titleTextRect();
    QVERIFY2(text.right() < firstButtonLeft, "the title area runs under the title-bar buttons");
    // The white text reaches close to the buttons (cut with an ellipsis, not dropped).
    const QImage img = render(&window);
    const int whiteNearEnd =
        korvane::test::countPixels(img, QRect(text.right() - 30, 2, 30, 26), [](QRgb c) { return qRed(c) > 230; });
    QVERIFY(whiteNearEnd > 0);
    // No title text between the text area and the buttons.
    const int gapWhite =
        korvane::test::countPixels(img, QRect(text.right() + 1, 2, firstButtonLeft - text.right() - 1, 26),
                                   [](QRgb c) { return qRed(c) > 230 && qGreen(c) > 230; });
    QCOMPARE(gapWhite, 0);
}

void Win98ControlsTest::titleButtonsAreBevelledAndRunTheirAction()
{
    Win98Window window(QStringLiteral("Page"), QStringLiteral("computer"), new QWidget, true);
    window.resize(300, 120);
    window.show();
    QApplication::processEvents();
    const QList<QWidget*> buttons = window.titleButtons();
    QCOMPARE(buttons.size(), 3);
    for (QWidget* b : buttons)
        QCOMPARE(b->size(), QSize(20, 18));
    // Right after the close button: 1 pixel of margin and a 2-pixel gap before the frame.
    const QRect close(buttons[2]->mapTo(&window, QPoint(0, 0)), buttons[2]->size());
    QCOMPARE(close.right(), 300 - 2 - 2 - 1 - 1);
    QCOMPARE(close.top(), 2 + 1 + 3); // 24 pixels with margins, centred in the 26-pixel bar
    const QRect maximise(buttons[1]->mapTo(&window, QPoint(0, 0)), buttons[1]->size());
    QCOMPARE(close.left() - maximise.right() - 1, 2); // 1 + 1 pixels of margin
    const QImage img = render(&window);
    KORVANE_COMPARE_PIXEL(img, close.left(), close.center().y(), white);
    KORVANE_COMPARE_PIXEL(img, close.center().x(), close.top(), white);
    KORVANE_COMPARE_PIXEL(img, close.right(), close.center().y(), black);
    KORVANE_COMPARE_PIXEL(img, close.center().x(), close.bottom(), black);
    KORVANE_COMPARE_PIXEL(img, close.left() + 2, close.top() + 2, silver);
    // The icon is black on the face.
    QVERIFY(korvane::test::countPixels(img, close.adjusted(1, 1, -1, -1), korvane::test::isDarkInk) > 5);
    // The buttons do nothing, but a click on them must not disturb the window.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    QVERIFY(window.isVisible());
}

void Win98ControlsTest::groupBoxFrameAndCaption()
{
    auto* child = new QWidget;
    child->setFixedHeight(30);
    Win98GroupBox box(QStringLiteral("Engine Operations"), child);
    box.resize(300, 100);
    box.setAutoFillBackground(true);
    QPalette pal = box.palette();
    pal.setColor(QPalette::Window, QColor(silver));
    box.setPalette(pal);
    box.show();
    QApplication::processEvents();
    const QImage img = render(&box);
    // The frame: 4 pixels of margin, top line 8 pixels below the margin's top.
    KORVANE_COMPARE_PIXEL(img, 250, 12, grey);
    KORVANE_COMPARE_PIXEL(img, 4, 50, grey);
    KORVANE_COMPARE_PIXEL(img, 295, 50, grey);
    KORVANE_COMPARE_PIXEL(img, 150, 95, grey);
    KORVANE_COMPARE_PIXEL(img, 3, 50, silver); // the margin
    // The caption interrupts the top line: silver behind it, from 8 pixels in.
    const QRect caption = box.captionRect();
    QCOMPARE(caption.left(), 4 + 8);
    QCOMPARE(caption.top(), 4);
    KORVANE_COMPARE_PIXEL(img, caption.left() + 1, 12, silver);
    QVERIFY(korvane::test::countPixels(img, caption, korvane::test::isDarkInk) > 20);
    KORVANE_COMPARE_PIXEL(img, caption.left() - 1, 12, grey);
    // The child: 8 pixels inside the frame left, 16 below the top line.
    QCOMPARE(child->geometry().topLeft(), QPoint(4 + 1 + 8, 4 + 8 + 1 + 16));
    QCOMPARE(child->geometry().right(), 300 - 1 - (4 + 1 + 8));
}

void Win98ControlsTest::statusBarShares_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("one pane fills the bar") << QStringList{QStringLiteral("Ready")} << QList<int>{500};
    QTest::newRow("three panes 3:1:1") << QStringList{QStringLiteral("Ready"), QStringLiteral("Admin Mode"),
                                                      QStringLiteral("2026-01-05 10:00:00")}
                                       << QList<int>{300, 100, 100};
}

void Win98ControlsTest::statusBarShares()
{
    QFETCH(QStringList, items);
    QFETCH(QList<int>, widths);
    Win98StatusBar bar(items);
    bar.resize(500, 22);
    bar.show();
    QApplication::processEvents();
    QCOMPARE(bar.height(), 22);
    const QList<Win98Panel*> panes = bar.panes();
    QCOMPARE(panes.size(), items.size());
    int x = 0;
    for (int i = 0; i < panes.size(); ++i) {
        QVERIFY2(qAbs(panes[i]->width() - widths[i]) <= 1, qPrintable(QString::number(panes[i]->width())));
        QCOMPARE(panes[i]->x(), x);
        x += panes[i]->width();
        QCOMPARE(bar.paneText(i), items[i]);
        QVERIFY(panes[i]->sunken());
    }
    QCOMPARE(x, 500);
    const QImage img = render(&bar);
    KORVANE_COMPARE_PIXEL(img, 250, 0, grey);   // the top line
    KORVANE_COMPARE_PIXEL(img, 0, 10, grey);    // sunken pane: grey left edge
    KORVANE_COMPARE_PIXEL(img, 499, 10, white); // and white right edge
}

void Win98ControlsTest::buttonBevelInvertsWhilePressed()
{
    Win98Button button(QStringLiteral("Refresh"), [] {}, {.icon = QStringLiteral("refresh")});
    button.show();
    QApplication::processEvents();
    const int w = button.width(), h = button.height();
    QImage img = render(&button);
    KORVANE_COMPARE_PIXEL(img, 0, h / 2, white);
    KORVANE_COMPARE_PIXEL(img, w / 2, 1, white);
    KORVANE_COMPARE_PIXEL(img, w - 1, h / 2, black);
    KORVANE_COMPARE_PIXEL(img, w / 2, h - 2, black);
    KORVANE_COMPARE_PIXEL(img, 3, 3, silver);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(w / 2, h / 2));
    QVERIFY(button.isPressed());
    img = render(&button);
    KORVANE_COMPARE_PIXEL(img, 0, h / 2, black);
    KORVANE_COMPARE_PIXEL(img, w / 2, 1, black);
    KORVANE_COMPARE_PIXEL(img, w - 1, h / 2, white);
    KORVANE_COMPARE_PIXEL(img, w / 2, h - 2, white);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(w / 2, h / 2));
    QVERIFY(!button.isPressed());
    img = render(&button);
    KORVANE_COMPARE_PIXEL(img, 0, h / 2, white);
    // Padding: 12 + 2 left and right, 6 + 2 above and below the content.
    const QFontMetrics fm(Win98AdminTheme::font(12));
    QCOMPARE(w, fm.horizontalAdvance(QStringLiteral("Refresh")) + 14 + 6 + 28);
}

void Win98ControlsTest::buttonFiresOnReleaseInside()
{
    int fired = 0;
    bool pressedWhenFired = true;
    Win98Button* raw = nullptr;
    Win98Button button(QStringLiteral("OK"), [&] {
        ++fired;
        pressedWhenFired = raw->isPressed();
    });
    raw = &button;
    button.show();
    QApplication::processEvents();
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(fired, 0); // not on the way down
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(fired, 1);
    QVERIFY(!pressedWhenFired); // the bevel is back up before the action runs
    QTest::mouseClick(&button, Qt::RightButton);
    QCOMPARE(fired, 1);
}

void Win98ControlsTest::buttonCancelledPress_data()
{
    QTest::addColumn<bool>("moveOutFirst");
    QTest::newRow("release outside") << false;
    QTest::newRow("drag out, back in, release") << true;
}

void Win98ControlsTest::buttonCancelledPress()
{
    QFETCH(bool, moveOutFirst);
    int fired = 0;
    QWidget host;
    host.resize(300, 100);
    auto* button = new Win98Button(
        QStringLiteral("Delete"), [&] { ++fired; }, {}, &host);
    button->move(10, 10);
    host.show();
    QApplication::processEvents();
    const QPoint inside = button->rect().center();
    const QPoint outside(button->width() + 40, button->height() / 2);
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    QVERIFY(button->isPressed());
    if (moveOutFirst) {
        QMouseEvent out(QEvent::MouseMove, QPointF(outside), button->mapToGlobal(QPointF(outside)), Qt::NoButton,
                        Qt::LeftButton, {});
        QApplication::sendEvent(button, &out);
        QVERIFY(!button->isPressed());
        QMouseEvent back(QEvent::MouseMove, QPointF(inside), button->mapToGlobal(QPointF(inside)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(button, &back);
        QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    } else {
        QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
    }
    QVERIFY(!button->isPressed());
    QCOMPARE(fired, 0);
    const QImage img = render(button);
    KORVANE_COMPARE_PIXEL(img, 0, button->height() / 2, white); // raised again
}

void Win98ControlsTest::buttonWithoutActionStillShowsPress()
{
    Win98Button button(QStringLiteral("Inert"), nullptr);
    button.show();
    QApplication::processEvents();
    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(button.isPressed());
    KORVANE_COMPARE_PIXEL(render(&button), 0, button.height() / 2, black);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QVERIFY(!button.isPressed());
}

void Win98ControlsTest::dangerButtonDrawsIconAndLabelRed()
{
    for (bool danger : {false, true}) {
        Win98Button button(QStringLiteral("Dispose Engine"), [] {},
                           {.icon = QStringLiteral("stop"), .isDanger = danger});
        button.show();
        QApplication::processEvents();
        button.clearFocus(); // ink only: the focus mark has its own tests
        const QImage img = render(&button);
        const QRect inner = button.rect().adjusted(3, 3, -3, -3);
        const int iconLeft = (button.width() - button.sizeHint().width()) / 2 + 14;
        const QRect iconArea(iconLeft, 0, 14, button.height());
        const QRect labelArea(iconLeft + 14 + 6, 3, button.width() - iconLeft - 20 - 3, button.height() - 6);
        if (danger) {
            QVERIFY(korvane::test::countPixels(img, iconArea, korvane::test::isReddish) > 10);
            QVERIFY(korvane::test::countPixels(img, labelArea, korvane::test::isReddish) > 20);
            QCOMPARE(korvane::test::countPixels(img, inner, korvane::test::isDarkInk), 0);
        } else {
            QCOMPARE(korvane::test::countPixels(img, inner, korvane::test::isReddish), 0);
            QVERIFY(korvane::test::countPixels(img, iconArea, korvane::test::isDarkInk) > 10);
            QVERIFY(korvane::test::countPixels(img, labelArea, korvane::test::isDarkInk) > 20);
        }
        // The bevel stays white and black either way.
        KORVANE_COMPARE_PIXEL(img, 0, button.height() / 2, white);
        KORVANE_COMPARE_PIXEL(img, button.width() - 1, button.height() / 2, black);
    }
}

void Win98ControlsTest::screenshots()
{
    QWidget desk;
    desk.resize(640, 420);
    desk.setAutoFillBackground(true);
    QPalette pal = desk.palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::teal));
    desk.setPalette(pal);

    auto* body = new QWidget;
    body->setAutoFillBackground(true);
    QPalette bp = body->palette();
    bp.setColor(QPalette::Window, QColor(silver));
    body->setPalette(bp);
    auto* col = new QVBoxLayout(body);
    auto* group = new Win98GroupBox(QStringLiteral("Engine Operations"), nullptr);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->addWidget(new Win98Button(QStringLiteral("Initialize Engine"), [] {}, {.icon = QStringLiteral("play_arrow")}));
    row->addWidget(
        new Win98Button(QStringLiteral("Cleanup Temp"), [] {}, {.icon = QStringLiteral("cleaning_services")}));
    row->addWidget(
        new Win98Button(QStringLiteral("Dispose Engine"), [] {}, {.icon = QStringLiteral("stop"), .isDanger = true}));
    row->addStretch(1);
    group->setChild(buttons);
    col->addWidget(group);
    auto* panels = new QWidget;
    auto* prow = new QHBoxLayout(panels);
    prow->addWidget(new Win98Panel(new QLabel(QStringLiteral("Sunken white panel")), {}));
    prow->addWidget(
        new Win98Panel(new QLabel(QStringLiteral("Raised silver panel")), {.sunken = false, .color = QColor(silver)}));
    col->addWidget(panels);
    col->addStretch(1);
    col->addWidget(new Win98StatusBar(
        {QStringLiteral("Ready"), QStringLiteral("Admin Mode"), QStringLiteral("2026-01-05 10:00:00")}));
    col->setContentsMargins(0, 8, 0, 0);
    auto* window = new Win98Window(QStringLiteral("Korvane Admin v1.0 - Controls with a rather long title to be cut"),
                                   QStringLiteral("computer"), body, true, &desk);
    window->setGeometry(8, 8, 624, 404);
    korvane::test::saveScreenshot(&desk, QStringLiteral("win98_controls"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    Win98ControlsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "win98_controls_test.moc"
