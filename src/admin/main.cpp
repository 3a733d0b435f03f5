#include "admin/korvane_admin_app.h"
#include "admin/first_paint_hook.h"
#include "admin/startup_probe.h"

#include "core/backend/supabase_client.h"
#include "core/database/app_database.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "core/engine/native_engine.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "admin/features/auth/widgets/startup_error_screen.h"
#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"
#include "core/platform/settings.h"
#include "core/platform/single_instance.h"
#include "core/platform/url_launcher.h"
#include "core/providers/app_providers.h"
#include "core/state/provider_container.h"

#include <QApplication>
#include <QCoroTask>
#include <QDesktopServices>

namespace {

// QCoro::waitFor never returns when the awaited task throws; hand the failure back instead.
// The failure's text, or none.
QCoro::Task<std::optional<QString>> initializeBackend(korvane::SupabaseClient& client)
{
    try {
        co_await client.initialize();
    } catch (...) {
        co_return korvane::errorText(std::current_exception());
    }
    co_return std::nullopt;
}

// Start-up step 4: any failure is reported on the debug console and the console runs without
// the engine (the engine page can retry).
QCoro::Task<> initializeEngine()
{
    try {
        co_await korvane::NativeEngine::instance()->initialize();
    } catch (...) {
        korvane::debugPrint(QStringLiteral("Engine init failed: ") + korvane::errorText(std::current_exception()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace korvane;

    // 1. Bind the toolkit to the platform. Nothing touches the platform before this.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane Admin"));
    // Links open in the system browser (the core library has no desktop services).
    UrlLauncher::setSystemOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });

    // One console per user: a later launch hands its sign-in deep link (or, without one, a request
    // to show the window) to the running console and ends. The claim is taken here; the channel
    // listens once the first frame is out (it needs the network module).
    SingleInstance instance;
    if (!instance.claimOrHandOver(QCoreApplication::arguments()))
        return 0;
    SingleInstance::registerUrlScheme(QCoreApplication::applicationFilePath());
    const auto listenAfterFirstPaint = [&instance](QWidget* window) {
        runAfterFirstPaint(window, [&instance] {
            if (!instance.listen())
                debugPrint(QStringLiteral("[Auth] Later launches cannot reach this console: no channel"));
        });
    };

    // 2. The hosted backend's client: restores a kept session before start-up goes on.
    const Settings settings = Settings::fromEnvironment();
    if (const std::optional<QString> problem = Settings::manifestUrlProblem(settings.manifestUrl)) {
        debugPrint(QStringLiteral("Settings check failed: ") + *problem);
        Win98AdminTheme::apply(app);
        StartupErrorScreen error(*problem);
        error.resize(800, 500);
        error.show();
        listenAfterFirstPaint(&error);
        return app.exec();
    }
    SupabaseClient client(SupabaseClientOptions{settings.backendUrl, settings.backendAnonKey});
    if (const std::optional<QString> failure = QCoro::waitFor(initializeBackend(client))) {
        // Start-up goes no further; say what is wrong instead of showing the gate.
        debugPrint(QStringLiteral("Backend init failed: ") + *failure);
        Win98AdminTheme::apply(app);
        StartupErrorScreen error(*failure);
        error.resize(800, 500);
        error.show();
        listenAfterFirstPaint(&error);
        return app.exec();
    }
    QObject::connect(&instance, &SingleInstance::deepLinkReceived, &client,
                     [&client](const QUrl& link) { client.handleDeepLink(link); });
    if (const auto link = SingleInstance::deepLinkFromArguments(QCoreApplication::arguments()))
        client.handleDeepLink(*link);

    // 3. The local database over a lazy connection: no file is touched before its first statement.
    const auto database = std::make_shared<AppDatabase>(_openConnection());

    // 4. The native engine.
    QCoro::waitFor(initializeEngine());

    // 5. The root view inside the root provider scope.
    state::ProviderContainer container(
        {supabaseClientProvider.overrideWithValue(&client), databaseProvider.overrideWithValue(database)});
    KorvaneAdminApp root(container);
    root.show();
    listenAfterFirstPaint(&root);
    installStartupProbe(&root); // after the hooks above, so that it runs first
    QObject::connect(&instance, &SingleInstance::activationRequested, &root, [&root] {
        root.setWindowState((root.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        root.raise();
        root.activateWindow();
    });
    return app.exec();
}
