#pragma once

#include "core/foundation/json.h"

#include <QString>
#include <cstddef>
#include <tuple>

namespace korvane::record {

// How a field is read when its key is missing or null. Optional members (std::optional) are
// always none then; Zero is for reals that fall back to 0.0.
enum class Absent { Required, Zero };

// One field of a record: its JSON key (also its name in the text form) and its member.
template <class Record, class Member> struct Field {
    const char* name;
    Member Record::*member;
    Absent absent = Absent::Required;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(const char* name, Member Record::*member, Absent absent = Absent::Required)
{
    return {name, member, absent};
}

} // namespace korvane::record

// The value operations every Brain PC record offers; defined generically from its field list.
#define KORVANE_RECORD_OPERATIONS(Type)                                                                                \
    static Type fromJson(const ::korvane::Json& json);                                                                 \
    ::korvane::Json toJson() const;                                                                                    \
    QString toString() const;                                                                                          \
    std::size_t hash() const;                                                                                          \
    bool operator==(const Type& other) const;

#define KORVANE_RECORD_STD_HASH(Type)                                                                                  \
    template <> struct std::hash<Type> {                                                                               \
        std::size_t operator()(const Type& value) const { return value.hash(); }                                       \
    };
