// libFuzzer target over the readers of the authentication service's answers: the session and
// user readers, the error texts, the token expiry and the kept-session form. Properties checked
// besides memory safety: a user that reads writes back to JSON that reads as the same user, and
// a session kept and read again keeps its tokens.
#include "core/backend/auth_types_p.h"
#include "core/foundation/errors.h"
#include "core/foundation/json.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace korvane;
using namespace korvane::auth_detail;

namespace {

void readAnswer(const Json& json)
{
    errorMessage(json);
    errorCode(json);
    hasSession(json);
    try {
        const AuthUser user = AuthUser::fromJson(json);
        if (AuthUser::fromJson(user.toJson()).toString() != user.toString()) {
            std::fprintf(stderr, "user round trip changed %s\n", qPrintable(user.toString()));
            std::abort();
        }
    } catch (const Error&) {
    }
    try {
        const AuthSession session = sessionFromJson(json, 1'767'225'600);
        const AuthSession kept = AuthSession::fromStored(session.toStored());
        if (kept.accessToken != session.accessToken || kept.refreshToken != session.refreshToken) {
            std::fprintf(stderr, "kept session lost its tokens\n");
            std::abort();
        }
    } catch (const Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    jwtExpiry(QString::fromUtf8(bytes));
    try {
        AuthSession::fromStored(bytes);
    } catch (const Error&) {
    }
    const Json json = parseJsonOrDiscarded(text);
    if (json.is_discarded())
        return 0;
    readAnswer(json);
    if (json.is_object())
        for (const auto& [key, value] : json.items())
            if (value.is_object())
                readAnswer(value);
    return 0;
}
