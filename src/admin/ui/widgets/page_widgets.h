#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QColor>
#include <QRgb>
#include <QString>

class QFont;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace korvane {

// Small building blocks the administration pages share.

// A label in the theme's font at px logical pixels, weight 400 or 700, in colour.
QLabel* makeLabel(const QString& text, int px = 12, int weight = 400,
                  const QColor& colour = QColor(Win98AdminTheme::black));
// The monospaced font of log lines, codes and figures ("Courier New", else any monospace).
QFont monoFont(int px);
// A Material icon glyph as a fixed-size label.
QLabel* makeIconLabel(const QString& name, int px, const QColor& colour);
// A horizontal line, thickness pixels high, in colour.
QWidget* makeDivider(const QColor& colour = QColor(Win98AdminTheme::grey), int thickness = 1);
// Gives widget a silver page background.
void setSilverBackground(QWidget* widget);
// Takes every item out of layout and deletes it with the widget it holds.
void clearLayout(QLayout* layout);
// A frameless, vertically scrolling area whose content column is returned in body.
QScrollArea* makeScrollBody(QVBoxLayout*& body, int margin = 16, int spacing = 16);
// A column layout on widget with no margins.
QVBoxLayout* makeColumn(QWidget* widget, int spacing = 0);

} // namespace korvane
