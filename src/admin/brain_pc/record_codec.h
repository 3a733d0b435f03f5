#pragma once

// Field-wise reading, writing, equality, hash and text form of the Brain PC records, written once
// over each record's fields() list. Included by the records' .cpp files only.

#include "core/foundation/date_time.h"
#include "core/foundation/errors.h"
#include "core/foundation/json.h"
#include "core/foundation/number_format.h"
#include "admin/brain_pc/record_field.h"

#include <QList>
#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace korvane::record {

template <class T, class = void> struct IsRecord : std::false_type {
};
template <class T> struct IsRecord<T, std::void_t<decltype(T::fields())>> : std::true_type {
};

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};

template <class T> struct IsList : std::false_type {
};
template <class T> struct IsList<QList<T>> : std::true_type {
};

// Per-type hooks for the kinds that are not records, lists or optionals. Each value type used in
// a field list provides: read (from a non-null JSON value), write, equal, hash, text.
template <class T> struct ValueCodec {
};

[[noreturn]] void throwKind(const char* record, const char* key, const char* expected, const Json& got);

inline std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <> struct ValueCodec<double> {
    static double read(const Json& v, const char* record, const char* key)
    {
        // Unsigned first: is_number_integer() also holds for 2^63 and above, which would wrap.
        if (v.is_number_float())
            return v.get<double>();
        if (v.is_number_unsigned())
            return double(v.get<std::uint64_t>());
        if (v.is_number_integer())
            return double(v.get<std::int64_t>());
        throwKind(record, key, "a number", v);
    }
    static Json write(double v) { return v; }
    static bool equal(double a, double b)
    {
        return a == b || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    }
    static std::size_t hash(double v)
    {
        return v == 0 ? 0 : std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(v));
    }
    static QString text(double v) { return formatDouble(v); }
};

template <> struct ValueCodec<std::int64_t> {
    static std::int64_t read(const Json& v, const char* record, const char* key)
    {
        // Unsigned first (see above); 2^63 and beyond saturate like too large reals.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            return u > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : std::int64_t(u);
        }
        if (v.is_number_integer())
            return v.get<std::int64_t>();
        if (v.is_number_float()) {
            const double d = v.get<double>();
            if (!std::isfinite(d))
                throw FormatException(QStringLiteral("%1.%2: %3 has no integral part")
                                          .arg(QLatin1String(record), QLatin1String(key), formatDouble(d)));
            // Truncate toward zero; values beyond the 64-bit range saturate.
            if (d >= 9223372036854775808.0)
                return std::numeric_limits<std::int64_t>::max();
            if (d < -9223372036854775808.0)
                return std::numeric_limits<std::int64_t>::min();
            return std::int64_t(std::trunc(d));
        }
        throwKind(record, key, "a number", v);
    }
    static Json write(std::int64_t v) { return v; }
    static bool equal(std::int64_t a, std::int64_t b) { return a == b; }
    static std::size_t hash(std::int64_t v) { return std::hash<std::int64_t>()(v); }
    static QString text(std::int64_t v) { return QString::number(v); }
};

template <> struct ValueCodec<bool> {
    static bool read(const Json& v, const char* record, const char* key)
    {
        if (!v.is_boolean())
            throwKind(record, key, "a boolean", v);
        return v.get<bool>();
    }
    static Json write(bool v) { return v; }
    static bool equal(bool a, bool b) { return a == b; }
    static std::size_t hash(bool v) { return v ? 1231 : 1237; }
    static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
};

