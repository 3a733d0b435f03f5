#include "core/foundation/json.h"

namespace korvane {

QString jsonKindName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::object:
        return QStringLiteral("object");
    case Json::value_t::array:
        return QStringLiteral("array");
    case Json::value_t::string:
        return QStringLiteral("string");
    case Json::value_t::boolean:
        return QStringLiteral("boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return QStringLiteral("number");
    default:
        return QStringLiteral("binary");
    }
}

bool jsonDepthWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

Json parseJson(std::string_view text, int maxDepth)
{
    if (!jsonDepthWithin(text, maxDepth))
        throw Json::parse_error::create(101, 0, "nesting deeper than " + std::to_string(maxDepth) + " levels", nullptr);
    return Json::parse(text.begin(), text.end());
}

Json parseJsonOrDiscarded(std::string_view text, int maxDepth)
{
    if (!jsonDepthWithin(text, maxDepth))
        return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace korvane
