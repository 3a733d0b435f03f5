#pragma once

// Equality, hash, text form and JSON form of every row class and companion, written once over
// the column declarations.

#include "core/database/table.h"
#include "core/foundation/json.h"
#include "core/foundation/number_format.h"

#include <QHash>
#include <functional>

namespace korvane {

namespace detail {

inline std::size_t hashCombine(std::size_t seed, std::size_t h)
{
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Reals compare numerically; date-times when they denote the same instant.
template <class T> bool fieldEquals(const T& a, const T& b)
{
    if constexpr (FieldType<T>::nullable) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || fieldEquals(*a, *b);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return a.isAtSameMomentAs(b);
    } else {
        return a == b;
    }
}

template <class T> std::size_t fieldHash(const T& v)
{
    if constexpr (FieldType<T>::nullable)
        return v ? fieldHash(*v) : std::size_t(0x51ed27);
    else if constexpr (std::is_same_v<T, DateTime>)
        return std::hash<std::int64_t>()(v.microsecondsSinceEpoch());
    else if constexpr (std::is_same_v<T, QString>)
        return qHash(v);
    else
        return std::hash<T>()(v);
}

template <class T> QString fieldText(const T& v)
{
    if constexpr (FieldType<T>::nullable)
        return v ? fieldText(*v) : QStringLiteral("null");
    else if constexpr (std::is_same_v<T, QString>)
        return v;
    else if constexpr (std::is_same_v<T, bool>)
        return v ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, double>)
        return formatDouble(v);
    else if constexpr (std::is_same_v<T, DateTime>)
        return v.toString();
    else
        return QString::number(v);
}

template <class T> Json fieldJson(const T& v)
{
    if constexpr (FieldType<T>::nullable)
        return v ? fieldJson(*v) : Json(nullptr);
    else if constexpr (std::is_same_v<T, QString>)
        return Json(v.toStdString());
    else if constexpr (std::is_same_v<T, DateTime>)
        return Json(SqlCodec<DateTime>::unixMillis(v));
    else
        return Json(v);
}

} // namespace detail

// ------------------------------------------------------------------ rows

template <DatabaseRow Row> bool operator==(const Row& a, const Row& b)
{
    bool equal = true;
    detail::forEachColumn<Row>(
        [&](const auto& c) { equal = equal && detail::fieldEquals(a.*(c.member), b.*(c.member)); });
    return equal;
}

template <DatabaseRow Row> std::size_t hashRow(const Row& row)
{
    std::size_t h = 0;
    detail::forEachColumn<Row>([&](const auto& c) { h = detail::hashCombine(h, detail::fieldHash(row.*(c.member))); });
    return h;
}

// "WeightEntry(id: w1, userId: u1, weightKg: 80.5, …, notes: null, …)"
template <DatabaseRow Row> QString textForm(const Row& row)
{
    const auto& infos = detail::columnInfos<Row>();
    QString out = QString::fromUtf8(TableSchema<Row>::rowClass.data(), qsizetype(TableSchema<Row>::rowClass.size()));
    out += QLatin1Char('(');
    detail::forEachColumnIndexed<Row>([&](auto i, const auto& c) {
        if (i > 0)
            out += QStringLiteral(", ");
        out += infos[i].fieldName + QStringLiteral(": ") + detail::fieldText(row.*(c.member));
    });
    out += QLatin1Char(')');
    return out;
}

// One member per field, keyed by the field name; date-times as milliseconds since the epoch.
template <DatabaseRow Row> Json toJson(const Row& row)
{
    const auto& infos = detail::columnInfos<Row>();
    Json j = Json::object();
    detail::forEachColumnIndexed<Row>(
        [&](auto i, const auto& c) { j[infos[i].fieldName.toStdString()] = detail::fieldJson(row.*(c.member)); });
    return j;
}

// ------------------------------------------------------------------ companions

namespace detail {

template <class C, class F> void forEachCompanionField(F&& f)
{
    using Row = typename CompanionSchema<C>::Row;
    constexpr std::size_t n = std::tuple_size_v<std::remove_cv_t<decltype(CompanionSchema<C>::fields)>>;
    static_assert(n == columnCount<Row>(), "a companion has one field per column");
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (
            [&] {
                constexpr auto field = std::get<I>(CompanionSchema<C>::fields);
                using Column = std::remove_cvref_t<decltype(std::get<I>(TableSchema<Row>::columns))>;
                static_assert(std::is_same_v<decltype(field), ColumnValue<typename Column::Field> C::*const>,
                              "companion fields follow the columns in order and type");
                f(std::integral_constant<std::size_t, I>{}, field);
            }(),
            ...);
    }
    (std::make_index_sequence<n>{});
}

} // namespace detail

template <DatabaseCompanion C> QString companionName()
{
    constexpr std::string_view n = CompanionSchema<C>::className;
    return QString::fromUtf8(n.data(), qsizetype(n.size()));
}

// The present fields only, keyed by SQL column name, converted for writing.
template <DatabaseCompanion C> ColumnMap toColumns(const C& companion)
{
    const auto& infos = detail::columnInfos<typename CompanionSchema<C>::Row>();
    ColumnMap map;
    detail::forEachCompanionField<C>([&](auto i, auto field) {
        const auto& v = companion.*field;
        if (v.present())
            map.add(infos[i].sqlName, writeField(v.value()));
    });
    return map;
}

template <DatabaseCompanion C> bool operator==(const C& a, const C& b)
{
    return toColumns(a) == toColumns(b);
}

template <DatabaseCompanion C> std::size_t hashCompanion(const C& c)
{
    return toColumns(c).hash();
}

// "WeightEntriesCompanion(id: Value(w1), …, notes: Value.absent(), …)"
template <DatabaseCompanion C> QString textForm(const C& companion)
{
    const auto& infos = detail::columnInfos<typename CompanionSchema<C>::Row>();
    QString out = companionName<C>() + QLatin1Char('(');
    detail::forEachCompanionField<C>([&](auto i, auto field) {
        if (i > 0)
            out += QStringLiteral(", ");
        const auto& v = companion.*field;
        out += infos[i].fieldName + QStringLiteral(": ");
        out += v.present() ? QStringLiteral("Value(") + detail::fieldText(v.value()) + QLatin1Char(')')
                           : QStringLiteral("Value.absent()");
    });
    out += QLatin1Char(')');
    return out;
}

} // namespace korvane

template <korvane::DatabaseRow Row> struct std::hash<Row> {
    std::size_t operator()(const Row& r) const { return korvane::hashRow(r); }
};
template <korvane::DatabaseCompanion C> struct std::hash<C> {
    std::size_t operator()(const C& c) const { return korvane::hashCompanion(c); }
};
