#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace korvane {

// Wire JSON keeps member order and tells 10 from 10.0.
using Json = nlohmann::ordered_json;

inline QString toQString(const std::string& s)
{
    return QString::fromStdString(s);
}
inline std::string toStd(const QString& s)
{
    return s.toStdString();
}

} // namespace korvane
