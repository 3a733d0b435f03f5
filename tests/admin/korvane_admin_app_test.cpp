// The root window's size, signed in over a kept session with every real page (a real database
// file, the Brain PC simulator on 127.0.0.1): it cannot be made smaller than its minimum, and at
// the minimum no page gives a control or a text less room than it needs (no "Wak", "Rel", "hut").

#include "tests/admin/signed_in_client.h"
#include "tests/admin/features/brain_pc/brain_pc_test_fixture.h"
#include "tests/admin/ui/providers/local_data_fixture.h"
#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/auth_guard.h"
#include "admin/ui/theme/win98_auth_button.h"
#include "admin/korvane_admin_app.h"
#include "admin/page_registry.h"
#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_status_bar.h"
#include "tests/support/screenshot.h"
#include "tests/support/squeezed_widgets.h"

#include <QTest>

using namespace korvane;
using namespace korvane::test;

class KorvaneAdminAppTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<sim::BrainPcSimulator> m_sim;
    std::unique_ptr<SignedInClient> m_auth;
    std::unique_ptr<LocalDataFixture> m_data;
    std::unique_ptr<KorvaneAdminApp> m_app;

private slots:
    void initTestCase()
    {
        Win98AdminTheme::apply(*qApp);
        m_sim = std::make_unique<sim::BrainPcSimulator>();
        QVERIFY(m_sim->start());
        m_auth = std::make_unique<SignedInClient>();
        QVERIFY(m_auth->start());
        m_data = std::make_unique<LocalDataFixture>(std::vector<state::Override>{
            supabaseClientProvider.overrideWithValue(m_auth->client.get()), simulatedService(m_sim->port()),
            connectorFrom(m_dir, connectorConfig()), pageTimings()});
        m_data->open();
        m_data->addUser("u1", 1'700'000'000, QStringLiteral("Ann Lee"));
        m_app = std::make_unique<KorvaneAdminApp>(*m_data->container);
        // Asked for less than the minimum: it stays at the minimum.
        m_app->resize(300, 229);
        m_app->show();
        drainEvents(20);
        QVERIFY(qobject_cast<AdminMainScreen*>(m_app->gate()->currentView()));
    }
    void cleanupTestCase()
    {
        m_app.reset();
        m_data.reset();
        m_auth.reset();
        m_sim.reset();
    }

    void minimumKeepsEveryPageWhole_data()
    {
        QTest::addColumn<int>("index");
        for (const AdminPage& page : adminPages())
            QTest::newRow(page.label) << page.index;
    }
    void minimumKeepsEveryPageWhole()
    {
        QFETCH(int, index);
        QCOMPARE(m_app->size(), KorvaneAdminApp::minimumUsableSize);
        m_data->container->readNotifier(adminNavIndexProvider)->setState(index);
        drainEvents(30);
        // Pages over the database or the simulator show their rows, not a spinner.
        // The status bar is 22 pixels high by design; its panes elide their texts.
        // Pages fed by the simulator lay out again on every frame: the page settles with nothing cut
        // (a frame that arrives between two checks may leave a layout half done for a moment).
        const QList<const QWidget*> fixed{m_app->findChild<Win98StatusBar*>()};
        QStringList cut;
        const bool whole = waitUntil(
            [&] {
                cut = squeezedWidgets(m_app.get(), fixed);
                return cut.isEmpty();
            },
            1500);
        saveScreenshot(m_app.get(), QStringLiteral("main_window_minimum_page_%1").arg(index));
        QVERIFY2(whole, qPrintable(cut.join(QLatin1Char('\n'))));
        // A page taller than its place scrolls; none is wider than it (that part would be out of view).
        auto* content = m_app->findChild<QWidget*>(QStringLiteral("pageHostContent"));
        QVERIFY(content);
        QVERIFY2(content->width() <= content->parentWidget()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(content->width()).arg(content->parentWidget()->width())));
    }
};

QTEST_MAIN(KorvaneAdminAppTest)
#include "korvane_admin_app_test.moc"
