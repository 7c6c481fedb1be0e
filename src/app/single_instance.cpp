#include "app/single_instance.h"

#include "logic/json_file.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char SHOW_REQUEST[] = "zeigen\n";
constexpr qint64 SHOW_REQUEST_BYTES = sizeof SHOW_REQUEST - 1;
// A request longer than this is not one of ours.
constexpr qint64 MAX_REQUEST_BYTES = 64;
// A connection that says nothing is dropped after this.
constexpr int REQUEST_WAIT_MS = 5000;
// A lock file whose writer cannot be told is left alone while this young:
// its program may be writing it this very moment.
constexpr qint64 UNREADABLE_LOCK_MIN_AGE_SECONDS = 10;

QString folder_key(const QString &data_folder)
{
    const QString canonical = QFileInfo(data_folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(data_folder).absoluteFilePath()) : canonical;
}

// Qt tells a lock left by a dead program of this computer by the process id
// written in it. A lock file whose content cannot be read (cut short by a
// power cut) it can never judge; such a file is abandoned when no program
// holds it open any more (the holder keeps an flock on it) and it is not new.
bool abandoned_unreadable_lock(const QLockFile &lock, const QString &path)
{
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app))
        return false; // Qt has judged it: its program still runs
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() ||
        info.lastModified().secsTo(QDateTime::currentDateTime()) < UNREADABLE_LOCK_MIN_AGE_SECONDS)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // also gives back the flock, if it was taken
    return !held;
}

} // namespace

SingleInstance::SingleInstance(const QString &data_folder, QObject *parent)
    : QObject(parent)
    , folder_(data_folder)
{}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
    // QLockFile removes its file when it is destroyed while locked.
}

QString SingleInstance::lock_file_path(const QString &data_folder)
{
    return data_folder + QStringLiteral("/tafelmond.lock");
}

QString SingleInstance::server_name(const QString &data_folder)
{
    // The user is part of the name: a socket of another user's program can
    // neither be reached nor replaced.
    const QByteArray key = folder_key(data_folder).toUtf8() + '\n' + QByteArray::number(qulonglong(::getuid()));
    return QStringLiteral("tafelmond-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!QDir().mkpath(folder_)) {
        print_line(QStringLiteral("Der Datenordner %1 konnte nicht angelegt werden; das Programm läuft ohne Sperre.")
                       .arg(QDir::toNativeSeparators(folder_)));
        return Claim::Unguarded;
    }
    const QString path = lock_file_path(folder_);
    lock_ = std::make_unique<QLockFile>(path);
    // Held for the whole run: never stale by age, only when its program is gone.
    lock_->setStaleLockTime(0);
    bool locked = lock_->tryLock(0);
    if (!locked && lock_->error() == QLockFile::LockFailedError && abandoned_unreadable_lock(*lock_, path) &&
        lock_->removeStaleLockFile())
        locked = lock_->tryLock(0);
    if (!locked) {
        if (lock_->error() == QLockFile::LockFailedError)
            return Claim::HeldByAnother;
        print_line(QStringLiteral("Die Sperrdatei %1 konnte nicht angelegt werden; das Programm läuft ohne Sperre.")
                       .arg(QDir::toNativeSeparators(path)));
        return Claim::Unguarded;
    }
    _listen();
    return Claim::Ours;
}

void SingleInstance::_listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = server_name(folder_);
    // The name belongs to whoever holds the folder's lock: a socket still
    // there was left by a program that was killed.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        print_line(QStringLiteral("Ein zweiter Start kann dieses Fenster nicht nach vorn holen: %1")
                       .arg(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::_take_connections);
}

void SingleInstance::_take_connections()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read_request(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(REQUEST_WAIT_MS, socket, &QObject::deleteLater);
        // Data that came with the connection is read at once.
        if (socket->bytesAvailable() > 0)
            _read_request(socket);
    }
}

void SingleInstance::_read_request(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < SHOW_REQUEST_BYTES)
        return; // wait for the rest
    const QByteArray request = socket->read(MAX_REQUEST_BYTES);
    socket->disconnect(this);
    socket->disconnectFromServer();
    if (request == SHOW_REQUEST)
        emit show_requested();
}

bool SingleInstance::ask_running_program_to_show(int timeout_ms) const
{
    QLocalSocket socket;
    socket.connectToServer(server_name(folder_));
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(SHOW_REQUEST, SHOW_REQUEST_BYTES);
    const bool sent = socket.waitForBytesWritten(timeout_ms);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeout_ms);
    return sent;
}

void bring_to_front(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // A dialog open over the window is what the teacher must see first.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
}
