#pragma once

#include "core/foundation/errors.h"

#include <QString>
#include <optional>

namespace korvane {

// The engine's error: "EngineException: " + message, then " (" + code + ")" when a code is set.
class EngineException : public Error {
public:
    explicit EngineException(QString message, std::optional<QString> code = std::nullopt);

    const std::optional<QString>& code() const { return m_code; }
    QString toString() const override;

private:
    std::optional<QString> m_code;
};

// An operation that needs an initialised engine ran before initialisation.
class EngineNotInitializedException : public EngineException {
public:
    EngineNotInitializedException();
};

// A native call reported failure; the message names the operation.
class EngineOperationFailedException : public EngineException {
public:
    explicit EngineOperationFailedException(QString message);
};

} // namespace korvane
