#pragma once

// Helpers shared by the parts of BrainApiService (stream, frame conversion, HTTP requests).

#include "core/foundation/json.h"

#include <QByteArray>
#include <QString>

namespace korvane::brain_api {

// The body text decoded as JSON; throws FormatException when it is not JSON and TypeError when
// it is not an object.
Json parseObject(const QByteArray& text);

} // namespace korvane::brain_api
