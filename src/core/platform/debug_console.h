#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace korvane {

// Diagnostic lines: one plain line each on stderr. Never pass a secret here.
void debugPrint(const QString& line);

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
