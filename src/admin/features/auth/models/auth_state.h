#pragma once

#include "core/backend/supabase_client.h"

#include <QHashFunctions>
#include <QString>
#include <variant>

namespace korvane {

// The application-wide sign-in state: initial, loading, authenticated (with the signed-in
// user), unauthenticated or error (with a message). A value; changed only by AuthNotifier.
class AuthState {
public:
    struct Initial {
        bool operator==(const Initial&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    struct Authenticated {
        AuthUser user;
        bool operator==(const Authenticated&) const = default;
    };
    struct Unauthenticated {
        bool operator==(const Unauthenticated&) const = default;
    };
    struct Error {
        QString message;
        bool operator==(const Error&) const = default;
    };
    using Case = std::variant<Initial, Loading, Authenticated, Unauthenticated, Error>;

    static AuthState initial() { return AuthState(Initial{}); }
    static AuthState loading() { return AuthState(Loading{}); }
    static AuthState authenticated(AuthUser user) { return AuthState(Authenticated{std::move(user)}); }
    static AuthState unauthenticated() { return AuthState(Unauthenticated{}); }
    static AuthState error(QString message) { return AuthState(Error{std::move(message)}); }

    // One handler per case, or some handlers and a generic fallback ([](const auto&) {...}).
    template <class... Handlers> decltype(auto) when(Handlers&&... handlers) const
    {
        return std::visit(Overloaded<std::decay_t<Handlers>...>{std::forward<Handlers>(handlers)...}, m_case);
    }

    const Case& value() const { return m_case; }
    bool isLoading() const { return std::holds_alternative<Loading>(m_case); }
    bool isAuthenticated() const { return std::holds_alternative<Authenticated>(m_case); }
    bool isUnauthenticated() const { return std::holds_alternative<Unauthenticated>(m_case); }
    bool isError() const { return std::holds_alternative<Error>(m_case); }
    // The field of the two cases that have one; null for the other cases.
    const AuthUser* user() const;
    const QString* errorMessage() const;

    // "AuthState.initial()", "AuthState.authenticated(user: AuthUser(…))", "AuthState.error(message: …)".
    QString toString() const;

    bool operator==(const AuthState&) const = default;

private:
    template <class... Fs> struct Overloaded : Fs... {
        using Fs::operator()...;
    };

    explicit AuthState(Case c) : m_case(std::move(c)) {}
    Case m_case;
};

size_t qHash(const AuthState& state, size_t seed = 0);

} // namespace korvane
