#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/features/audit_logs/audit_log.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;

namespace korvane {

class DataTable;

// The security audit log: a searchable table filtered by severity, with counters over the
// whole log. The search text and the severity live only as long as the page.
class AuditLogsScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit AuditLogsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QComboBox* severityFilter() const { return m_severity; }
    DataTable* table() const { return m_table; }
    QString selectedSeverity() const { return m_selectedSeverity; }
    QString searchText() const { return m_searchText; }

protected:
    void build() override;

private:
    QWidget* _buildStatBadge(const QString& label, const QString& count, const QColor& color);
    QList<QWidget*> _buildLogRow(const AuditLog& log);

    QString m_selectedSeverity = QStringLiteral("all");
    QString m_searchText;
    QLineEdit* m_search;
    QComboBox* m_severity;
    QHBoxLayout* m_counters;
    DataTable* m_table;
};

} // namespace korvane
