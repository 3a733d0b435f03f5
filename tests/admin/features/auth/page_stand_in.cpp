// The pages of the main window are not under test here: a labelled stand-in for each.

#include "admin/page_registry.h"

#include <QLabel>

namespace korvane {

QWidget* createPage(int index, state::ProviderContainer&, QWidget* parent)
{
    auto* page = new QLabel(QStringLiteral("page %1").arg(index), parent);
    page->setAlignment(Qt::AlignCenter);
    return page;
}

} // namespace korvane
