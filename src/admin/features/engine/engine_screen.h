#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "core/engine/native_engine.h"

#include <QCoroTask>
#include <QList>
#include <memory>

namespace korvane {

class InfoRow;
class Win98Button;

namespace engine_screen {
class CryptoTestPanel;
class FfiFunctionRow;
class StatusIndicator;
} // namespace engine_screen

// The engine page: whether the native engine runs, its version and storage use, initialise,
// clean-up and dispose, a key-generation test and the library's exports. It shows whatever
// engine engineProvider yields and follows it on every notification.
class EngineScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit EngineScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // A byte count as the page shows it: "512 B", "1.5 KB", "2048.0 MB" (no GB step).
    static QString _formatBytes(qint64 bytes);

protected:
    void build() override;

private:
    QWidget* _buildInfoSection();
    QWidget* _buildOperations();
    QWidget* _buildFfiFunctions();

    QCoro::Task<> _initializeEngine();
    void _cleanupTemp();
    void _disposeEngine();

    std::shared_ptr<NativeEngine> m_engine;
    engine_screen::StatusIndicator* m_status = nullptr;
    InfoRow* m_version = nullptr;
    InfoRow* m_state = nullptr;
    InfoRow* m_storage = nullptr;
    Win98Button* m_initialize = nullptr;
    Win98Button* m_cleanup = nullptr;
    Win98Button* m_dispose = nullptr;
    engine_screen::CryptoTestPanel* m_crypto = nullptr;
    QList<engine_screen::FfiFunctionRow*> m_functions;
};

} // namespace korvane
