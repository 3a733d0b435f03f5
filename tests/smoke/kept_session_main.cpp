// kept-session: signs up one administrator at the backend named by KORVANE_BACKEND_URL and
// KORVANE_BACKEND_ANON_KEY (the auth emulator) and keeps the session in the secret store under the
// console's key, as a console that signed in would. The smoke test then starts the console on it.
#include "core/backend/supabase_client.h"
#include "core/foundation/errors.h"
#include "core/platform/session_store.h"
#include "core/platform/settings.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QUrl>
#include <cstdio>

namespace {

QCoro::Task<int> keepSession()
{
    using namespace korvane;
    const Settings settings = Settings::fromEnvironment();
    auto memory = std::make_shared<MemorySessionStore>();
    SupabaseClient client(SupabaseClientOptions{settings.backendUrl, settings.backendAnonKey, memory});
    try {
        co_await client.initialize();
        const AuthResponse response =
            co_await client.signUp(QStringLiteral("smoke-admin@example.com"), QStringLiteral("smoke-password-1"));
        if (!response.session) {
            std::fprintf(stderr, "kept-session: the sign-up gave no session\n");
            co_return 1;
        }
        KeychainSessionStore store;
        const QString key = SupabaseClient::storageKeyFor(QUrl(settings.backendUrl));
        co_await store.write(key, response.session->toStored());
        if (store.isMemoryOnly() || !(co_await store.read(key))) {
            std::fprintf(stderr, "kept-session: the secret store did not keep the session\n");
            co_return 1;
        }
    } catch (...) {
        std::fprintf(stderr, "kept-session: %s\n", qPrintable(errorText(std::current_exception())));
        co_return 1;
    }
    std::printf("session kept\n");
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return QCoro::waitFor(keepSession());
}
