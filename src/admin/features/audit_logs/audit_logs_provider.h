#pragma once

#include "admin/features/audit_logs/audit_log.h"
#include "core/state/providers.h"

namespace korvane {

// The sample log, dated from the moment of its first read and then kept for the whole run.
inline const state::Provider<QList<AuditLog>> auditLogsProvider{
    "auditLogsProvider", [](state::Ref&) { return sampleAuditLogs(DateTime::now()); }};

} // namespace korvane