template <> struct ValueCodec<QString> {
    static QString read(const Json& v, const char* record, const char* key)
    {
        if (!v.is_string())
            throwKind(record, key, "a string", v);
        const auto& s = v.get_ref<const std::string&>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    static Json write(const QString& v) { return v.toStdString(); }
    static bool equal(const QString& a, const QString& b) { return a == b; }
    static std::size_t hash(const QString& v) { return qHash(v); }
    static QString text(const QString& v) { return v; }
};

template <> struct ValueCodec<DateTime> {
    static DateTime read(const Json& v, const char* record, const char* key)
    {
        if (!v.is_string())
            throwKind(record, key, "an ISO-8601 string", v);
        const auto& s = v.get_ref<const std::string&>();
        return DateTime::parse(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    static Json write(const DateTime& v) { return v.toIso8601String().toStdString(); }
    static bool equal(const DateTime& a, const DateTime& b) { return a == b; }
    static std::size_t hash(const DateTime& v) { return v.hash(); }
    static QString text(const DateTime& v) { return v.toString(); }
};

// Generic dispatch over records, lists, optionals and the plain kinds above.
template <class T> T readValue(const Json& v, const char* record, const char* key);
template <class T> Json writeValue(const T& v);
template <class T> bool equalValue(const T& a, const T& b);
template <class T> std::size_t hashValue(const T& v);
template <class T> QString textValue(const T& v);

template <class R> R readRecord(const Json& json);

template <class T> T readValue(const Json& v, const char* record, const char* key)
{
    if constexpr (IsRecord<T>::value) {
        if (!v.is_object())
            throwKind(record, key, "an object", v);
        return readRecord<T>(v);
    } else if constexpr (IsList<T>::value) {
        using E = typename T::value_type;
        if (!v.is_array())
            throwKind(record, key, "an array", v);
        T out;
        out.reserve(qsizetype(v.size()));
        for (const auto& element : v) {
            if (element.is_null())
                throwKind(record, key, IsRecord<E>::value ? "an object element" : "a number element", element);
            out.push_back(readValue<E>(element, record, key));
        }
        return out;
    } else {
        return ValueCodec<T>::read(v, record, key);
    }
}

template <class T> Json writeValue(const T& v)
{
    if constexpr (IsRecord<T>::value) {
        return v.toJson();
    } else if constexpr (IsOptional<T>::value) {
        return v ? writeValue(*v) : Json(nullptr);
    } else if constexpr (IsList<T>::value) {
        Json out = Json::array();
        for (const auto& e : v)
            out.push_back(writeValue(e));
        return out;
    } else {
        return ValueCodec<T>::write(v);
    }
}

template <class T> bool equalValue(const T& a, const T& b)
{
    if constexpr (IsRecord<T>::value) {
        return a == b;
    } else if constexpr (IsOptional<T>::value) {
        return a.has_value() == b.has_value() && (!a || equalValue(*a, *b));
    } else if constexpr (IsList<T>::value) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!equalValue(a[i], b[i]))
                return false;
        return true;
    } else {
        return ValueCodec<T>::equal(a, b);
    }
}

template <class T> std::size_t hashValue(const T& v)
{
    if constexpr (IsRecord<T>::value) {
        return v.hash();
    } else if constexpr (IsOptional<T>::value) {
        return v ? combine(1, hashValue(*v)) : 0;
    } else if constexpr (IsList<T>::value) {
        std::size_t h = std::size_t(v.size());
        for (const auto& e : v)
            h = combine(h, hashValue(e));
        return h;
    } else {
        return ValueCodec<T>::hash(v);
    }
}

template <class T> QString textValue(const T& v)
{
    if constexpr (IsRecord<T>::value) {
        return v.toString();
    } else if constexpr (IsOptional<T>::value) {
        return v ? textValue(*v) : QStringLiteral("null");
    } else if constexpr (IsList<T>::value) {
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            out += textValue(v[i]);
        }
        return out + QLatin1Char(']');
    } else {
        return ValueCodec<T>::text(v);
    }
}

// The member named key. Objects written by toJson (and the frame converter) hold their members in
// field order, so the member at the field's own position is tried before a search.
inline const Json* findMember(const Json::object_t& object, std::size_t position, const char* key)
{
    const std::string_view name(key);
    if (position < object.size()) {
        const auto& hinted = *(object.begin() + std::ptrdiff_t(position));
        if (hinted.first == name)
            return &hinted.second;
    }
    for (const auto& [k, v] : object)
        if (k == name)
            return &v;
    return nullptr;
}

