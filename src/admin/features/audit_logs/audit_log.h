#pragma once

#include "core/foundation/date_time.h"

#include <QColor>
#include <QList>
#include <QString>

namespace korvane {

// One entry of the platform's security audit log.
struct AuditLog {
    DateTime timestamp; // local time
    QString action;
    QString actor;
    QString target;
    QString details;
    QString severity; // "info", "warning" or "critical"

    QString toString() const;
    bool operator==(const AuditLog&) const = default;
};

// The sample log, each entry a fixed age before now.
QList<AuditLog> sampleAuditLogs(const DateTime& now);

// True when entry passes the severity choice ("all" passes everything) and the search text
// (empty passes everything; otherwise a case-insensitive substring of action, actor, target
// or details; the text is used as typed, blanks included).
bool auditLogMatches(const AuditLog& entry, const QString& severity, const QString& search);
QList<AuditLog> filterAuditLogs(const QList<AuditLog>& logs, const QString& severity, const QString& search);

struct AuditLogCounts {
    int total = 0;
    int info = 0;
    int warnings = 0;
    int critical = 0;
    bool operator==(const AuditLogCounts&) const = default;
};
AuditLogCounts countAuditLogs(const QList<AuditLog>& logs);

// How a severity is drawn; grey help_outline for an unknown one.
struct SeverityLook {
    QColor color;
    QString icon;
};
SeverityLook severityLook(const QString& severity);

// "YYYY-MM-DD HH:MM" of the timestamp in local time.
QString auditLogTimeText(const DateTime& timestamp);

} // namespace korvane
