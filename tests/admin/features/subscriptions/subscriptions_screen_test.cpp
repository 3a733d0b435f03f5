#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/subscriptions/subscriptions_screen.h"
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
