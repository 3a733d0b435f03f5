#include "core/platform/documents_folder.h"

#include <QStandardPaths>

namespace korvane {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace korvane
