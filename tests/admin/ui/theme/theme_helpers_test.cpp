#include "admin/ui/theme/cached_size_label.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_page_header.h"
#include "pixel_helpers.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <functional>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

using namespace korvane;
using korvane::test::render;

class ThemeHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void iconNamesResolveAgainstTheFont_data();
    void iconNamesResolveAgainstTheFont();
    void iconPixmapIsDrawnInTheColour();
    void themeFontFallsBackToNotoSans();
    void scrollBarsAreSixteenPixelsWithTheThemeColours();
    void tablesHaveABlackBorderAndSilverHeadings();
    void snackBarColours_data();
    void snackBarColours();
    void snackBarReplacesAndExpires();
    void confirmDialogButtons_data();
    void confirmDialogButtons();
    void spinnerIsNavyAndCentred();
    void pageHeaderBar();
    void cachedSizesFollowTheLabel_data();
    void cachedSizesFollowTheLabel();
};

void ThemeHelpersTest::cachedSizesFollowTheLabel_data()
{
    using Change = std::function<void(QLabel&)>;
    QTest::addColumn<Change>("change");
    QTest::newRow("text") << Change([](QLabel& l) { l.setText(l.text().repeated(3)); });
    QTest::newRow("font") << Change([](QLabel& l) { l.setFont(Win98AdminTheme::font(20)); });
    QTest::newRow("margin") << Change([](QLabel& l) { l.setMargin(12); });
    QTest::newRow("indent") << Change([](QLabel& l) { l.setIndent(60); });
    QTest::newRow("contents margins") << Change([](QLabel& l) { l.setContentsMargins(0, 9, 0, 9); });
    QTest::newRow("wrapping off") << Change([](QLabel& l) { l.setWordWrap(false); });
    QTest::newRow("rich text") << Change([](QLabel& l) {
        l.setTextFormat(Qt::RichText);
        l.setText(QStringLiteral("<h1>") + l.text() + QStringLiteral("</h1>"));
    });
}

// A size kept from before a change must not outlive it: after each change the label answers
// as a plain QLabel in the same state does.
void ThemeHelpersTest::cachedSizesFollowTheLabel()
{
    QFETCH(std::function<void(QLabel&)>, change);
    const QString text = QStringLiteral("By logging in, you agree to our Privacy Policy and terms");
    CachedSizeLabel cached(text);
    QLabel plain(text);
    for (QLabel* l : {static_cast<QLabel*>(&cached), &plain}) {
        l->setFont(Win98AdminTheme::font(11));
        l->setWordWrap(true);
    }
    const QList<int> widths{90, 140, 300, 60, 75, 110, 200, 250, 400}; // more than it keeps
    const auto sameAnswers = [&] {
        QCOMPARE(cached.sizeHint(), plain.sizeHint());
        QCOMPARE(cached.minimumSizeHint(), plain.minimumSizeHint());
        for (int w : widths)
            QCOMPARE(cached.heightForWidth(w), plain.heightForWidth(w));
    };
    sameAnswers();
    if (QTest::currentTestFailed())
        return;
    const int before = cached.heightForWidth(140);
    const QSize hintBefore = cached.sizeHint();
    change(cached);
    change(plain);
    // The change matters to what is asked again.
    QVERIFY(plain.heightForWidth(140) != before || plain.sizeHint() != hintBefore);
    sameAnswers();
}

void ThemeHelpersTest::iconNamesResolveAgainstTheFont_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("codepoint");
    QTest::newRow("dashboard") << QStringLiteral("dashboard") << 0xe871u;
    QTest::newRow("memory") << QStringLiteral("memory") << 0xe322u;
    QTest::newRow("admin_panel_settings") << QStringLiteral("admin_panel_settings") << 0xef3du;
    QTest::newRow("10k, a name starting with a digit") << QStringLiteral("10k") << 0xe951u;
    QTest::newRow("unknown") << QStringLiteral("no_such_icon") << 0u;
}

