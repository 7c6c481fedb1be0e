/*
 * Builds oversized or malformed input files on demand and lists the test files already on disk.
 * The small helpers assemble JSON text in memory or create a file, and write_large_hostile_files
 * runs them in turn and returns the paths that succeeded. A failed file travels as a null path
 * until it is filtered out at the end.
 */
#include "hostile_files.h"

#include "test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + u'/' + name;
    return write_bytes(path, bytes) ? path : QString();
}

// A file of `size` zero bytes that takes no room on disk.
QString sparse(const QString &folder, const QString &name, qint64 size)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    // Growing the empty file leaves a hole that reads back as zeros, so no data has to be written
    // on file systems that support holes.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return QString();
    return path;
}

// The separator comes before each entry except the first, so a count of 2 gives {"k0": 0, "k1": 1}
// and 0 gives {}.
QByteArray many_keys(int count)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ", \"k" : "\"k") + QByteArray::number(i) + "\": " + QByteArray::number(i);
    return text + "}";
}

QByteArray many_pupils_json(int count)
{
    QByteArray text = "{\"class_name\": \"Riesig\", \"students\": [";
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + QByteArray("{\"firstname\": \"Kind ") + QByteArray::number(i) +
                "\", \"lastname\": \"Name\", \"gender\": \"w\"}";
    return text + "]}";
}

} // namespace

QStringList write_large_hostile_files(const QString &folder)
{
    QDir().mkpath(folder);
    // Shared building block of 1,048,576 bytes; five repeats make 5,242,880.
    const QByteArray megabyte(1024 * 1024, 'a');
    QStringList paths{
        write(folder, QStringLiteral("deep_100000_open.json"), "{\"deep\":" + QByteArray(100000, '[')),
        write(folder, QStringLiteral("deep_10000_closed.json"), QByteArray(10000, '[') + QByteArray(10000, ']')),
        write(folder, QStringLiteral("keys_100000.json"), many_keys(100000)),
        write(folder, QStringLiteral("pupils_50000.json"), many_pupils_json(50000)),
        write(folder, QStringLiteral("string_3mb.json"), "{\"teacher_name\": \"" + megabyte.repeated(3) + "\"}"),
        write(folder, QStringLiteral("string_5mb.json"), "{\"teacher_name\": \"" + megabyte.repeated(5) + "\"}"),
        sparse(folder, QStringLiteral("sparse_100mb.json"), 100LL * 1024 * 1024),
        write(folder, QStringLiteral("lines_150000.csv"), QByteArray("Berg;Ida;w\n").repeated(150000)),
        write(folder, QStringLiteral("pupils_90000.csv"), QByteArray("Berg;Ida;w\nAbel;Tom;m\n").repeated(45000)),
        write(folder, QStringLiteral("line_5mb.csv"), "Berg;" + megabyte.repeated(5) + ";w\n"),
        write(folder, QStringLiteral("semicolons_5mb.csv"), QByteArray(5 * 1024 * 1024, ';')),
        sparse(folder, QStringLiteral("sparse_100mb.csv"), 100LL * 1024 * 1024),
        write(folder, QStringLiteral("body_1mb.txt"), "9." + QByteArray(1024 * 1024, '9') + ";https://a.example/"),
    };
    // A failed file shortens the list instead of leaving an empty path in it, so compare the count
    // if all files matter.
    paths.removeAll(QString());
    return paths;
}

QStringList committed_test_files()
{
    QStringList paths;
    QDirIterator it(QStringLiteral(TEST_DATA_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // QDirIterator promises no order, so sorting keeps runs comparable.
    paths.sort();
    return paths;
}
