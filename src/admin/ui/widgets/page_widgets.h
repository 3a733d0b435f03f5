#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace korvane {

// Small building blocks the administration pages share.

// A label in the theme's font at px logical pixels, weight 400 or 700, in colour.
QLabel* makeLabel(const QString& text, int px = 12, int weight = 400, const QColor& colour = QColor(0xFF000000));
// A Material icon glyph as a fixed-size label.
QLabel* makeIconLabel(const QString& name, int px, const QColor& colour);
// A horizontal line, thickness pixels high, in colour.
QWidget* makeDivider(const QColor& colour = QColor(0xFF808080), int thickness = 1);
// Gives widget a silver page background.
void setSilverBackground(QWidget* widget);
// A frameless, vertically scrolling area whose content column is returned in body.
QScrollArea* makeScrollBody(QVBoxLayout*& body, int margin = 16, int spacing = 16);

} // namespace korvane
