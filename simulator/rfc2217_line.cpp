// SPDX-License-Identifier: MIT
// The board as an RFC 2217 server, on 127.0.0.1 only, so that no firewall
// asks and no other computer reaches it.
#include "board_line.h"

#include "com_port_control.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

class BoardLine {
    Q_DECLARE_TR_FUNCTIONS(BoardLine)
};

// What may wait to go out to a client that does not read what it is sent:
// a client that lets more pile up is dropped, as a board's own cable cannot
// hold more either.
constexpr qint64 kLongestQueue = 1024 * 1024;

class Rfc2217Line : public QObject {
public:
    Rfc2217Line(int baud, Arrivals arrivals) : baud_(baud), arrivals_(std::move(arrivals))
    {
        connect(&server_, &QTcpServer::newConnection, this, &Rfc2217Line::take);
    }

    bool listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }
    QString error() const { return server_.errorString(); }
    quint16 port() const { return server_.serverPort(); }

private:
    void take()
    {
        while (QTcpSocket* next = server_.nextPendingConnection()) {
            if (socket_)
                drop();
            socket_ = next;
            socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // A board's cable has CTS, DSR and DCD active.
            conversation_ = std::make_unique<ComPortServer>(static_cast<std::uint32_t>(baud_), "picaxe-board",
                                                            kClearToSend | kDataSetReady | kCarrierDetect);
            connect(socket_, &QTcpSocket::readyRead, this, &Rfc2217Line::read);
            flush();
        }
    }

    void read()
    {
        const QByteArray bytes = socket_->readAll();
        std::vector<unsigned char> data;
        conversation_->receive(reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()), data);
        if (!data.empty()) {
            for (const char byte : arrivals_(data.data(), data.size(), static_cast<int>(conversation_->baud()),
                                                conversation_->frame()))
                conversation_->sendData(static_cast<unsigned char>(byte));
        }
        flush();
    }

    void flush()
    {
        std::vector<unsigned char>& outgoing = conversation_->outgoing();
        socket_->write(reinterpret_cast<const char*>(outgoing.data()), static_cast<qint64>(outgoing.size()));
        outgoing.clear();
        if (socket_->bytesToWrite() > kLongestQueue)
            drop();
    }

    void drop()
    {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
        conversation_.reset();
    }

    int baud_;
    Arrivals arrivals_;
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    std::unique_ptr<ComPortServer> conversation_;
};

} // namespace

ServedLine ServeRfc2217(quint16 port, int baud, Arrivals arrivals)
{
    auto line = std::make_unique<Rfc2217Line>(baud, std::move(arrivals));
    if (!line->listen(port))
        return {nullptr, {}, BoardLine::tr("picaxe-board: cannot serve on 127.0.0.1:%1: %2").arg(port).arg(line->error())};
    const QString address = QStringLiteral("rfc2217://127.0.0.1:%1").arg(line->port());
    return {std::move(line), address, {}};
}
