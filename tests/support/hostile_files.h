#pragma once

#include <QString>
#include <QStringList>

// Hostile files too large to keep in the repository, written into `folder`
// when a test needs them: nesting 100,000 levels deep, 100,000 keys, texts of
// several megabytes, 100 MB (sparse) files, CSV lists of 150,000 lines.
// Returns the paths written; the names end in .json, .csv or .txt after the
// reader they were made for.
QStringList write_large_hostile_files(const QString &folder);

// The committed hostile corpus (tests/data/hostile/*/*) and the good sample
// files (tests/data/*), as absolute paths.
QStringList committed_test_files();
