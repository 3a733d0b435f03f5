#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace korvane {

// Diagnostic lines: one plain line each on stderr. Never pass a secret here. Control characters
// (line breaks, tabs, escape sequences, the Unicode line and paragraph separators) are written
// escaped, so text from outside cannot end a line early or forge another component's line.
void debugPrint(const QString& line);
// The line as debugPrint writes it: "\n", "\r", "\t" and "\xHH" / "\u{HHHH}" for the other
// control characters; everything else unchanged.
QString escapedDebugLine(const QString& line);

// Captures the lines written while it lives (tests); lines still reach stderr.
class DebugConsoleCapture {
public:
    DebugConsoleCapture();
    ~DebugConsoleCapture();
    DebugConsoleCapture(const DebugConsoleCapture&) = delete;
    DebugConsoleCapture& operator=(const DebugConsoleCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    // Lines that begin with prefix.
    QStringList withPrefix(const QString& prefix) const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    DebugConsoleCapture* m_previous = nullptr;
};

} // namespace korvane
