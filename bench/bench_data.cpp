/*
 * Generates repeatable pupils, classes, import lists and base folders for the benchmarks.
 * Everything starts at bench_pupil, which computes a pupil from the class and pupil numbers alone,
 * with no stored generator state, so calls may come in any order and still agree. Classes and the
 * CSV list are built from it, and write_bench_base puts the classes and matching settings on disk.
 * Functions that write files return false at the first failure and leave what was written before
 * it in place.
 */
#include "bench_data.h"

#include "logic/json_file.h"

#include <QDir>
#include <QFile>
#include <array>

namespace {
// The order and number of entries decide which pupil gets which name, so any edit here changes the
// benchmark data.
constexpr std::array FIRST_NAMES = {
    "Anna",  "Ben",   "Clara",  "David", "Emma",   "Finn",  "Greta",  "Hannah", "Ida",   "Jonas", "Karl",  "Lena",
    "Mia",   "Noah",  "Ole",    "Paula", "Quirin", "Rosa",  "Samuel", "Tilda",  "Umut",  "Vera",  "Willi", "Xenia",
    "Yusuf", "Zoe",   "Ahmet",  "Elif",  "Lukas",  "Marie", "Leon",   "Sophie", "Emil",  "Lina",  "Milan", "Nele",
    "Aylin", "Jakob", "Frieda", "Theo",  "Malte",  "Ronja", "Pia",    "Tom",    "Lotta", "Jan",   "Merve", "Erik"};
constexpr std::array LAST_NAMES = {
    "Müller",   "Schmidt",    "Schneider", "Fischer", "Weber",   "Meyer",    "Wagner", "Becker",   "Schulz",
    "Hoffmann", "Schäfer",    "Koch",      "Bauer",   "Richter", "Klein",    "Wolf",   "Schröder", "Neumann",
    "Schwarz",  "Zimmermann", "Braun",     "Krüger",  "Hofmann", "Hartmann", "Lange",  "Schmitt",  "Werner",
    "Schmitz",  "Krause",     "Meier",     "Lehmann", "Özdemir", "Yılmaz",   "Kaya",   "Ährens",   "Übel",
    "von Berg", "de Vries",   "Ångström",  "ßler",    "Jäger",   "Köhler",   "Nowak",  "Kowalski", "Abel",
    "Zorn",     "Engel",      "Voigt",     "Sommer",  "Winter"};

// A small fixed sequence, so every run sees the same pupils.
quint32 mix(quint32 x)
{
    // Unsigned arithmetic wraps, and each step can be undone, so different inputs never give the
    // same result. Zero stays zero.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

bool write_file(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    // A short write counts as a failure too, not just a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}
} // namespace

Student bench_pupil(int class_index, int index)
{
    // The added 1 keeps class 0, pupil 0 away from the zero that mix would return unchanged. Class
    // 1, pupil 2 starts from 7919 + 209458 + 1 = 217378.
    const quint32 a = mix(quint32(class_index) * 7919U + quint32(index) * 104729U + 1U);
    const quint32 b = mix(a);
    return Student(QString::fromUtf8(FIRST_NAMES[a % FIRST_NAMES.size()]),
                   QString::fromUtf8(LAST_NAMES[b % LAST_NAMES.size()]),
                   (a >> 8) % 2 ? QStringLiteral("w") : QStringLiteral("m"));
}

StudentList bench_class(int class_index, int size)
{
    StudentList students;
    students.reserve(size);
    // The size does not enter into a pupil, so a smaller class is the beginning of a larger one
    // with the same index.
    for (int i = 0; i < size; ++i)
        students.append(bench_pupil(class_index, i));
    return students;
}

QString bench_class_name(int class_index)
{
    // Padding to four digits, as in "Klasse 0007", keeps text order equal to number order up to
    // 9999.
    return QStringLiteral("Klasse %1").arg(class_index, 4, 10, QChar(u'0'));
}

bool write_bench_base(const QString &base, const QString &assets_from, int count, int size, QString *error)
{
    const QDir root(base);
    if (!root.mkpath(QStringLiteral("assets")) || !root.mkpath(QStringLiteral("data/classes"))) {
        if (error)
            *error = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(base);
        return false;
    }
    for (const QString &name : QDir(assets_from).entryList(QDir::Files)) {
        const QString target = root.filePath(QStringLiteral("assets/") + name);
        // QFile::copy refuses to overwrite, so a file from an earlier run has to go first.
        QFile::remove(target);
        if (!QFile::copy(QDir(assets_from).filePath(name), target)) {
            if (error)
                *error = QStringLiteral("%1 kann nicht kopiert werden").arg(name);
            return false;
        }
    }
    for (int c = 0; c < count; ++c) {
        ordered_json record = ordered_json::object();
        record["class_name"] = to_std(bench_class_name(c));
        record["students"] = students_to_json(bench_class(c, size));
        const QString path = root.filePath(QStringLiteral("data/classes/%1.json").arg(bench_class_name(c)));
        if (!write_file(path, dump_json(record, 4), error))
            return false;
    }
    ordered_json settings = ordered_json::object();
    settings["name_display_mode"] = "first_initial";
    settings["last_tab_index"] = 0;
    // As a program leaves it that was closed without opening the seating
    // editor, so every measured start finds the same state and closes
    // without a change.
    const std::string remembered = to_std(bench_class_name(count / 2));
    // The middle class is remembered: with 100 classes that is "Klasse 0050", which the loop above
    // has written.
    settings["last_class_random"] = remembered;
    settings["last_class_groups"] = remembered;
    settings["last_class_seating"] = "";
    settings["last_class_dienste"] = remembered;
    settings["window_geometry"] = ordered_json{{"x", 40}, {"y", 40}, {"w", 900}, {"h", 650}};
    return write_file(root.filePath(QStringLiteral("data/settings.json")), dump_json(settings, 2), error);
}

QByteArray bench_csv(int lines)
{
    QByteArray csv = "Name;Vorname;Geschlecht\n";
    csv.reserve(lines * 24);
    for (int i = 0; i < lines; ++i) {
        const Student pupil = bench_pupil(i / 30, i % 30);
        csv += pupil.lastname().toUtf8() + ';' + pupil.firstname().toUtf8() + ';' + pupil.gender().toUtf8() + '\n';
    }
    return csv;
}
