#pragma once

#include <QString>

// German descriptions of failed file operations, for messages a teacher reads.
// Qt's own texts are English ("Existing file … is not writable"); they are
// kept only as a detail where no better description exists.

// The common causes by error number (errno right after the failing call):
// disk full, no right to write, folder or file missing, and a few more.
// Empty when the number is not one of them.
QString file_error_text(int error_number);

// Why writing `path` failed. Looks at the path first (folder missing, a folder
// in the file's place, no right to write the file or the folder), then at the
// error number; otherwise a general sentence with `system_text` as detail.
QString describe_write_failure(const QString &path, int error_number, const QString &system_text);

// Why reading `path` failed, in the same way.
QString describe_read_failure(const QString &path, int error_number, const QString &system_text);
