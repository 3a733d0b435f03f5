#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace korvane {

// Text that comes from outside the program (database rows, the manifest, the Brain PC, service
// errors, typed input) is shown as plain text: Qt's rich-text guess would otherwise render
// "<b>x</b>" in bold or load an <img> source.

// A label that shows its text as plain text (any later setText too).
QLabel* plainLabel(const QString& text = QString(), QWidget* parent = nullptr);
// Switches an existing label to plain text and sets its text.
void setPlainText(QLabel* label, const QString& text);
// A tool tip showing `text` literally (tool tips have no format switch of their own).
QString plainToolTip(const QString& text);

} // namespace korvane
