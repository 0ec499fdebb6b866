/*
 * Settles over one local socket which process is the first: claim either finds a listener, hands
 * it the project as one line and returns false, or becomes the listener itself. Once listening,
 * the event loop does the rest: on_connection picks up waiting sockets and turns a complete line
 * into activation_requested.
 */
#include "shell/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int kConnectMs = 1000;

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString single_instance_name() {
    return QStringLiteral("orbweaver-%1").arg(static_cast<qulonglong>(getuid()));
}

bool SingleInstance::claim(const QString& name, const QString& project) {
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kConnectMs)) {
            // The newline ends the message, so an empty project still sends a line the listener
            // can read.
            socket.write(project.toUtf8() + '\n');
            socket.flush();
            socket.waitForBytesWritten(kConnectMs);
            socket.disconnectFromServer();
            return false;
        }
    }
    // Nobody answered: a socket left behind by a crashed run is stale.
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    // The access option takes effect only when set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // Without the socket this start still works; it just cannot be found.
        return true;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::on_connection);
    return true;
}

void SingleInstance::on_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A line may arrive in pieces; what is there stays buffered until the next readyRead.
            if (!socket->canReadLine()) {
                return;
            }
            const QString project = QString::fromUtf8(socket->readLine()).trimmed();
            emit activation_requested(project);
        });
    }
}
