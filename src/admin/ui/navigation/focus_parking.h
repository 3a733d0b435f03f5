#pragma once

#include <QList>

class QWidget;

namespace korvane {

// Enables or disables controls without the keyboard focus running off to the next Tab stop when
// a focused one is disabled (Qt would hand it on, to a navigation row or another group's
// button): the focus waits on holder, a widget of the page around the controls, and goes back
// to the control when it is enabled again while the focus is still waiting there.
void setEnabledKeepingFocus(const QList<QWidget*>& controls, bool enabled, QWidget* holder);

} // namespace korvane
