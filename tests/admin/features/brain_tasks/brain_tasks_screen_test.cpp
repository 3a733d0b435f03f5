#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/brain_tasks/brain_tasks_screen.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace korvane;

class TestBrainTasksScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void progressAgreesWithStepLine()
    {
        ProviderContainer c;
        BrainTasksScreen page(c);
        page.resize(1100, 760);
        page.show();
        QCOMPARE(page.findChild<QLabel*>("stepLine")->text(), QString("Krok 45 z 120 (37.5%)"));
        auto* bar = page.findChild<QWidget*>("taskProgress");
        const QImage img = bar->grab().toImage();
        const int y = img.height() / 2;
        int navy = 0;
        for (int x = 0; x < img.width(); ++x)
            navy += img.pixelColor(x, y) == QColor(0xFF000080);
        QVERIFY2(qAbs(double(navy) / img.width() - 0.375) < 0.01, qPrintable(QString::number(navy)));
        test::saveScreenshot(&page, QStringLiteral("brain_tasks_screen"));
    }

    void controlsChangeNothing()
    {
        ProviderContainer c;
        BrainTasksScreen page(c);
        page.resize(1100, 760);
        page.show();
        QApplication::processEvents();
        QStringList before;
        for (auto* l : page.findChildren<QLabel*>())
            before << l->text();
        const int widgets = page.findChildren<QWidget*>().size();
        const QStringList names{"⏸️ Pauza", "⏹️ Stop", "⏭️ Skip", "⏮️ Previous"};
        for (const QString& n : names) {
            auto* b = page.findChild<QWidget*>("control:" + n);
            QVERIFY2(b, qPrintable(n));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QTest::qWait(350); // let the ripple finish
        QStringList after;
        for (auto* l : page.findChildren<QLabel*>())
            after << l->text();
        QCOMPARE(after, before);
        QCOMPARE(page.findChildren<QWidget*>().size(), widgets);
    }
};

QTEST_MAIN(TestBrainTasksScreen)
#include "brain_tasks_screen_test.moc"