void ThemeHelpersTest::iconNamesResolveAgainstTheFont()
{
    QFETCH(QString, name);
    QFETCH(uint, codepoint);
    const auto cp = materialIconCodepoint(name);
    if (codepoint == 0) {
        QVERIFY(!cp);
        QVERIFY(materialPixmap(name, 16, Qt::black).isNull());
        QVERIFY(materialIcon(name, 16, Qt::black).isNull());
        return;
    }
    QVERIFY(cp);
    QCOMPARE(uint(*cp), codepoint);
    // The embedded font has the glyph.
    const QRawFont font = materialIconFont(24);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), QStringLiteral("Material Icons"));
    QVERIFY(font.supportsCharacter(*cp));
}

void ThemeHelpersTest::iconPixmapIsDrawnInTheColour()
{
    const QImage img = materialPixmap(QStringLiteral("dashboard"), 24, QColor(0xFF000080))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(24, 24));
    const int navy = korvane::test::countPixels(
        img, img.rect(), [](QRgb c) { return qAlpha(c) == 255 && qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0x80; });
    QVERIFY2(navy > 100, qPrintable(QString::number(navy))); // the dashboard glyph fills much of its square
    // The glyph sits in its square: no ink in the outermost rows, ink on both halves.
    const auto inked = [](QRgb c) { return qAlpha(c) > 128; };
    QVERIFY(korvane::test::countPixels(img, QRect(0, 0, 12, 24), inked) > 20);
    QVERIFY(korvane::test::countPixels(img, QRect(12, 0, 12, 24), inked) > 20);
    QVERIFY(korvane::test::countPixels(img, QRect(0, 0, 24, 12), inked) > 20);
    QVERIFY(korvane::test::countPixels(img, QRect(0, 12, 24, 12), inked) > 20);
    QCOMPARE(korvane::test::countPixels(img, QRect(0, 0, 24, 1), inked), 0);
    QCOMPARE(korvane::test::countPixels(img, QRect(0, 23, 24, 1), inked), 0);
}

void ThemeHelpersTest::themeFontFallsBackToNotoSans()
{
    const Win98Theme theme = Win98AdminTheme::theme();
    QCOMPARE(theme.fontFamily, QStringLiteral("Segoe UI"));
    const QFont f = theme.displayLarge.font();
    QCOMPARE(f.pixelSize(), 24);
    QCOMPARE(f.weight(), QFont::Bold);
    const QFontInfo info(f);
    QVERIFY2(info.family() == QStringLiteral("Segoe UI") || info.family() == QStringLiteral("Noto Sans"),
             qPrintable(info.family()));
    QCOMPARE(QFontInfo(QApplication::font()).pixelSize(), 12);
    QCOMPARE(theme.bodySmall.color, QColor(Win98AdminTheme::grey));
}

void ThemeHelpersTest::scrollBarsAreSixteenPixelsWithTheThemeColours()
{
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setPageStep(100);
    bar.resize(bar.sizeHint().width(), 200);
    bar.show();
    QApplication::processEvents();
    QCOMPARE(bar.width(), 16);
    const QImage img = render(&bar);
    // Thumb silver over the top half, track 0xFFDFDFDF below it; no arrow buttons.
    KORVANE_COMPARE_PIXEL(img, 8, 2, Win98AdminTheme::silver);
    KORVANE_COMPARE_PIXEL(img, 8, 190, Win98AdminTheme::scrollBarTrack);
    KORVANE_COMPARE_PIXEL(img, 8, 199, Win98AdminTheme::scrollBarTrack);
    bar.setValue(100);
    KORVANE_COMPARE_PIXEL(render(&bar), 8, 197, Win98AdminTheme::silver);
    KORVANE_COMPARE_PIXEL(render(&bar), 8, 2, Win98AdminTheme::scrollBarTrack);
}

