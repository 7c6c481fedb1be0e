/*
 * Keeps a fuzzing process on one temporary base folder, created and registered on first use, and
 * places input files in it. Targets call clear_fuzz_data before they build a path from the data
 * folder.
 */
#include "fuzz_support.h"

#include "logic/settings_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

const QString &fuzz_base_dir()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/tafelmond-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tafelmond-fuzz-XXXXXX"));
    static const QString path = [] {
        if (!dir.isValid())
            qFatal("no temporary folder for fuzzing");
        set_base_dir(dir.path());
        return dir.path();
    }();
    return path;
}

void clear_fuzz_data()
{
    // Has to come before data_dir(): the base must already point at the temporary folder when the
    // removal runs.
    fuzz_base_dir();
    QDir(data_dir()).removeRecursively();
}

QString write_fuzz_input(const QString &path, const std::uint8_t *data, std::size_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        qFatal("cannot write fuzz input %s", qPrintable(path));
    return path;
}
