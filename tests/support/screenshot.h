#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace korvane::test {

// Renders widget (laid out at its current size) to <build>/test-output/screenshots/<name>.png
// and returns the image. The folder comes from KORVANE_TEST_OUTPUT.
QImage saveScreenshot(QWidget* widget, const QString& name);

// The folder for files a test writes (created on demand).
QString testOutputDir(const QString& sub = QString());

} // namespace korvane::test
