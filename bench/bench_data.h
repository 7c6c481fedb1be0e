#pragma once

#include "logic/file_manager.h"

#include <QByteArray>
#include <QString>

// Deterministic data for the benchmarks. First names repeat within a class
// the way they do in real ones; last names include umlauts and small letters.

Student bench_pupil(int class_index, int index);
StudentList bench_class(int class_index, int size);
QString bench_class_name(int class_index);

// Prepares a base folder as the program finds it beside itself: assets/
// copied from `assets_from`, data/settings.json as a closed program left it,
// and data/classes holding `count` classes of `size` pupils.
bool write_bench_base(const QString &base, const QString &assets_from, int count, int size, QString *error);

// An import list "Name;Vorname;Geschlecht" with header and `lines` pupils,
// not sorted.
QByteArray bench_csv(int lines);
