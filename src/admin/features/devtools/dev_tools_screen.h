#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/ui/providers/admin_data_providers.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace korvane {

class AppDatabase;
class ConfirmDialog;
class Win98Button;

// One row of the generated exercise set.
struct TestExercise {
    const char* id;
    const char* name;
    const char* category;
    const char* muscleGroup;
    const char* equipment;
};

// The developer tools: test-data generators, a danger zone whose actions only confirm and
// report, and the developer log of devLogsProvider.
class DevToolsScreen : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int shownLogEntries = 20;
    static constexpr const char* testEmailDomain = "korvane.test";
    // The danger zone only confirms and reports; its messages say so.
    static inline const QString nothingDeletedNote = QStringLiteral(" – demo only, nothing was deleted");

    explicit DevToolsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~DevToolsScreen() override;

    static const std::vector<TestExercise>& _getExerciseData();
    static const QStringList& testFirstNames();

    // Each runs one generator in the common frame; the run completes its writes, invalidations
    // and log entry also when the page goes meanwhile.
    QCoro::Task<> _generateUser();
    QCoro::Task<> _generateExercises();
    QCoro::Task<> _generateWeightData();

    ConfirmDialog* _showClearDialog(const QString& word);
    ConfirmDialog* _showResetDialog();

    bool isGenerating() const { return m_generating; }
    std::optional<QString> statusMessage() const { return m_status; }
    QList<Win98Button*> generatorButtons() const { return m_generators; }
    // The rows of the log panel (empty while "No logs yet" shows).
    QList<QWidget*> logRows() const { return m_logRows; }
    QLabel* emptyLogText() const { return m_noLogs; }

protected:
    void build() override;

private:
    // What a generator body did: the message for the status and, after a write, for the log.
    struct Outcome {
        QString message;
        bool wrote = true;
        std::vector<const state::ProviderBase*> invalidated;
    };
    using Body = std::function<QCoro::Task<Outcome>(AppDatabase&)>;
    QCoro::Task<> runGenerator(Body body, QString failureText);
    static QCoro::Task<Outcome> userBody(AppDatabase& db);
    static QCoro::Task<Outcome> exercisesBody(AppDatabase& db);
    static QCoro::Task<Outcome> weightBody(AppDatabase& db);

    QWidget* _buildDataGeneration();
    QWidget* _buildDangerZone();
    QWidget* _buildLogs();
    void setGenerating(bool generating);
    void setStatus(std::optional<QString> status);
    void showLogs(const QList<DevLog>& logs);

    bool m_generating = false;
    std::optional<QString> m_status;
    QList<Win98Button*> m_generators;
    QWidget* m_statusBox = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_logList = nullptr;
    QVBoxLayout* m_logColumn = nullptr;
    QWidget* m_logScroll = nullptr;
    QLabel* m_noLogs = nullptr;
    QList<QWidget*> m_logRows;
};

} // namespace korvane
