#include "admin/korvane_admin_app.h"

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

// A full-window error in the theme: what went wrong and what to do, until the operator closes it.
int showStartupError(QApplication& app, const QString& message, const QString& hint)
{
    korvane::Win98AdminTheme::apply(app);
    korvane::StartupErrorScreen error(message, hint);
    error.resize(800, 500);
    error.show();
    return app.exec();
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
    // to show the window) to the running console and ends. Claimed and listening from here on, so
    // a later launch is handed over at any moment of this console's life.
    SingleInstance instance;
    switch (instance.start(QCoreApplication::arguments())) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Unreachable:
        return showStartupError(app,
                                QStringLiteral("Korvane Admin is already running for this user, but it did not "
                                               "answer this launch."),
                                StartupErrorScreen::alreadyRunningHint());
    case SingleInstance::Role::Console:
        break;
    }
    SingleInstance::registerUrlScheme(QCoreApplication::applicationFilePath());
    // Links handed over while start-up goes on wait for the backend client.
    QList<QUrl> earlyLinks;
    const QMetaObject::Connection keepEarlyLinks =
        QObject::connect(&instance, &SingleInstance::deepLinkReceived, &instance,
                         [&earlyLinks](const QUrl& link) { earlyLinks.append(link); });

    // 2. The hosted backend's client: restores a kept session before start-up goes on.
    const Settings settings = Settings::fromEnvironment();
    if (const std::optional<QString> problem = Settings::manifestUrlProblem(settings.manifestUrl)) {
        debugPrint(QStringLiteral("Settings check failed: ") + *problem);
        return showStartupError(app, *problem, StartupErrorScreen::settingsHint());
    }
    SupabaseClient client(SupabaseClientOptions{settings.backendUrl, settings.backendAnonKey});
    if (const std::optional<QString> failure = QCoro::waitFor(initializeBackend(client))) {
        // Start-up goes no further; say what is wrong instead of showing the gate.
        debugPrint(QStringLiteral("Backend init failed: ") + *failure);
        return showStartupError(app, *failure, StartupErrorScreen::settingsHint());
    }
    QObject::disconnect(keepEarlyLinks);
    QObject::connect(&instance, &SingleInstance::deepLinkReceived, &client,
                     [&client](const QUrl& link) { client.handleDeepLink(link); });
    if (const auto link = SingleInstance::deepLinkFromArguments(QCoreApplication::arguments()))
        client.handleDeepLink(*link);
    for (const QUrl& link : std::as_const(earlyLinks))
        client.handleDeepLink(link);

    // 3. The local database over a lazy connection: no file is touched before its first statement.
    const auto database = std::make_shared<AppDatabase>(_openConnection());

    // 4. The native engine.
    QCoro::waitFor(initializeEngine());

    // 5. The root view inside the root provider scope.
    state::ProviderContainer container(
        {supabaseClientProvider.overrideWithValue(&client), databaseProvider.overrideWithValue(database)});
    KorvaneAdminApp root(container);
    root.show();
    QObject::connect(&instance, &SingleInstance::activationRequested, &root, [&root] {
        debugPrint(QStringLiteral("[Auth] Another launch asked for the window"));
        root.setWindowState((root.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        root.raise();
        root.activateWindow();
    });
    return app.exec();
}
