#pragma once

#include "core/backend/supabase_client.h"
#include "admin/features/auth/models/auth_state.h"
#include "core/state/providers.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvane {

// The hosted backend's client made by start-up; the root scope supplies it (overrideWithValue).
inline const state::Provider<SupabaseClient*> supabaseClientProvider{
    "supabaseClientProvider", [](state::Ref&) -> SupabaseClient* {
        throw StateError(QStringLiteral("supabaseClientProvider has no client: start-up supplies it"));
    }};

// The only writer of AuthState. Follows the client's sign-in changes for its whole life and runs
// the four sign-in operations. No operation throws: every outcome becomes the new state.
class AuthNotifier : public state::StateNotifier<AuthState>, public std::enable_shared_from_this<AuthNotifier> {
public:
    // The client must outlive the notifier.
    explicit AuthNotifier(SupabaseClient* client);

    QCoro::Task<> signInWithEmail(QString email, QString password);
    QCoro::Task<> signUpWithEmail(QString email, QString password, QString fullName);
    // Opens the service's Google page in the browser; the deep link completes the sign-in.
    QCoro::Task<> signInWithGoogle();
    // Ends the session on this machine at once; the service is told afterwards, and a failure to
    // tell it goes to the debug console only ("Sign out failed: " + the failure).
    QCoro::Task<> signOut();
    // "Retry" on the error view: back to what the client's current session says.
    void retry();
    // Gives up a browser sign-in that waits for its callback: back to the current session's state.
    void cancelGoogleSignIn();

private:
    void _checkSession();
    void _set(AuthState next);
    static AuthState _fromSession(const std::optional<AuthSession>& session);

    SupabaseClient* m_client;
    // Ends the client's signal connections together with the notifier.
    std::unique_ptr<QObject> m_context;
};

// Never disposed while the container lives.
inline const state::StateNotifierProvider<AuthNotifier> authStateProvider{
    "authStateProvider",
    [](state::Ref& ref) { return std::make_shared<AuthNotifier>(ref.read(supabaseClientProvider)); }};

} // namespace korvane
