#pragma once

#include <functional>

class QWidget;

namespace korvane {

// Runs action once from the event loop, after window has been painted for the first time (once
// the frame of that paint is out). Of several hooks on one window, the one added last runs first.
void runAfterFirstPaint(QWidget* window, std::function<void()> action);

} // namespace korvane
