/*
 * Helpers that touch the process or the disk: writing raw files, catching standard output and
 * limiting file size.
 */
#include "test_env.h"

#include <QDir>
#include <QFileInfo>

bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

QString capture_stdout(const std::function<void()> &fn)
{
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("<capture failed>");
    // Text buffered earlier must reach the real output first, or it would end up in the capture.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    fn();
    // Without this flush, text fn left in the buffer would go to the restored output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

#include <csignal>
#include <sys/resource.h>

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    old_soft_ = limit.rlim_cur;
    // Lowers just the soft limit; the hard one stays, so the destructor may raise it again.
    limit.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (!active_)
        return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = old_soft_;
    setrlimit(RLIMIT_FSIZE, &limit);
}
