#pragma once

#include <QString>

namespace korvane {

// The user's Documents folder (QStandardPaths::DocumentsLocation; tests point HOME or
// XDG_DOCUMENTS_DIR at a temporary folder).
QString documentsFolder();

} // namespace korvane
