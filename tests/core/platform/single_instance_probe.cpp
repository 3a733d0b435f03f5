// A launch of the console, reduced to what the single-instance hand-over needs.
//   single_instance_probe <server> [args…]
//     only the first step: exits 0 when it handed over to a running console, 3 when it would
//     run as the console itself, 5 when a console holds the channel but did not answer.
//     KORVANE_PROBE_HAND_OVER_MS sets the hand-over's time-out.
//   single_instance_probe --console <server> <backend url> <anon key>
//     a console: listens, follows the hand-overs with a real auth client and reports on stdout
//     ("listening", "raised", "link <url>", "opened <url>", "signed in <email>",
//     "sign-in failed <message>", "ignored link"). "google" on stdin starts a browser sign-in (the
//     browser is the test: it reads the opened address). KORVANE_PROBE_SPARE_FILES limits its open
//     files to those it has plus that many.
//   A server of "-" is the console's own default.

#include "core/backend/supabase_client.h"
#include "core/platform/session_store.h"
#include "core/platform/single_instance.h"
#include "core/platform/url_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString serverName(const QString& arg)
{
    return arg == QLatin1String("-") ? korvane::SingleInstance::defaultServerName() : arg;
}

int runConsole(QCoreApplication& app, const QStringList& args)
{
    using namespace korvane;
    SingleInstance instance(serverName(args[0]));
    if (instance.start({QCoreApplication::applicationFilePath()}) != SingleInstance::Role::Console)
        return 4; // a second console: the test never expects this one to be
    if (const int spare = qEnvironmentVariableIntValue("KORVANE_PROBE_SPARE_FILES"); spare > 0) {
        const auto open =
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(open + spare);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    SupabaseClient client(SupabaseClientOptions{args[1], args[2], std::make_shared<MemorySessionStore>()});
    UrlLauncher::setOpener([](const QUrl& url) {
        say(QStringLiteral("opened ") + QString::fromLatin1(url.toEncoded()));
        return true;
    });
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] { say(QStringLiteral("raised")); });
    QObject::connect(&instance, &SingleInstance::deepLinkReceived, &client, [&client](const QUrl& link) {
        say(QStringLiteral("link ") + QString::fromLatin1(link.toEncoded()));
        if (!client.handleDeepLink(link))
            say(QStringLiteral("ignored link"));
    });
    QObject::connect(&client, &SupabaseClient::authStateChangeError, &app,
                     [](const QString& message) { say(QStringLiteral("sign-in failed ") + message); });
    QObject::connect(&client, &SupabaseClient::authStateChanged, &app, [](const AuthStateChange& change) {
        if (change.event == AuthChangeEvent::SignedIn && change.session)
            say(QStringLiteral("signed in ") + change.session->user.email);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        if (QByteArray(buffer, int(n)).contains("google"))
            client.signInWithOAuth(QStringLiteral("google"));
    });
    auto init = [](SupabaseClient& c) -> QCoro::Task<> { co_await c.initialize(); }(client);
    if (instance.isListening())
        say(QStringLiteral("listening"));
    say(QStringLiteral("console"));
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.value(0) == QLatin1String("--console") && args.size() == 4)
        return runConsole(app, args.mid(1));
    if (args.isEmpty())
        return 2;
    using Role = korvane::SingleInstance::Role;
    korvane::SingleInstance instance(serverName(args.takeFirst()));
    if (const int ms = qEnvironmentVariableIntValue("KORVANE_PROBE_HAND_OVER_MS"); ms > 0)
        instance.setHandOverTimeout(ms);
    args.prepend(app.applicationFilePath());
    switch (instance.start(args)) {
    case Role::HandedOver:
        return 0;
    case Role::Console:
        return 3;
    case Role::Unreachable:
        return 5;
    }
    return 1;
}
