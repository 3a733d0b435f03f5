#pragma once

#include "admin/brain_pc/service_status.h"
#include "admin/features/brain_pc/widgets/brain_list_tab.h"
#include "core/state/async_value.h"

#include "admin/ui/theme/framed_dialog.h"

#include <QDialog>
#include <QList>
#include <QString>

namespace korvane {

class ConfirmDialog;
class Win98Button;

// The log lines of one container in an 800-by-600 dialog under a navy title bar. Each opening
// fetches them again.
class DockerLogsDialog : public FramedDialog {
    Q_OBJECT
public:
    // The most characters of one log line shown.
    static constexpr qsizetype kMaxLogLineChars = 10000;

    DockerLogsDialog(ProviderContainer& container, const DockerContainer& docker, QWidget* parent);

    QString titleText() const;
    enum class Body { loading, error, lines };
    Body body() const;
    QString errorText() const;
    QStringList lines() const;
    QWidget* closeButton() const { return m_close; }

private:
    class LogsBody;
    LogsBody* m_body = nullptr;
    QWidget* m_close = nullptr;
    QString m_title;
};

// "Docker Control": the Brain PC's containers, each with Start or Stop (after a confirmation)
// and its logs. A confirmed action reloads the list one second later, unless the page is gone; a
// failed one shows its failure in a red bar.
class DockerTab : public BrainListTab {
    Q_OBJECT
public:
    static constexpr int kSnackBarMs = 3000;

    explicit DockerTab(ProviderContainer& container, QWidget* parent = nullptr);

    static bool isRunning(const DockerContainer& container);
    // The first 12 characters of the id (all of a shorter one).
    static QString shortId(const QString& id);

    QList<DockerContainer> containersShown() const { return m_containers; }
    // The card of a container: its action button ("Start"/"Stop"), "Logs", and the detail lines.
    Win98Button* actionButton(const QString& id) const;
    Win98Button* logsButton(const QString& id) const;
    QStringList detailLines(const QString& id) const;
    QColor dotColour(const QString& id) const;

    QWidget* _buildContainerCard(const DockerContainer& container);
    QWidget* _buildDetailRow(const QString& label, const QString& value);
    ConfirmDialog* _handleContainerAction(const DockerContainer& container);
    DockerLogsDialog* _showLogsDialog(const DockerContainer& container);

protected:
    void build() override;

private:
    void _buildContainersList(const QList<DockerContainer>& containers);

    state::AsyncValue<QList<DockerContainer>> m_shown;
    QList<DockerContainer> m_containers;
    QList<QWidget*> m_cards;
};

} // namespace korvane
