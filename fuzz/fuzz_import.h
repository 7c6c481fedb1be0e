#pragma once

// What every reader of class lists must give, whatever the bytes: a German
// reason when it refuses, otherwise sheets whose pupils have no NUL in their
// names, and classes whose pupils add up.
#include "logic/import_table.h"
#include "tabs/lists/list_import.h"

inline void check_import(std::optional<ImportFile> file, const QString &error)
{
    if (!file) {
        if (error.isEmpty())
            __builtin_trap();
        return;
    }
    for (ImportSheet &sheet : file->sheets) {
        QString problem;
        const std::optional<ImportTable> table = analyse_sheet(std::move(sheet), &problem);
        if (!table) {
            if (problem.isEmpty())
                __builtin_trap();
            continue;
        }
        const StudentList all = pupils_of(*table);
        for (const Student &student : all) {
            if (student.firstname().contains(QChar(0)) || student.lastname().contains(QChar(0)))
                __builtin_trap();
        }
        qsizetype in_classes = 0;
        for (const ClassCount &entry : table->classes) {
            if (pupils_of(*table, entry.name).size() != entry.pupils)
                __builtin_trap();
            in_classes += entry.pupils;
        }
        if (!table->classes.isEmpty() && in_classes != all.size())
            __builtin_trap();
    }
}
