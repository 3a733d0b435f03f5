#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <memory>

namespace korvane::test {

// An HTTP server on 127.0.0.1 in a thread of its own: it answers every request with the same
// bytes, a pause after reading it, while the test's own event loop may be held. That is how a
// test puts a reply's end and a timer of the client into the same turn of its event loop. With a
// certificate and its key it speaks HTTPS.
class ThreadedHttpServer : public QThread {
public:
    ThreadedHttpServer(QByteArray answer, unsigned long pauseMs, QSslCertificate certificate = QSslCertificate(),
                       QSslKey key = QSslKey())
        : m_answer(std::move(answer)), m_pauseMs(pauseMs), m_certificate(std::move(certificate)), m_key(std::move(key))
    {
        start();
        m_ready.acquire();
    }
    ~ThreadedHttpServer() override
    {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    int requestsRead() const { return m_read.load(); }
    int requestsAnswered() const { return m_answered.load(); }

    // An answer of status 200 with body as JSON.
    static QByteArray jsonAnswer(const QByteArray& body)
    {
        return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ") +
               QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
    }

protected:
    void run() override
    {
        std::unique_ptr<QTcpServer> listener;
        if (m_certificate.isNull()) {
            listener = std::make_unique<QTcpServer>();
        } else {
            auto tls = std::make_unique<QSslServer>();
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(m_certificate);
            config.setPrivateKey(m_key);
            tls->setSslConfiguration(config);
            listener = std::move(tls);
        }
        QTcpServer& server = *listener;
        if (server.listen(QHostAddress::LocalHost, 0))
            m_port = server.serverPort();
        // A TLS connection is pending once its handshake is done.
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                        buffer->remove(0, end + 4);
                        ++m_read;
                        QThread::msleep(m_pauseMs);
                        socket->write(m_answer);
                        socket->flush();
                        ++m_answered;
                    }
                });
            }
        });
        m_ready.release();
        if (m_port)
            exec();
    }

private:
    const QByteArray m_answer;
    const unsigned long m_pauseMs;
    const QSslCertificate m_certificate;
    const QSslKey m_key;
    quint16 m_port = 0;
    std::atomic<int> m_read{0};
    std::atomic<int> m_answered{0};
    QSemaphore m_ready;
};

} // namespace korvane::test
