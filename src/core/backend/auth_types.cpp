#include "core/backend/auth_types_p.h"
#include "core/backend/supabase_client.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace korvane {

AuthException::AuthException(QString message, int statusCode, QString code)
    : Error(std::move(message)), m_statusCode(statusCode), m_code(std::move(code))
{
}

QString AuthException::toString() const
{
    QString text = QStringLiteral("AuthException(message: %1, statusCode: %2").arg(message()).arg(m_statusCode);
    if (!m_code.isEmpty())
        text += QStringLiteral(", code: ") + m_code;
    return text + QLatin1Char(')');
}

bool isRetryableAuthFailure(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const AuthException& e) {
        return e.isRetryable();
    } catch (const AuthNetworkException&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString authChangeEventName(AuthChangeEvent event)
{
    switch (event) {
    case AuthChangeEvent::InitialSession:
        return QStringLiteral("initialSession");
    case AuthChangeEvent::SignedIn:
        return QStringLiteral("signedIn");
    case AuthChangeEvent::TokenRefreshed:
        return QStringLiteral("tokenRefreshed");
    case AuthChangeEvent::SignedOut:
        return QStringLiteral("signedOut");
    }
    return QStringLiteral("unknown");
}

namespace auth_detail {

QString stringField(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

std::optional<std::int64_t> intField(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (d > -9.0e15 && d < 9.0e15)
            return std::int64_t(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> jwtExpiry(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const Json claims = parseOrDiscarded(decoded.decoded);
    if (claims.is_discarded())
        return std::nullopt;
    return intField(claims, "exp");
}

QString errorMessage(const Json& body)
{
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        const QString text = stringField(body, key);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString errorCode(const Json& body)
{
    // Versioned answers carry the textual code in "code"; older ones in "error_code" (their "code"
    // is the HTTP status as a number).
    QString code = stringField(body, "code");
    if (code.isEmpty())
        code = stringField(body, "error_code");
    return code;
}

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString newCodeVerifier()
{
    // 64 random bytes give 86 characters of the unreserved set, within RFC 7636's 43..128.
    QByteArray bytes(64, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return base64Url(bytes);
}

QString codeChallengeS256(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

AuthSession sessionFromJson(const Json& json, std::int64_t nowSeconds)
{
    AuthSession s;
    s.accessToken = stringField(json, "access_token");
    s.refreshToken = stringField(json, "refresh_token");
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty())
        throw FormatException(QStringLiteral("The authentication service sent a session without tokens"));
    const QString type = stringField(json, "token_type");
    if (!type.isEmpty())
        s.tokenType = type;
    s.expiresIn = intField(json, "expires_in").value_or(0);
    if (auto exp = jwtExpiry(s.accessToken))
        s.expiresAt = *exp;
    else if (auto at = intField(json, "expires_at"))
        s.expiresAt = *at;
    else if (s.expiresIn > 0)
        s.expiresAt = nowSeconds + s.expiresIn;
    else
        throw FormatException(QStringLiteral("The authentication service sent a session without an expiry"));
    auto user = json.find("user");
    if (user == json.end() || !user->is_object())
        throw FormatException(QStringLiteral("The authentication service sent a session without a user"));
    s.user = AuthUser::fromJson(*user);
    return s;
}

bool hasSession(const Json& json)
{
    return json.is_object() && !stringField(json, "access_token").isEmpty();
}

} // namespace auth_detail

using namespace auth_detail;

AuthUser AuthUser::fromJson(const Json& json)
{
    AuthUser u;
    u.id = stringField(json, "id");
    if (u.id.isEmpty())
        throw FormatException(QStringLiteral("The user record has no id"));
    u.aud = stringField(json, "aud");
    u.role = stringField(json, "role");
    u.email = stringField(json, "email");
    u.createdAt = stringField(json, "created_at");
    u.emailConfirmedAt = stringField(json, "email_confirmed_at");
    if (auto meta = json.find("user_metadata"); meta != json.end())
        u.fullName = stringField(*meta, "full_name");
    if (auto meta = json.find("app_metadata"); meta != json.end())
        u.provider = stringField(*meta, "provider");
    return u;
}

Json AuthUser::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    if (!aud.isEmpty())
        j["aud"] = aud.toStdString();
    if (!role.isEmpty())
        j["role"] = role.toStdString();
    if (!email.isEmpty())
        j["email"] = email.toStdString();
    if (!createdAt.isEmpty())
        j["created_at"] = createdAt.toStdString();
    if (!emailConfirmedAt.isEmpty())
        j["email_confirmed_at"] = emailConfirmedAt.toStdString();
    if (!fullName.isEmpty())
        j["user_metadata"] = Json{{"full_name", fullName.toStdString()}};
    if (!provider.isEmpty())
        j["app_metadata"] = Json{{"provider", provider.toStdString()}};
    return j;
}

QString AuthUser::toString() const
{
    return QStringLiteral("AuthUser(id: %1, aud: %2, role: %3, email: %4, fullName: %5, provider: %6, "
                          "createdAt: %7, emailConfirmedAt: %8)")
        .arg(id, aud, role, email, fullName, provider, createdAt, emailConfirmedAt);
}

QString AuthSession::toString() const
{
    return QStringLiteral("AuthSession(user: %1, tokenType: %2, expiresIn: %3, expiresAt: %4)")
        .arg(user.toString(), tokenType)
        .arg(expiresIn)
        .arg(expiresAt);
}

QByteArray AuthSession::toStored() const
{
    Json j = Json::object();
    j["v"] = 1;
    j["access_token"] = accessToken.toStdString();
    j["refresh_token"] = refreshToken.toStdString();
    j["token_type"] = tokenType.toStdString();
    j["expires_in"] = expiresIn;
    j["expires_at"] = expiresAt;
    j["user"] = user.toJson();
    return QByteArray::fromStdString(j.dump());
}

AuthSession AuthSession::fromStored(const QByteArray& stored)
{
    const FormatException bad(QStringLiteral("The kept session does not have the expected form"));
    const Json j = parseOrDiscarded(stored);
    if (j.is_discarded() || !j.is_object() || intField(j, "v") != 1)
        throw bad;
    AuthSession s;
    s.accessToken = stringField(j, "access_token");
    s.refreshToken = stringField(j, "refresh_token");
    s.tokenType = stringField(j, "token_type");
    const auto expiresAt = intField(j, "expires_at");
    auto user = j.find("user");
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty() || !expiresAt || user == j.end() || !user->is_object())
        throw bad;
    s.expiresAt = *expiresAt;
    s.expiresIn = intField(j, "expires_in").value_or(0);
    if (s.tokenType.isEmpty())
        s.tokenType = QStringLiteral("bearer");
    s.user = AuthUser::fromJson(*user);
    return s;
}

} // namespace korvane
