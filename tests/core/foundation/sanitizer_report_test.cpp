// The sanitizer build reports what it catches with its place: a failed undefined-behaviour check
// (trapped inline under clang) and a use of freed memory each stop the program with a report that
// names this file and the line.
#include "tests/support/sanitizer_build.h"
#include "tests/support/wait_factor.h"

#include <QProcess>
#include <QTest>
#include <cstring>

namespace {

volatile int g_large = 0x7fffffff;
volatile int g_one = 1;

// Run in a child process; each returns only if the sanitizers missed it.
constexpr int kOverflowLine = __LINE__ + 3;
int overflowSignedInt()
{
    return g_large + g_one;
}

constexpr int kFreedLine = __LINE__ + 5;
int readFreedMemory()
{
    int* p = new int(7);
    delete p;
    return *p;
}

} // namespace

class SanitizerReportTest : public QObject {
    Q_OBJECT

private slots:
    void reportNamesTheLine_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("line");
        QTest::newRow("signed overflow") << "--overflow" << kOverflowLine;
        QTest::newRow("use after free") << "--use-after-free" << kFreedLine;
    }

    void reportNamesTheLine()
    {
#ifndef KORVANE_HAS_ASAN
        QSKIP("not a sanitizer build");
#endif
        QFETCH(QString, fault);
        QFETCH(int, line);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {fault});
        QVERIFY(child.waitForFinished(korvane::test::waitMs(60000)));
        const QString report = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0, qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("sanitizer_report_test.cpp:%1").arg(line)), qPrintable(report));
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--overflow") == 0)
        return overflowSignedInt();
    if (argc == 2 && std::strcmp(argv[1], "--use-after-free") == 0)
        return readFreedMemory();
    QCoreApplication app(argc, argv);
    SanitizerReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sanitizer_report_test.moc"
