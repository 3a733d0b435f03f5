#pragma once

#include "core/platform/local_channel.h"

#include <QObject>

class QLocalServer;

namespace korvane {

// The single-instance channel over QLocalServer: a line of at most 4 KiB, answered with "ok".
class LocalSocketChannel : public QObject, public LocalChannel {
    Q_OBJECT
public:
    LocalSocketChannel();
    ~LocalSocketChannel() override;

    bool listen(const QString& name, std::function<void(const QByteArray&)> onLine) override;
    bool isListening() const override;
    bool send(const QString& name, const QByteArray& line, int timeoutMs) override;

private:
    void _accept();

    QLocalServer* m_server = nullptr;
    std::function<void(const QByteArray&)> m_onLine;
};

} // namespace korvane