void ThemeHelpersTest::tablesHaveABlackBorderAndSilverHeadings()
{
    QTableWidget table(3, 2);
    table.setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name")});
    table.verticalHeader()->hide();
    table.resize(300, 200);
    table.show();
    QApplication::processEvents();
    const QImage img = render(&table);
    KORVANE_COMPARE_PIXEL(img, 0, 100, Win98AdminTheme::black);
    KORVANE_COMPARE_PIXEL(img, 150, 0, Win98AdminTheme::black);
    KORVANE_COMPARE_PIXEL(img, 299, 100, Win98AdminTheme::black);
    const QHeaderView* header = table.horizontalHeader();
    const QPoint inHeading = header->mapTo(&table, QPoint(header->sectionSize(0) / 2, 2));
    KORVANE_COMPARE_PIXEL(img, inHeading.x() + 30, inHeading.y(), Win98AdminTheme::silver);
    const QRect lastCell = table.visualRect(table.model()->index(2, 1));
    const QPoint inRow = table.viewport()->mapTo(&table, lastCell.center());
    KORVANE_COMPARE_PIXEL(img, inRow.x(), inRow.y(), Win98AdminTheme::white);
}

void ThemeHelpersTest::snackBarColours_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<uint>("colour");
    QTest::newRow("success") << int(SnackBarKind::Success) << 0xFF008000u;
    QTest::newRow("warning") << int(SnackBarKind::Warning) << 0xFFFF8000u;
    QTest::newRow("error") << int(SnackBarKind::Error) << 0xFFFF0000u;
}

void ThemeHelpersTest::snackBarColours()
{
    QFETCH(int, kind);
    QFETCH(uint, colour);
    QWidget window;
    window.resize(600, 400);
    auto* inner = new QLabel(QStringLiteral("page"), &window);
    window.show();
    QApplication::processEvents();
    SnackBar* bar = showSnackBar(inner, QStringLiteral("Engine initialized"), SnackBarKind(kind));
    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), &window);
    QCOMPARE(bar->durationMs(), 4000);
    QCOMPARE(bar->text(), QStringLiteral("Engine initialized"));
    QVERIFY(bar->isVisible());
    // Across the bottom of the window.
    QCOMPARE(bar->geometry().bottom(), 399);
    QCOMPARE(bar->width(), 600);
    const QImage img = render(&window);
    KORVANE_COMPARE_PIXEL(img, 2, 398, QRgb(colour));
    QVERIFY(korvane::test::countPixels(img, bar->geometry(), [](QRgb c) { return c == 0xFFFFFFFF; }) > 20);
    // Follows the window's size.
    window.resize(500, 300);
    QApplication::processEvents();
    QCOMPARE(bar->geometry().bottom(), 299);
    QCOMPARE(bar->width(), 500);
}

void ThemeHelpersTest::snackBarReplacesAndExpires()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    SnackBar* first = showSnackBar(&window, QStringLiteral("Cleaned 1.0 KB"), SnackBarKind::Success);
    SnackBar* second = showSnackBar(&window, QStringLiteral("Engine disposed"), SnackBarKind::Warning, 50);
    QCOMPARE(second, first); // one bar per window, showing the latest message
    QCOMPARE(SnackBar::current(&window), second);
    QCOMPARE(second->text(), QStringLiteral("Engine disposed"));
    QCOMPARE(second->background(), QColor(0xFFFF8000));
    QPointer<SnackBar> watch(second);
    QVERIFY(korvane::test::waitUntil([&] { return watch.isNull(); }, 2000));
    QCOMPARE(SnackBar::current(&window), nullptr);
    QCOMPARE(showSnackBar(nullptr, QStringLiteral("x"), SnackBarKind::Error), nullptr);
}

void ThemeHelpersTest::confirmDialogButtons_data()
{
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("red, confirmed") << true << true;
    QTest::newRow("red, cancelled") << true << false;
    QTest::newRow("plain, confirmed") << false << true;
}

