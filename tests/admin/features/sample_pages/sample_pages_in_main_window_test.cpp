// The quick actions, feature flags and audit log pages inside the real main window: what
// survives navigation (providers) and what does not (view state), and how they look at
// 1280x800.

#include "tests/admin/features/side_effect_guard.h"
#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/audit_logs/audit_logs_screen.h"
#include "admin/features/feature_flags/feature_flags_provider.h"
#include "admin/features/feature_flags/feature_flags_screen.h"
#include "admin/ui/widgets/data_table.h"
#include "admin/ui/widgets/pill_label.h"
#include "admin/features/quick_actions/quick_action_sections.h"
#include "admin/features/quick_actions/quick_actions_screen.h"
#include "tests/support/page_stand_ins.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace korvane;

class TestSamplePagesInMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Win98AdminTheme::apply(*qApp); }

    void init()
    {
        // The three pages under test at their indexes; every other entry gets an empty page.
        m_container = std::make_unique<ProviderContainer>(std::vector<state::Override>{
            test::standInPages({1, 5, 9}, [](int, QWidget* parent) { return new QWidget(parent); })});
        m_main = std::make_unique<AdminMainScreen>(*m_container, [] {});
        m_main->resize(1280, 800);
        m_main->show();
        test::drainEvents();
    }
    void cleanup()
    {
        m_main.reset();
        m_container.reset();
    }

    void flagSwitchSurvivesNavigation()
    {
        auto* flags = select<FeatureFlagsScreen>(5);
        QVERIFY(flags);
        QPointer<FeatureFlagsScreen> first(flags);
        flags->findChild<FeatureFlagRow*>("flagRow_social_features")->checkBox()->click();
        test::drainEvents();

        QVERIFY(select<AuditLogsScreen>(9));
        QVERIFY(!first); // the page left the view tree
        auto* again = select<FeatureFlagsScreen>(5);
        QVERIFY(again);
        auto* row = again->findChild<FeatureFlagRow*>("flagRow_social_features");
        QVERIFY(row->checkBox()->isChecked());
        QCOMPARE(row->statePill()->text(), QString("ON"));
        QVERIFY(m_container->read(featureFlagsProvider).value("social_features")->enabled);
    }

    void viewStateStartsAfreshOnEveryVisit()
    {
        auto* logs = select<AuditLogsScreen>(9);
        const QStringList times = column(logs, 0);
        logs->severityFilter()->setCurrentIndex(2);
        QTest::keyClicks(logs->searchField(), "price");
        QCOMPARE(logs->table()->rowCount(), 1);

        auto* actions = select<QuickActionsScreen>(1);
        QTest::keyClicks(actions->broadcastSection()->messageField(), "draft");
        QTest::keyClicks(actions->userLookupSection()->queryField(), "user_8921");

        logs = select<AuditLogsScreen>(9);
        QCOMPARE(logs->searchField()->text(), QString());
        QCOMPARE(logs->severityFilter()->currentText(), QString("All Levels"));
        QCOMPARE(logs->table()->rowCount(), 10);
        QCOMPARE(column(logs, 0), times);

        actions = select<QuickActionsScreen>(1);
        QCOMPARE(actions->broadcastSection()->messageField()->toPlainText(), QString());
        QCOMPARE(actions->userLookupSection()->queryField()->text(), QString());
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("quick actions") << 1 << "main_window_quick_actions";
        QTest::newRow("feature flags") << 5 << "main_window_feature_flags";
        QTest::newRow("audit logs") << 9 << "main_window_audit_logs";
    }
    void screenshots()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        m_container->readNotifier(adminNavIndexProvider)->setState(index);
        test::drainEvents();
        QWidget* page = m_main->currentPage();
        QVERIFY(page);
        // The page gets the whole body of the page window above the status bar, and needs no more.
        QVERIFY(page->width() >= test::PageHost::pageWidth - 8);
        QVERIFY(page->minimumSizeHint().height() <= page->height());
        QCOMPARE(test::clippedTexts(m_main.get()), QStringList());
        test::saveScreenshot(m_main.get(), name);
    }

private:
    template <class Page> Page* select(int index)
    {
        m_container->readNotifier(adminNavIndexProvider)->setState(index);
        test::drainEvents();
        return qobject_cast<Page*>(m_main->currentPage());
    }
    static QStringList column(AuditLogsScreen* page, int c)
    {
        QStringList out;
        for (int r = 0; r < page->table()->rowCount(); ++r)
            out << page->table()->cellText(r, c);
        return out;
    }

    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AdminMainScreen> m_main;
};

QTEST_MAIN(TestSamplePagesInMainWindow)
#include "sample_pages_in_main_window_test.moc"
