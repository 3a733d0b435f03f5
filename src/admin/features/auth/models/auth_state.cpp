#include "admin/features/auth/models/auth_state.h"

namespace korvane {

const AuthUser* AuthState::user() const
{
    const auto* a = std::get_if<Authenticated>(&m_case);
    return a ? &a->user : nullptr;
}

const QString* AuthState::errorMessage() const
{
    const auto* e = std::get_if<Error>(&m_case);
    return e ? &e->message : nullptr;
}

QString AuthState::toString() const
{
    return when(
        [](const Initial&) { return QStringLiteral("AuthState.initial()"); },
        [](const Loading&) { return QStringLiteral("AuthState.loading()"); },
        [](const Authenticated& a) {
            return QStringLiteral("AuthState.authenticated(user: ") + a.user.toString() + QLatin1Char(')');
        },
        [](const Unauthenticated&) { return QStringLiteral("AuthState.unauthenticated()"); },
        [](const Error& e) { return QStringLiteral("AuthState.error(message: ") + e.message + QLatin1Char(')'); });
}

size_t qHash(const AuthState& state, size_t seed)
{
    seed = qHashMulti(seed, state.value().index());
    if (const AuthUser* u = state.user())
        return qHashMulti(seed, u->id, u->aud, u->role, u->email, u->fullName, u->provider, u->createdAt,
                          u->emailConfirmedAt);
    if (const QString* m = state.errorMessage())
        return qHashMulti(seed, *m);
    return seed;
}

} // namespace korvane
