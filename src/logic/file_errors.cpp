/*
 * Turns a failed file operation into one German sentence. The two describe functions look at the
 * path as it is now, then ask file_error_text about the error number, and fall back to a general
 * sentence with the system's text. The first cause that fits wins, so the order of the checks
 * decides what the teacher reads.
 */
#include "logic/file_errors.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Expects the sentence without its full stop, which is added here in both cases. Blank system text
// leaves out the bracket.
QString with_detail(const QString &sentence, const QString &system_text)
{
    if (system_text.trimmed().isEmpty())
        return sentence + u'.';
    return QStringLiteral("%1 (Systemmeldung: %2).").arg(sentence, system_text.trimmed());
}

} // namespace

QString file_error_text(int error_number)
{
    switch (error_number) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei.");
#ifdef EDQUOT
    // EDQUOT is not defined on every platform, hence the #ifdef here and in
    // describe_write_failure.
    case EDQUOT:
        return QStringLiteral("Der erlaubte Speicherplatz auf dem Datenträger ist aufgebraucht.");
#endif
    case EFBIG:
        return QStringLiteral("Die Datei wäre größer, als das System an dieser Stelle erlaubt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Es fehlt die Berechtigung für diese Datei oder diesen Ordner.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner existiert nicht.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner.");
    case EISDIR:
        return QStringLiteral("An dieser Stelle liegt ein Ordner, keine Datei.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case EIO:
        return QStringLiteral("Beim Zugriff auf den Datenträger ist ein Ein-/Ausgabefehler aufgetreten.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien gleichzeitig geöffnet.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade von einem anderen Programm benutzt.");
    default:
        // The empty text tells the describe functions to go on to their general sentence.
        return QString();
    }
}

QString describe_write_failure(const QString &path, int error_number, const QString &system_text)
{
    const QFileInfo file(path);
    // The folder part of the path; a relative path is resolved against the current directory.
    const QFileInfo folder(file.absolutePath());
    // The folder comes first: in a missing folder the later checks would fail too and blame
    // missing permissions.
    if (!folder.exists())
        return QStringLiteral("Der Ordner „%1“ existiert nicht.").arg(native(folder.absoluteFilePath()));
    if (!folder.isDir())
        return QStringLiteral("„%1“ ist kein Ordner.").arg(native(folder.absoluteFilePath()));
    if (file.isDir())
        return QStringLiteral("„%1“ ist ein Ordner, keine Datei.").arg(native(file.absoluteFilePath()));
    // Disk full and size limits say more than permissions, which hold anyway.
    if (error_number == ENOSPC || error_number == EFBIG
#ifdef EDQUOT
        || error_number == EDQUOT
#endif
    )
        return file_error_text(error_number);
    // isWritable is also false for a file that does not exist, so without exists() a failed first
    // save would be reported as a missing right to change the file.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("Keine Berechtigung, die Datei „%1“ zu ändern.").arg(native(file.absoluteFilePath()));
    if (!folder.isWritable())
        return QStringLiteral("Keine Berechtigung, im Ordner „%1“ zu speichern.")
            .arg(native(folder.absoluteFilePath()));
    // Reached when the path itself looks fine, for example with EIO from a failing disk.
    const QString known = file_error_text(error_number);
    if (!known.isEmpty())
        return known;
    return with_detail(QStringLiteral("Die Datei konnte nicht geschrieben werden"), system_text);
}

QString describe_read_failure(const QString &path, int error_number, const QString &system_text)
{
    const QFileInfo file(path);
    // Has to come before isReadable, which is false for a missing file too and would give the
    // wrong reason.
    if (!file.exists())
        return QStringLiteral("Die Datei „%1“ existiert nicht.").arg(native(file.absoluteFilePath()));
    if (file.isDir())
        return QStringLiteral("„%1“ ist ein Ordner, keine Datei.").arg(native(file.absoluteFilePath()));
    if (!file.isReadable())
        return QStringLiteral("Keine Berechtigung, die Datei „%1“ zu lesen.").arg(native(file.absoluteFilePath()));
    const QString known = file_error_text(error_number);
    if (!known.isEmpty())
        return known;
    return with_detail(QStringLiteral("Die Datei konnte nicht gelesen werden"), system_text);
}
