#include "admin/features/audit_logs/audit_log.h"
#include "admin/ui/theme/win98_admin_theme.h"

namespace korvane {

namespace {
// The one administrator of the sample data.
const QString kAdmin = QStringLiteral("admin@korvane.app");

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
} // namespace

QString AuditLog::toString() const
{
    return QStringLiteral("AuditLog(timestamp: %1, action: %2, actor: %3, target: %4, details: %5, severity: %6)")
        .arg(timestamp.toString(), action, actor, target, details, severity);
}

QList<AuditLog> sampleAuditLogs(const DateTime& now)
{
    const DateTime local = now.toLocal();
    auto ago = [&](std::int64_t seconds) { return local.addSeconds(-seconds); };
    return {
        {ago(5 * kMinute), "user_login", kAdmin, "Admin Panel", "Successful login from 192.168.1.100", "info"},
        {ago(12 * kMinute), "feature_flag_change", kAdmin, "ai_coach", "Changed from OFF to ON", "warning"},
        {ago(25 * kMinute), "user_delete", kAdmin, "user_12345", "User account permanently deleted", "critical"},
        {ago(1 * kHour), "subscription_change", "system", "user_8921", "Upgraded from Basic to Pro", "info"},
        {ago(2 * kHour), "database_backup", "system", "korvane_db", "Automatic backup completed (2.3 GB)", "info"},
        {ago(3 * kHour), "failed_login", "unknown", "Admin Panel", "Failed login attempt from 203.0.113.42",
         "critical"},
        {ago(4 * kHour), "api_key_regenerated", kAdmin, "supabase_key", "API key regenerated for security", "warning"},
        {ago(5 * kHour), "broadcast_sent", kAdmin, "all_users", "Push notification sent to 8,432 users", "info"},
        {ago(6 * kHour), "config_change", kAdmin, "subscription_prices", "Pro price changed from $9.99 to $12.99",
         "warning"},
        {ago(8 * kHour), "kill_switch", kAdmin, "social_features", "Emergency disable of social features", "critical"},
    };
}

bool auditLogMatches(const AuditLog& entry, const QString& severity, const QString& search)
{
    if (severity != QLatin1String("all") && entry.severity != severity)
        return false;
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    return entry.action.toLower().contains(needle) || entry.actor.toLower().contains(needle) ||
           entry.target.toLower().contains(needle) || entry.details.toLower().contains(needle);
}

QList<AuditLog> filterAuditLogs(const QList<AuditLog>& logs, const QString& severity, const QString& search)
{
    QList<AuditLog> out;
    for (const AuditLog& e : logs) {
        if (auditLogMatches(e, severity, search))
            out << e;
    }
    return out;
}

AuditLogCounts countAuditLogs(const QList<AuditLog>& logs)
{
    AuditLogCounts c;
    c.total = static_cast<int>(logs.size());
    for (const AuditLog& e : logs) {
        if (e.severity == QLatin1String("info"))
            ++c.info;
        else if (e.severity == QLatin1String("warning"))
            ++c.warnings;
        else if (e.severity == QLatin1String("critical"))
            ++c.critical;
    }
    return c;
}

SeverityLook severityLook(const QString& severity)
{
    if (severity == QLatin1String("info"))
        return {QColor(Win98AdminTheme::info), QStringLiteral("info_outline")};
    if (severity == QLatin1String("warning"))
        return {QColor(Win98AdminTheme::warning), QStringLiteral("warning_amber")};
    if (severity == QLatin1String("critical"))
        return {QColor(Win98AdminTheme::errorRed), QStringLiteral("error_outline")};
    return {QColor(Win98AdminTheme::grey), QStringLiteral("help_outline")};
}

QString auditLogTimeText(const DateTime& timestamp)
{
    return timestamp.toLocal().toString().left(16);
}

} // namespace korvane
