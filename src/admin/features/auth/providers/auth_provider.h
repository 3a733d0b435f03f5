#pragma once

#include "core/backend/supabase_client.h"
#include "admin/features/auth/models/auth_state.h"
#include "core/state/providers.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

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
    // Told what the sign-in window should say after a sign-out the service did not confirm, and
    // told none when a new sign-in starts.
    using SignOutNotice = std::function<void(std::optional<QString>)>;

    // The client must outlive the notifier.
    explicit AuthNotifier(SupabaseClient* client, SignOutNotice signOutNotice = {});

    QCoro::Task<> signInWithEmail(QString email, QString password);
    QCoro::Task<> signUpWithEmail(QString email, QString password, QString fullName);
    // Opens the service's Google page in the browser; the deep link completes the sign-in.
    QCoro::Task<> signInWithGoogle();
    // Ends the session on this machine at once; the service is told afterwards. A failure to tell
    // it goes to the debug console ("Sign out failed: " + the failure) and, as signOutNoticeText,
    // to the sign-out notice; the state stays signed out.
    QCoro::Task<> signOut();
    static QString signOutNoticeText();
    // "Retry" on the error view: back to what the client's current session says.
    void retry();
    // Gives up a browser sign-in that waits for its callback: back to the current session's state.
    void cancelGoogleSignIn();

private:
    void _checkSession();
    void _set(AuthState next);
    static AuthState _fromSession(const std::optional<AuthSession>& session);

    void _notice(std::optional<QString> text);

    SupabaseClient* m_client;
    SignOutNotice m_signOutNotice;
    // Ends the client's signal connections together with the notifier.
    std::unique_ptr<QObject> m_context;
};

// What the sign-in window tells after a sign-out that the service did not confirm; none otherwise.
inline const state::StateProvider<std::optional<QString>> signOutNoticeProvider{
    "signOutNoticeProvider", [](state::Ref&) { return std::optional<QString>(); }};

// Never disposed while the container lives.
inline const state::StateNotifierProvider<AuthNotifier> authStateProvider{
    "authStateProvider", [](state::Ref& ref) {
        return std::make_shared<AuthNotifier>(ref.read(supabaseClientProvider),
                                              [ref](std::optional<QString> text) mutable {
                                                  ref.readNotifier(signOutNoticeProvider)->setState(std::move(text));
                                              });
    }};

} // namespace korvane
