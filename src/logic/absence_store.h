#pragma once

#include "logic/file_manager.h"

#include <QDate>
#include <QObject>
#include <map>

// Who is absent today, per class. Marked once, seen by every tool: the
// random draw, the groups, the duties and the seating draw all leave these
// pupils out. Kept in DATA_DIR/abwesend.json with the day it was marked, so
// a restart the same day keeps it; on another day the file counts as empty
// and the old day is dropped at the next write.
class AbsenceStore : public QObject
{
    Q_OBJECT
public:
    static AbsenceStore &instance();

    // The pupils of `students` marked absent today in the class, in the
    // class's order. A pupil renamed or removed since being marked is not
    // among them.
    StudentList absent(const QString &class_name, const StudentList &students);
    // Marks exactly these pupils as absent today (an empty list clears the
    // class) and writes the file at once. False with a German description in
    // *error when it could not be written; the marks then stay in use for
    // this run.
    bool set_absent(const QString &class_name, const StudentList &absent, QString *error = nullptr);

    // The file is read again at the next use (tests: a restart).
    void forget_cache();

signals:
    // Any tab showing this class updates its count and its results' basis.
    void changed(const QString &class_name);

private:
    AbsenceStore() = default;
    void _load_if_needed();

    QString loaded_path_;
    QDate loaded_day_;
    bool loaded_ = false;
    bool unreadable_ = false; // moved aside before the next write
    std::map<QString, StudentList> marked_;
};

QString absence_file();

// The pupils of `students` that are not in `absent`, in order.
StudentList without_absent(const StudentList &students, const StudentList &absent);

// "Ben M., Lea K.": names with a comma of their own ("Nachname, Vorname")
// are joined with "; ".
QString joined_names(const QStringList &names);

// "Abwesend: Ben M., Lea K." (names joined as above); empty when nobody is
// absent.
QString absent_line(const QStringList &names);
