#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <QColor>

namespace korvane {

// The queue of long-running compute jobs: the running one with its progress, figures and
// controls, and the jobs waiting after it. A fixed sample drawn in plain classic boxes; the
// controls do nothing.
class BrainTasksScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit BrainTasksScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static constexpr double progress = 45.0 / 120.0;

protected:
    void build() override {}

private:
    QWidget* _buildHeader();
    QWidget* _buildCurrentTaskPanel();
    QWidget* _buildMockCurrentTask();
    QWidget* _buildStatRow(const QString& label, const QString& value);
    QWidget* _buildTaskControls();
    QWidget* _buildControlButton(const QString& label, const QColor& fill);
    QWidget* _buildQueuePanel();
    QWidget* _buildQueueItem(const QString& position, const QString& name, const QString& type, const QString& eta);
};

} // namespace korvane
