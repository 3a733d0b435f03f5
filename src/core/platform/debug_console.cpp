#include "core/platform/debug_console.h"

#include <cstdio>

namespace korvane {

namespace {
DebugConsoleCapture*& activeCapture()
{
    static DebugConsoleCapture* capture = nullptr;
    return capture;
}
} // namespace

void debugPrint(const QString& line)
{
    // Appended in place: the conversion leaves room, so no second buffer is made.
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    if (auto* capture = activeCapture())
        const_cast<QStringList&>(capture->lines()).append(line);
}

DebugConsoleCapture::DebugConsoleCapture() : m_previous(activeCapture())
{
    activeCapture() = this;
}

DebugConsoleCapture::~DebugConsoleCapture()
{
    activeCapture() = m_previous;
}

QStringList DebugConsoleCapture::withPrefix(const QString& prefix) const
{
    QStringList out;
    for (const auto& l : m_lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

} // namespace korvane
