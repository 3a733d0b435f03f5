#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace korvane::form_text {

// Pieces of the records' text forms: "name: value".
inline QString field(const char* name, const QString& value)
{
    return QString::fromLatin1(name) + QStringLiteral(": ") + value;
}
inline QString field(const char* name, bool value)
{
    return field(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}
inline QString field(const char* name, const std::optional<QString>& value)
{
    return field(name, value ? *value : QStringLiteral("null"));
}

// Hash of an optional message: absent and empty differ.
inline size_t hashOptional(const std::optional<QString>& v, size_t seed)
{
    return qHashMulti(seed, v.has_value(), v.value_or(QString()));
}

} // namespace korvane::form_text
