#pragma once

class QAbstractButton;
class QKeyEvent;

namespace korvane {

// Enter (or Return) on the focused button clicks it, as Space does; on the classic desktop both
// keys press the button that has the focus. Lives as long as button.
void pressOnEnter(QAbstractButton* button);

// Space, Return or Enter with no modifier but the keypad's: the keys that press a focused control.
bool isPressKey(const QKeyEvent* event);

} // namespace korvane
