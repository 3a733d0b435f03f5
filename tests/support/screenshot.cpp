#include "screenshot.h"

#include <QApplication>
#include <QDir>

namespace korvane::test {

QString testOutputDir(const QString& sub)
{
    QString base = qEnvironmentVariable("KORVANE_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::temp().filePath(QStringLiteral("korvane-test-output"));
    const QString dir = sub.isEmpty() ? base : QDir(base).filePath(sub);
    QDir().mkpath(dir);
    return dir;
}

QImage saveScreenshot(QWidget* widget, const QString& name)
{
    if (!widget->isVisible())
        widget->show();
    QApplication::processEvents();
    const QImage image = widget->grab().toImage();
    // Quality 80 is zlib's fastest level for PNG: the files are for reading, not for keeping small.
    image.save(QDir(testOutputDir(QStringLiteral("screenshots"))).filePath(name + QStringLiteral(".png")), "PNG", 80);
    return image;
}

} // namespace korvane::test
