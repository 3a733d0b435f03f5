#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <functional>

namespace korvane {

// The longest line a launch hands over; a longer message is dropped.
inline constexpr qsizetype kMaxChannelLineBytes = 4096;

// The local socket under the single-instance channel (QtNetwork's, from the network module). Only
// the same user can connect.
class LocalChannel {
public:
    virtual ~LocalChannel() = default;
    // Listens on name; each line a later launch sends (without its newline) goes to onLine, after
    // the sender has had its answer. False when a console answers on the name already, or when
    // it cannot be bound.
    virtual bool listen(const QString& name, std::function<void(const QByteArray&)> onLine) = 0;
    virtual bool isListening() const = 0;
    // Sends one line to the console listening on name and waits for its answer: true when it
    // took the line. Until timeoutMs has passed it retries a name nobody listens on yet.
    virtual bool send(const QString& name, const QByteArray& line, int timeoutMs) = 0;
};

} // namespace korvane
