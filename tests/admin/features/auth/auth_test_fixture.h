#pragma once

// A real client of the in-process auth emulator on 127.0.0.1, and a container that gets it
// through supabaseClientProvider, as start-up does.

#include "tests/fixtures/auth_emulator/auth_emulator.h"
#include "core/backend/supabase_client.h"
#include "admin/features/auth/providers/auth_provider.h"
#include "core/platform/session_store.h"
#include "core/platform/url_launcher.h"
#include "core/state/provider_container.h"
#include "tests/core/backend/test_clock.h"
#include "tests/support/page_stand_ins.h"
#include "tests/support/test_env.h"

#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <memory>

namespace korvane::test {

inline const QString kAdminEmail = QStringLiteral("admin@korvane.app");
inline const QString kAdminPassword = QStringLiteral("Correct-Horse-9");

// Awaits a coroutine that does not throw (QCoro::waitFor would hang on one that does).
template <class T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// Runs what a closed page left for later (deleteLater), which processEvents alone does not.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
}

class AuthFixture {
public:
    AuthFixture() : store(std::make_shared<MemorySessionStore>())
    {
        QVERIFY(emulator.listen() != 0);
        emulator.addUser(kAdminEmail, kAdminPassword, QStringLiteral("Ada Admin"));
    }
    ~AuthFixture()
    {
        container.reset();
        client.reset();
        UrlLauncher::setOpener({});
    }

    // The request time-out of the next startClient(); a test that waits one out shortens it.
    int requestTimeoutMs = 3000;

    // A fresh client over the same store (a new run of the console), initialised as start-up does.
    void startClient()
    {
        container.reset();
        // 3 s requests (requestTimeoutMs), refresh retries after 200 ms, and a look at the (test)
        // clock every 20 ms.
        client = std::make_unique<SupabaseClient>(SupabaseClientOptions{emulator.url().toString(), emulator.anonKey(),
                                                                        store, requestTimeoutMs, 1024 * 1024, 200, 20});
        initialize();
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{supabaseClientProvider.overrideWithValue(client.get()), standIns()});
        // The client's initial-session announcement arrives on the loop; let it pass, as it has by
        // the time an administrator can click anything.
        drainEvents();
    }

    // Signs in through the client only and keeps the session in the store, as an earlier run would.
    void keepSessionFromEarlierRun()
    {
        startClient();
        const bool ok = QCoro::waitFor(signInDirectly());
        QVERIFY(ok);
        QVERIFY(waitUntil([this] { return !store->value(client->storageKey()).isEmpty(); }));
    }

    // The pages of the main window are not under test here: a labelled stand-in for each.
    static state::Override standIns()
    {
        return test::standInPages({}, [](int index, QWidget* parent) {
            auto* page = new QLabel(QStringLiteral("page %1").arg(index), parent);
            page->setAlignment(Qt::AlignCenter);
            return page;
        });
    }

    std::shared_ptr<AuthNotifier> auth() { return container->readNotifier(authStateProvider); }
    AuthState authState() { return container->read(authStateProvider); }

    // Lets the "browser" follow /authorize and hands the redirect link to the client.
    static QUrl followAuthorize(const QUrl& authorizeUrl)
    {
        QNetworkAccessManager nam;
        QNetworkRequest request(authorizeUrl);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = nam.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
        reply->deleteLater();
        return location;
    }

    AuthEmulator emulator;
    std::shared_ptr<MemorySessionStore> store;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;

private:
    void initialize()
    {
        const bool ok = QCoro::waitFor(initializeSafely());
        QVERIFY(ok);
    }
    QCoro::Task<bool> initializeSafely()
    {
        try {
            co_await client->initialize();
            co_return true;
        } catch (...) {
            co_return false;
        }
    }
    QCoro::Task<bool> signInDirectly()
    {
        try {
            co_await client->signInWithPassword(kAdminEmail, kAdminPassword);
            co_return true;
        } catch (...) {
            co_return false;
        }
    }
};

} // namespace korvane::test
