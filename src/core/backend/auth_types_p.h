#pragma once

// Helpers shared by the client's sources; not part of its interface.

#include "core/backend/supabase_client.h"

#include <cstdint>
#include <optional>

namespace korvane::auth_detail {

// JSON from the service (or the kept session) with the nesting limit: a discarded value for text
// that is malformed or nested too deep.
inline Json parseOrDiscarded(const QByteArray& text)
{
    return parseJsonOrDiscarded(std::string_view(text.constData(), size_t(text.size())));
}

QString stringField(const Json& object, const char* key);
std::optional<std::int64_t> intField(const Json& object, const char* key);
// The "exp" claim of a JWT, read without checking the signature (the service checks it).
std::optional<std::int64_t> jwtExpiry(const QString& token);
// The service's own text for a refusal: "msg", else "message", else "error_description", else
// "error"; empty when none of them is a non-empty string.
QString errorMessage(const Json& body);
QString errorCode(const Json& body);
QString base64Url(const QByteArray& bytes);
QString newCodeVerifier();
QString codeChallengeS256(const QString& verifier);
bool hasSession(const Json& json);
// Throws FormatException when tokens, expiry or user are missing.
AuthSession sessionFromJson(const Json& json, std::int64_t nowSeconds);

} // namespace korvane::auth_detail
