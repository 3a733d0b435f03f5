#include "core/engine/engine_exception.h"

namespace korvane {

EngineException::EngineException(QString message, std::optional<QString> code)
    : Error(std::move(message)), m_code(std::move(code))
{
}

QString EngineException::toString() const
{
    QString text = QStringLiteral("EngineException: ") + message();
    if (m_code)
        text += QStringLiteral(" (") + *m_code + QLatin1Char(')');
    return text;
}

EngineNotInitializedException::EngineNotInitializedException()
    : EngineException(QStringLiteral("Engine not initialized. Call NativeEngine.initialize() first."))
{
}

EngineOperationFailedException::EngineOperationFailedException(QString message) : EngineException(std::move(message)) {}

} // namespace korvane
