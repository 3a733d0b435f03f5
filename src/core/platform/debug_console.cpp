#include "core/platform/debug_console.h"

#include <algorithm>
#include <cstdio>

namespace korvane {

namespace {
DebugConsoleCapture*& activeCapture()
{
    static DebugConsoleCapture* capture = nullptr;
    return capture;
}

bool needsEscape(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
} // namespace

QString escapedDebugLine(const QString& line)
{
    if (std::none_of(line.begin(), line.end(), needsEscape))
        return line;
    QString out;
    out.reserve(line.size() + 16);
    for (QChar c : line) {
        if (!needsEscape(c)) {
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("\\t");
        } else if (c.unicode() < 0x100) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u{%1}").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

void debugPrint(const QString& line)
{
    const QString shown = escapedDebugLine(line);
    // Appended in place: the conversion leaves room, so no second buffer is made.
    QByteArray bytes = shown.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    if (auto* capture = activeCapture())
        const_cast<QStringList&>(capture->lines()).append(shown);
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
