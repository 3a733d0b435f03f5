#pragma once

#include <QCoroTask>

namespace korvane {

// Completes once what the console has waiting for the screen is painted: repaints asked for so
// far are done, and a window shown but not yet on screen has had its first frame (or a short
// while passed without one, as for a window shown minimised). The data pages' reads run on the
// event loop and start after it, so that a window or page opens at once over a long file.
QCoro::Task<> afterPendingFrames();

} // namespace korvane