// Reads one field from the record's JSON object.
template <class R, class M>
void readField(const Json::object_t& json, std::size_t position, const Field<R, M>& f, R& out)
{
    const Json* it = findMember(json, position, f.name);
    const bool absent = !it || it->is_null();
    if constexpr (IsOptional<M>::value) {
        out.*(f.member) = absent ? M() : M(readValue<typename M::value_type>(*it, R::typeName, f.name));
    } else {
        if (absent) {
            if constexpr (std::is_same_v<M, double>) {
                if (f.absent == Absent::Zero) {
                    out.*(f.member) = 0.0;
                    return;
                }
            }
            if constexpr (requires { ValueCodec<M>::readAbsent(); }) {
                out.*(f.member) = ValueCodec<M>::readAbsent();
                return;
            }
            throw TypeError(QStringLiteral("%1.%2: required key is %3")
                                .arg(QLatin1String(R::typeName), QLatin1String(f.name),
                                     !it ? QStringLiteral("missing") : QStringLiteral("null")));
        }
        out.*(f.member) = readValue<M>(*it, R::typeName, f.name);
    }
}

template <class R> R readRecord(const Json& json)
{
    if (!json.is_object())
        throwKind(R::typeName, "", "an object", json);
    const auto& object = json.get_ref<const Json::object_t&>();
    R out;
    std::size_t position = 0;
    std::apply([&](const auto&... f) { (readField(object, position++, f, out), ...); }, R::fields());
    return out;
}

template <class R> Json writeRecord(const R& r)
{
    Json out = Json::object();
    std::apply([&](const auto&... f) { ((out[f.name] = writeValue(r.*(f.member))), ...); }, R::fields());
    return out;
}

template <class R> bool equalRecord(const R& a, const R& b)
{
    return std::apply([&](const auto&... f) { return (equalValue(a.*(f.member), b.*(f.member)) && ...); }, R::fields());
}

template <class R> std::size_t hashRecord(const R& r)
{
    std::size_t h = std::hash<std::string_view>()(R::typeName);
    std::apply([&](const auto&... f) { ((h = combine(h, hashValue(r.*(f.member)))), ...); }, R::fields());
    return h;
}

template <class R> QString textRecord(const R& r)
{
    QString out = QLatin1String(R::typeName) + QLatin1Char('(');
    bool first = true;
    std::apply(
        [&](const auto&... f) {
            ((out += (first ? QString() : QStringLiteral(", ")) + QLatin1String(f.name) + QStringLiteral(": ") +
                     textValue(r.*(f.member)),
              first = false),
             ...);
        },
        R::fields());
    return out + QLatin1Char(')');
}

} // namespace korvane::record

// Defines the operations declared by KORVANE_RECORD_OPERATIONS from the record's field list.
#define KORVANE_DEFINE_RECORD_OPERATIONS(Type)                                                                         \
    Type Type::fromJson(const ::korvane::Json& json)                                                                   \
    {                                                                                                                  \
        return ::korvane::record::readRecord<Type>(json);                                                              \
    }                                                                                                                  \
    ::korvane::Json Type::toJson() const                                                                               \
    {                                                                                                                  \
        return ::korvane::record::writeRecord(*this);                                                                  \
    }                                                                                                                  \
    QString Type::toString() const                                                                                     \
    {                                                                                                                  \
        return ::korvane::record::textRecord(*this);                                                                   \
    }                                                                                                                  \
    std::size_t Type::hash() const                                                                                     \
    {                                                                                                                  \
        return ::korvane::record::hashRecord(*this);                                                                   \
    }                                                                                                                  \
    bool Type::operator==(const Type& other) const                                                                     \
    {                                                                                                                  \
        return ::korvane::record::equalRecord(*this, other);                                                           \
    }