void ThemeHelpersTest::confirmDialogButtons()
{
    QFETCH(bool, destructive);
    QFETCH(bool, confirm);
    QWidget window;
    window.resize(600, 400);
    window.show();
    int confirmed = 0;
    bool closedFirst = false;
    QPointer<ConfirmDialog> dialog =
        ConfirmDialog::ask(&window,
                           {.title = QStringLiteral("Delete User"),
                            .message = QStringLiteral("Delete \"Ann\"? This cannot be undone."),
                            .confirmLabel = QStringLiteral("Delete"),
                            .destructive = destructive},
                           [&] {
                               ++confirmed;
                               closedFirst = dialog && !dialog->isVisible();
                           });
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Delete"));
    // Cancel sits at the left of the confirming button.
    QVERIFY(dialog->cancelButton()->x() < dialog->confirmButton()->x());
    const QImage face = render(dialog->confirmButton());
    const QRgb expected = destructive ? Win98AdminTheme::danger : Win98AdminTheme::silver;
    KORVANE_COMPARE_PIXEL(face, 4, 4, expected);
    if (!destructive) {
        // A silver button is drawn as one: the classic raised bevel.
        KORVANE_COMPARE_PIXEL(face, 0, 0, Win98AdminTheme::white);
        KORVANE_COMPARE_PIXEL(face, face.width() - 1, face.height() - 1, Win98AdminTheme::black);
    }
    const std::function<bool(QRgb)> ink = destructive
                                              ? std::function<bool(QRgb)>([](QRgb c) { return c == 0xFFFFFFFF; })
                                              : std::function<bool(QRgb)>(korvane::test::isDarkInk);
    QVERIFY(korvane::test::countPixels(face, face.rect(), ink) > 10);
    // The standard dialog surface: silver only where a page asks for it.
    KORVANE_COMPARE_PIXEL(render(dialog.data()), 2, 2, Win98AdminTheme::white);

    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
    QCOMPARE(confirmed, confirm ? 1 : 0);
    if (confirm)
        QVERIFY(closedFirst);
    QVERIFY(korvane::test::waitUntil([&] { return dialog.isNull(); }, 2000)); // deletes itself
}

void ThemeHelpersTest::spinnerIsNavyAndCentred()
{
    QWidget area;
    area.resize(300, 200);
    ProgressSpinner* spinner = createLoadingView(&area);
    spinner->setGeometry(area.rect());
    area.show();
    QApplication::processEvents();
    QVERIFY(spinner->isAnimating());
    const QImage img = render(spinner);
    const auto navyish = [](QRgb c) { return qBlue(c) > 100 && qRed(c) < 60 && qGreen(c) < 60; };
    const QRect centre(150 - 18, 100 - 18, 36, 36);
    const int inCentre = korvane::test::countPixels(img, centre, navyish);
    QVERIFY(inCentre > 10);
    QCOMPARE(korvane::test::countPixels(img, img.rect(), navyish), inCentre);
    spinner->hide();
    QVERIFY(!spinner->isAnimating()); // no timer runs for a hidden spinner
}

void ThemeHelpersTest::pageHeaderBar()
{
    Win98PageHeader header(QStringLiteral("people"), QStringLiteral("User Management"));
    header.addTrailing(new Win98Button(QStringLiteral("Refresh"), [] {}, {.icon = QStringLiteral("refresh")}));
    header.addTrailing(new Win98Button(QStringLiteral("Add User"), [] {}, {.icon = QStringLiteral("person_add")}));
    header.resize(600, header.sizeHint().height());
    header.show();
    QApplication::processEvents();
    const QImage img = render(&header);
    const int h = header.height();
    KORVANE_COMPARE_PIXEL(img, 300, h - 1, Win98AdminTheme::grey);
    KORVANE_COMPARE_PIXEL(img, 300, h - 2, Win98AdminTheme::silver);
    QVERIFY(header.titleLabel()->font().bold());
    const auto buttons = header.findChildren<Win98Button*>();
    QCOMPARE(buttons.size(), 2);
    // Right-aligned, 8 pixels apart.
    QCOMPARE(buttons[1]->geometry().right(), 600 - 1 - 8);
    QCOMPARE(buttons[1]->x() - buttons[0]->geometry().right() - 1, 8);
    QVERIFY(header.titleLabel()->x() < 50);
    korvane::test::saveScreenshot(&header, QStringLiteral("page_header"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    ThemeHelpersTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "theme_helpers_test.moc"
