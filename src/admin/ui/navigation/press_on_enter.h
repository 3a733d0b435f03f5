#pragma once

class QAbstractButton;

namespace korvane {

// Enter (or Return) on the focused button clicks it, as Space does; on the classic desktop both
// keys press the button that has the focus. Lives as long as button.
void pressOnEnter(QAbstractButton* button);

} // namespace korvane
