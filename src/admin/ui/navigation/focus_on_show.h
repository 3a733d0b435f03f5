#pragma once

class QWidget;

namespace korvane {

// Each time screen is shown without the keyboard focus inside it, target gets the focus (a
// window or page opens on its first field). Lives as long as screen.
void focusOnShow(QWidget* screen, QWidget* target);

} // namespace korvane
