#include "admin/ui/navigation/focus_parking.h"

#include <QVariant>
#include <QWidget>

namespace korvane {

namespace {
// The control whose focus waits on a holder, kept on the holder.
constexpr char parkedFor[] = "korvaneParkedFocusFor";
} // namespace

void setEnabledKeepingFocus(const QList<QWidget*>& controls, bool enabled, QWidget* holder)
{
    if (!enabled) {
        for (QWidget* control : controls)
            if (control->hasFocus() && control->isEnabled()) {
                // Parked before it is disabled: Qt moves the focus on inside setEnabled().
                holder->setFocus(Qt::OtherFocusReason);
                holder->setProperty(parkedFor, QVariant::fromValue(static_cast<QObject*>(control)));
            }
        for (QWidget* control : controls)
            control->setEnabled(false);
        return;
    }
    for (QWidget* control : controls)
        control->setEnabled(true);
    // Only a control of this call is ever read back, so the stored pointer is known to be alive.
    auto* parked = qvariant_cast<QObject*>(holder->property(parkedFor));
    if (!parked)
        return;
    for (QWidget* control : controls)
        if (control == parked) {
            holder->setProperty(parkedFor, QVariant());
            if (holder->hasFocus() && control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
        }
}

} // namespace korvane
