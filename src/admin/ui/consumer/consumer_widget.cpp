#include "admin/ui/consumer/consumer_widget.h"

namespace korvane {

ConsumerWidget::ConsumerWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_scope(container, this, [this] {
          ++m_buildCount;
          build();
      })
{
}

ConsumerWidget::~ConsumerWidget() = default;

} // namespace korvane
