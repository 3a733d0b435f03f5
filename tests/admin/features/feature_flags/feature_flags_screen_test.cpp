#include "tests/admin/features/side_effect_guard.h"
#include "core/providers/app_providers.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/features/audit_logs/audit_logs_provider.h"
#include "admin/features/feature_flags/feature_flags_provider.h"
#include "admin/features/feature_flags/feature_flags_screen.h"
#include "admin/ui/widgets/pill_label.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace korvane;

namespace {

Win98Button* button(QWidget* root, const QString& label)
{
    for (Win98Button* b : root->findChildren<Win98Button*>()) {
        if (b->label() == label)
            return b;
    }
    return nullptr;
}

QList<FeatureFlagRow*> allRows(const FeatureFlagsScreen& page)
{
    return page.productionRows() + page.trainerRows();
}

QStringList rowKeys(const QList<FeatureFlagRow*>& rows)
{
    QStringList keys;
    for (FeatureFlagRow* r : rows)
        keys << r->flag().key;
    return keys;
}

// "ON"/"OFF" as the pills show them, and whether the box is ticked, row by row.
QStringList shownStates(const FeatureFlagsScreen& page)
{
    QStringList out;
    for (FeatureFlagRow* r : allRows(page))
        out << r->statePill()->text() + (r->checkBox()->isChecked() ? "/x" : "/ ");
    return out;
}

void press(Win98Button* b)
{
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    test::drainEvents();
}

} // namespace

class TestFeatureFlagsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void sectionsFollowTheTierInMapOrder()
    {
        ProviderContainer c;
        FeatureFlagsScreen page(c);
        QCOMPARE(rowKeys(page.trainerRows()), QStringList{"trainer_mode"});
        QCOMPARE(rowKeys(page.productionRows()), (QStringList{"nano_gaze", "ghost_mode", "time_capsules", "ai_coach",
                                                              "cloud_sync", "social_features", "video_analysis"}));
        // No flag is "free": its green appears only in the legend.
        const QColor green = featureTierColor("free");
        for (FeatureFlagRow* r : allRows(page))
            QVERIFY2(r->tierChip()->style().foreground != green, qPrintable(r->flag().key));
        int greenSwatches = 0;
        for (QLabel* l : page.findChildren<QLabel*>("legendSwatch"))
            greenSwatches += l->palette().color(QPalette::Window) == green;
        QCOMPARE(greenSwatches, 1);
    }

    void rowShowsItsFlag_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QColor>("tierColour");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("stateColour");
        QTest::newRow("pro, on") << "nano_gaze"
                                 << "PRO" << QColor(0xFF9C27B0) << "ON" << QColor(0xFF008000);
        QTest::newRow("basic, off") << "social_features"
                                    << "BASIC" << QColor(0xFF2196F3) << "OFF" << QColor(0xFFFF0000);
        QTest::newRow("trainer, off") << "trainer_mode"
                                      << "TRAINER" << QColor(0xFFFF9800) << "OFF" << QColor(0xFFFF0000);
    }
    void rowShowsItsFlag()
    {
        QFETCH(QString, key);
        QFETCH(QString, chip);
        QFETCH(QColor, tierColour);
        QFETCH(QString, state);
        QFETCH(QColor, stateColour);
        ProviderContainer c;
        FeatureFlagsScreen page(c);
        FeatureFlagRow* row = page.findChild<FeatureFlagRow*>("flagRow_" + key);
        QVERIFY(row);
        QCOMPARE(row->tierChip()->text(), chip);
        QCOMPARE(row->tierChip()->style().foreground, tierColour);
        QCOMPARE(row->tierChip()->style().border.value(), tierColour);
        QCOMPARE(row->tierChip()->style().background, withOpacity(tierColour, 0.2));
        QCOMPARE(row->statePill()->text(), state);
        QCOMPARE(row->statePill()->style().background, stateColour);
        QCOMPARE(row->checkBox()->isChecked(), state == "ON");
    }

    void enableAndDisableAllKeepTheOrder()
    {
        ProviderContainer c;
        FeatureFlagsScreen page(c);
        page.show();
        const QStringList order = rowKeys(allRows(page));
        const QStringList mapOrder = c.read(featureFlagsProvider).keys();

        press(button(&page, "Disable All"));
        QCOMPARE(shownStates(page), QStringList(8, "OFF/ "));
        QCOMPARE(rowKeys(allRows(page)), order);
        QCOMPARE(c.read(featureFlagsProvider).keys(), mapOrder);

        press(button(&page, "Enable All"));
        QCOMPARE(shownStates(page), QStringList(8, "ON/x"));
        QCOMPARE(rowKeys(allRows(page)), order);
        const FeatureFlagMap all = c.read(featureFlagsProvider);
        QCOMPARE(all.keys(), mapOrder);
        // Only enabled changed: the rest of every flag is as it started.
        for (const FeatureFlag& f : initialFeatureFlags().values())
            QCOMPARE(all.value(f.key).value(), f.copyWith(true));
    }

    void oneSwitchChangesOneFlag()
    {
        ProviderContainer c;
        FeatureFlagsScreen page(c);
        page.show();
        FeatureFlagRow* coach = page.findChild<FeatureFlagRow*>("flagRow_ai_coach");
        coach->checkBox()->click();
        test::drainEvents();
        QCOMPARE(coach->statePill()->text(), QString("ON"));
        const FeatureFlagMap after = c.read(featureFlagsProvider);
        QCOMPARE(after,
                 initialFeatureFlags().withEntry("ai_coach", initialFeatureFlags().value("ai_coach")->copyWith(true)));
        QCOMPARE(after.keys().indexOf("ai_coach"), 3);

        coach->checkBox()->click();
        test::drainEvents();
        QCOMPARE(c.read(featureFlagsProvider), initialFeatureFlags());
        QCOMPARE(coach->statePill()->text(), QString("OFF"));
    }

    // The main window drops a page that is not shown; the flags live on in the container.
    void switchSurvivesLeavingThePage()
    {
        ProviderContainer c;
        auto page = std::make_unique<FeatureFlagsScreen>(c);
        page->show();
        page->findChild<FeatureFlagRow*>("flagRow_nano_gaze")->checkBox()->click();
        page->findChild<FeatureFlagRow*>("flagRow_trainer_mode")->checkBox()->click();
        test::drainEvents();
        page.reset();
        test::drainEvents();

        FeatureFlagsScreen reopened(c);
        reopened.show();
        auto* gaze = reopened.findChild<FeatureFlagRow*>("flagRow_nano_gaze");
        auto* trainer = reopened.findChild<FeatureFlagRow*>("flagRow_trainer_mode");
        QVERIFY(!gaze->checkBox()->isChecked());
        QCOMPARE(gaze->statePill()->text(), QString("OFF"));
        QVERIFY(trainer->checkBox()->isChecked());
        QCOMPARE(trainer->statePill()->text(), QString("ON"));
    }

    void switchingSendsStoresAndLogsNothing()
    {
        test::SideEffectGuard guard;
        QVERIFY(guard.isReady());
        ProviderContainer c;
        const QList<AuditLog> logBefore = c.read(auditLogsProvider);
        FeatureFlagsScreen page(c);
        page.show();
        page.findChild<FeatureFlagRow*>("flagRow_cloud_sync")->checkBox()->click();
        press(button(&page, "Enable All"));
        press(button(&page, "Disable All"));
        QCOMPARE(c.read(auditLogsProvider), logBefore);
        QVERIFY(!c.exists(databaseProvider));
        QCOMPARE(guard.connections(), 0);
        QCOMPARE(guard.writtenFiles(), QStringList());
    }

    void screenshot()
    {
        ProviderContainer c;
        test::PageHost host;
        auto* page = host.adopt(new FeatureFlagsScreen(c));
        page->findChild<FeatureFlagRow*>("flagRow_ai_coach")->checkBox()->click();
        test::drainEvents();
        QCOMPARE(test::clippedTexts(&host), QStringList());
        test::saveScreenshot(&host, "feature_flags_screen");
    }
};

QTEST_MAIN(TestFeatureFlagsScreen)
#include "feature_flags_screen_test.moc"
