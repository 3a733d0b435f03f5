// A console start-up reduced to the engine step, run as its own process so that the loader sees
// the environment the test gives it (LD_LIBRARY_PATH is read once, when a process starts).
//   engine_load_probe            initialises the engine; prints "initialized <version>" or
//                                "failed <error>"
//   engine_load_probe --open P   opens the library at P directly (shows that a planted library's
//                                constructor does run when it is loaded); prints "opened" or "refused"

#include "core/engine/native_engine.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <cstdio>
#include <dlfcn.h>

namespace {

QCoro::Task<QString> initializeEngine()
{
    auto engine = korvane::NativeEngine::instance();
    try {
        co_await engine->initialize();
    } catch (...) {
        co_return QStringLiteral("failed ") + korvane::errorText(std::current_exception());
    }
    co_return QStringLiteral("initialized ") + engine->version();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString outcome;
    if (args.size() == 3 && args.at(1) == QLatin1String("--open"))
        outcome = dlopen(QFile::encodeName(args.at(2)).constData(), RTLD_NOW) ? QStringLiteral("opened")
                                                                              : QStringLiteral("refused");
    else
        outcome = QCoro::waitFor(initializeEngine());
    std::printf("%s\n", qPrintable(outcome));
    return 0;
}
