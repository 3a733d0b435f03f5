#pragma once

#include <QApplication>
#include <QWidget>

namespace korvane::test {

// Hides the shown tool tip at once: QToolTip::hideText() lets it linger 300 ms before it goes,
// and a test that waits for that only waits.
inline void hideToolTipNow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
}

} // namespace korvane::test
