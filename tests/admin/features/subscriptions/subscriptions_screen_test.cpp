#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/subscriptions/subscriptions_screen.h"
#include "admin/ui/widgets/data_table.h"
#include "tests/admin/ui/theme/pixel_helpers.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace korvane;

class TestSubscriptionsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void tierSharesAlwaysShowOneDecimal()
    {
        ProviderContainer c;
        SubscriptionsScreen page(c);
        page.resize(1100, 800);
        QStringList counts;
        for (auto* l : page.findChildren<QLabel*>(QStringLiteral("tierCount")))
            counts << l->text();
        QCOMPARE(counts, (QStringList{"6521 (77.3%)", "1245 (14.8%)", "589 (7.0%)", "77 (0.9%)"}));
    }

    void barsCoverTheirShare()
    {
        ProviderContainer c;
        SubscriptionsScreen page(c);
        page.resize(1100, 800);
        test::saveScreenshot(&page, QStringLiteral("subscriptions_screen"));
        const auto bars = page.findChildren<QWidget*>(QStringLiteral("shareBar"));
        QCOMPARE(bars.size(), 4);
        // Pro is the third bar: its coloured part is about 7 % of the track.
        QWidget* pro = bars[2];
        const QImage img = pro->grab().toImage();
        const int y = img.height() / 2;
        int coloured = 0;
        for (int x = 0; x < img.width(); ++x)
            coloured += img.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY2(qAbs(double(coloured) / img.width() - 0.0699) < 0.01, qPrintable(QString::number(coloured)));
        const QImage freeImg = bars[0]->grab().toImage();
        QCOMPARE(freeImg.pixelColor(int(freeImg.width() * 0.76), y), QColor(0xFF9E9E9E));
        QCOMPARE(freeImg.pixelColor(int(freeImg.width() * 0.78), y), QColor(Qt::white));
    }

    // The transactions are the theme's data table: black border, silver heading row, white rows.
    void transactionsAreTheThemesDataTable()
    {
        ProviderContainer c;
        SubscriptionsScreen page(c);
        page.resize(1100, 1400);
        page.show();
        test::drainEvents();
        auto* table = page.findChild<DataTable*>(QStringLiteral("transactionsTable"));
        QVERIFY(table);
        QCOMPARE(table->headings(), (QStringList{"User", "Plan", "Amount", "Date", "Status"}));
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->cellText(3, 0), QString("tom.nowak@example.com"));
        QCOMPARE(table->cellText(3, 4), QString("Failed"));
        const QImage img = test::render(table);
        test::saveScreenshot(&page, QStringLiteral("subscriptions_transactions"));
        const int w = img.width();
        const int h = img.height();
        for (const QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
            QVERIFY2(test::near(img.pixel(p), 0xFF000000), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // Heading row silver, data rows white, both right of the last column.
        QVERIFY(test::near(img.pixel(w - 4, DataTable::headingHeight / 2), 0xFFC0C0C0));
        QVERIFY(test::near(img.pixel(w - 4, DataTable::headingHeight + DataTable::rowHeight / 2 + 2), 0xFFFFFFFF));
        QVERIFY(test::near(img.pixel(w - 4, h - 6), 0xFFFFFFFF));
    }

    void revenueWithoutSeparators()
    {
        ProviderContainer c;
        SubscriptionsScreen page(c);
        QStringList values;
        for (auto* l : page.findChildren<QLabel*>(QStringLiteral("statValue")))
            values << l->text();
        QCOMPARE(values, (QStringList{"$12456.78", "$134567.89", "2.3%", "15.7%"}));
    }
};

QTEST_MAIN(TestSubscriptionsScreen)
#include "subscriptions_screen_test.moc"
