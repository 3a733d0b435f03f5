#include "core/foundation/errors.h"

namespace korvane {

QString errorText(const std::exception& error)
{
    if (auto* own = dynamic_cast<const Error*>(&error))
        return own->toString();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace korvane
