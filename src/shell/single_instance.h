#pragma once
// One workbench per user: the first start listens on a local socket named
// after the user; a second start finds it, passes its project argument (or
// nothing) and ends, and the first comes to the front and opens it. The
// request is announced from the event loop once its socket has been read,
// never from inside the socket's handler, so that what it opens (dialogs
// and their loops) cannot pull the socket away under it.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first and now listens on `name`; false
    // when another instance answered on it (it was given `project`, which
    // may be empty) and this process is to end.
    bool claim(const QString& name, const QString& project);

  signals:
    // A later start asked to be shown; `project` is its argument (empty
    // when it had none). Always emitted from a queued call.
    void activation_requested(const QString& project);

  private:
    void on_connection();
    void read_request(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
};

// "orbweaver-<user id>", in $XDG_RUNTIME_DIR when that names a folder (else
// Qt's temporary folder).
QString single_instance_name();
