#pragma once

#include "logic/file_manager.h"
#include "logic/import_table.h"

#include <optional>

// Turns the rows of an imported class list into pupils. Plain logic: the
// class list window asks the questions (which sheet, which class) around it.

// The pupils of the table, sorted by their lower-cased last names compared
// code point by code point; pupils with equal keys keep the file's order.
// With a class name only the rows of that class (the class column's text,
// blanks stripped; an empty name means the rows without a class).
StudentList pupils_of(const ImportTable &table, const std::optional<QString> &class_name = std::nullopt);

// Reads a whole class list as the import does without asking: the first
// sheet, all classes together. False with a German description in *error
// when the file cannot be read; true with an empty list when it names no pupil.
bool load_class_list(const QString &path, StudentList &students, QString *error = nullptr);

// The line under the preview that says what was read: the file, the pupils,
// the sheet, encoding and separator, and which columns were taken, e.g.
// "„5a.csv“: 27 Kinder · Zeichensatz: Windows-1252 · Trennzeichen: Semikolon ·
// Spalten: Nachname, Vorname, Geschlecht · nicht übernommen: Geburtsdatum".
QString import_info_text(const QString &file_name, const ImportFile &file, const ImportTable &table, qsizetype pupils);

// "1 Kind", "27 Kinder"
QString children_text(qsizetype count);
