#include "admin/ui/navigation/page_stack.h"

namespace korvane {

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {}

void PageStack::pushPage(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
}

void PageStack::popPage()
{
    if (count() <= 1)
        return;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    // Later: the click that closes a page is still being handled by one of its children.
    top->hide();
    top->deleteLater();
    setCurrentIndex(count() - 1);
}

PageStack* PageStack::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    }
    return nullptr;
}

} // namespace korvane
