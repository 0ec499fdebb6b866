#include "shell/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int kConnectMs = 1000;
// A request is one path and a line end; a peer that sends more without a
// line end is cut off.
constexpr qint64 kMaxRequest = 64 * 1024;

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString single_instance_name() {
    const QString name = QStringLiteral("orbweaver-%1").arg(static_cast<qulonglong>(getuid()));
    // The user's own runtime folder where there is one: nobody else can
    // put a socket of that name there first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        return QDir(runtime).filePath(name);
    }
    return name;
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
        // The socket is the server's child and goes once its peer has gone.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
    }
}

void SingleInstance::read_request(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) {
            socket->disconnect(this);
            socket->abort();
        }
        return;
    }
    const QString project = QString::fromUtf8(socket->readLine(kMaxRequest)).trimmed();
    // One request per connection; whatever follows is not read.
    socket->disconnect(this);
    // The request is carried out from the event loop, after this handler
    // and the socket's own code have returned: opening a project runs the
    // modal "Projekt" dialog, and while a dialog's loop runs the peer's
    // leaving deletes the socket.
    QMetaObject::invokeMethod(
        this, [this, project] { emit activation_requested(project); }, Qt::QueuedConnection);
}
