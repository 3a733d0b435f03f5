#pragma once

// A backend client signed in at the in-process auth emulator on 127.0.0.1, as a console holding a
// kept session is at start-up.

#include "tests/fixtures/auth_emulator/auth_emulator.h"
#include "core/backend/supabase_client.h"
#include "core/platform/session_store.h"

#include <QCoroTask>
#include <memory>

namespace korvane::test {

class SignedInClient {
public:
    // False when the emulator or the sign-in failed.
    bool start()
    {
        if (!emulator.listen())
            return false;
        emulator.addUser(QStringLiteral("admin@korvane.app"), QStringLiteral("Correct-Horse-9"));
        client = std::make_unique<SupabaseClient>(SupabaseClientOptions{emulator.url().toString(), emulator.anonKey(),
                                                                        std::make_shared<MemorySessionStore>()});
        return QCoro::waitFor(signIn());
    }

    AuthEmulator emulator;
    std::unique_ptr<SupabaseClient> client;

private:
    QCoro::Task<bool> signIn()
    {
        try {
            co_await client->initialize();
            co_await client->signInWithPassword(QStringLiteral("admin@korvane.app"), QStringLiteral("Correct-Horse-9"));
            co_return client->currentSession().has_value();
        } catch (...) {
            co_return false;
        }
    }
};

} // namespace korvane::test
