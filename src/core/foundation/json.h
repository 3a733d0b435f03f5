#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string_view>

namespace korvane {

// Wire JSON keeps member order and tells 10 from 10.0.
using Json = nlohmann::ordered_json;

// The kind of a JSON value for error messages: "object", "array", "string", "number", "boolean",
// "null" or "binary".
QString jsonKindName(const Json& value);

// Deeper nesting than any real answer has; the JSON library recurses per level when it builds
// and destroys values, so unbounded depth from a peer would overflow the stack.
inline constexpr int kMaxJsonDepth = 256;

// Whether no array or object in `text` nests deeper than `maxDepth` (brackets inside strings do
// not count). Malformed text may pass: the parser reports that.
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses JSON from outside the program. Malformed or too deeply nested text throws
// Json::parse_error, as the library does for malformed text.
Json parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);
inline Json parseJson(const QByteArray& text, int maxDepth = kMaxJsonDepth)
{
    return parseJson(std::string_view(text.constData(), size_t(text.size())), maxDepth);
}

// The same without exceptions: a discarded value (is_discarded()) for malformed or too deep text.
Json parseJsonOrDiscarded(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace korvane
