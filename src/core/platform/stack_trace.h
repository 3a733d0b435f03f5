#pragma once

#include <QString>

namespace korvane {

// The frames of the current call stack, one per line ("#0 …"), for failure reports; empty where
// the platform cannot tell them.
QString stackTrace();

} // namespace korvane
