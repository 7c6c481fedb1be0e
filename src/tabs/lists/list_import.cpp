/*
 * Turns an analysed import table into a sorted list of pupils and words the texts that describe an
 * import. pupils_of walks the rows, collects the pupils that qualify along with a sort key for
 * each, and then moves them into the order the keys give. load_class_list puts reading and
 * analysing a file in front of that. Pupils and keys must grow in step, because the sort returns
 * positions that are used as indices into the pupils.
 */
#include "tabs/lists/list_import.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// True for an empty text as well, so a missing last name takes the short path, gets a key of
// length 0 and sorts before all others.
bool is_ascii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The import's sort keys, computed once per pupil and kept back to back: the
// lower-cased last name in UTF-8, whose byte order is the order of the code
// points, so two keys compare with one memcmp.
class SortKeys
{
public:
    void reserve(qsizetype count)
    {
        spans_.reserve(size_t(count));
        // Eight bytes a name is only a starting size; longer names make the buffer grow.
        bytes_.reserve(size_t(count) * 8);
    }

    void append(QStringView last_name)
    {
        const size_t start = bytes_.size();
        if (is_ascii(last_name)) {
            // ASCII letters lower-case alone; nothing else changes.
            bytes_.resize(start + size_t(last_name.size()));
            std::transform(last_name.begin(), last_name.end(), bytes_.begin() + qsizetype(start), [](QChar c) {
                const char unit = char(c.unicode());
                return unit >= 'A' && unit <= 'Z' ? char(unit + ('a' - 'A')) : unit;
            });
        } else {
            bytes_.append(last_name.toString().toLower().toStdString());
        }
        // An offset and a length stay valid when bytes_ moves to a larger buffer, which a view
        // would not. After "Abel" and "Öz" the spans are (0, 4) and (4, 3), since "ö" takes two
        // bytes.
        spans_.emplace_back(start, bytes_.size() - start);
    }

    // Indices of the keys in ascending order; equal keys keep their order.
    std::vector<qsizetype> stable_order() const
    {
        struct Entry
        {
            std::string_view key;
            qsizetype index;
        };
        // The views point into bytes_, so no key may be added while the entries are in use.
        std::vector<Entry> entries;
        entries.reserve(spans_.size());
        for (size_t i = 0; i < spans_.size(); ++i)
            entries.push_back({std::string_view(bytes_).substr(spans_[i].first, spans_[i].second), qsizetype(i)});
        // Characters compare as unsigned bytes here, so "zander" comes before "özil": 0x7A is less
        // than 0xC3.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
        // Lists positions, not ranks: the keys "cole", "abt", "berg" give 1, 2, 0.
        std::vector<qsizetype> order;
        order.reserve(entries.size());
        for (const Entry &entry : entries)
            order.push_back(entry.index);
        return order;
    }

private:
    std::string bytes_;
    std::vector<std::pair<size_t, size_t>> spans_; // start and length in bytes_
};

// Whatever is neither comma nor tab is called a semicolon, so a further separator would need a
// case of its own.
QString separator_name(QChar separator)
{
    if (separator == u',')
        return QStringLiteral("Komma");
    if (separator == u'\t')
        return QStringLiteral("Tabulator");
    return QStringLiteral("Semikolon");
}

} // namespace

StudentList pupils_of(const ImportTable &table, const std::optional<QString> &class_name)
{
    const qsizetype rows = table.rows.size();
    StudentList result;
    result.reserve(rows - table.first_row);
    SortKeys keys;
    keys.reserve(rows - table.first_row);
    // The class name only counts if the table has a class column; without one, the pupils of all
    // rows are returned.
    const bool filtered = class_name && table.column(ImportColumn::ClassName) >= 0;
    for (qsizetype r = table.first_row; r < rows; ++r) {
        if (!table.names_pupil(r))
            continue;
        if (filtered && table.cell(r, ImportColumn::ClassName) != *class_name)
            continue;
        const QStringView last = table.cell(r, ImportColumn::LastName);
        result.append(
            Student::from_fields(table.cell(r, ImportColumn::FirstName), last, table.cell(r, ImportColumn::Gender)));
        // Added only for rows that passed both tests above, so key i belongs to result[i].
        keys.append(last);
    }
    StudentList sorted;
    sorted.reserve(result.size());
    // Each index occurs exactly once, so no pupil is moved from twice.
    for (const qsizetype i : keys.stable_order())
        sorted.append(std::move(result[i]));
    return sorted;
}

bool load_class_list(const QString &path, StudentList &students, QString *error)
{
    std::optional<ImportFile> file = read_import_file(path, error);
    if (!file)
        return false;
    // A file without sheets is a success without pupils. When the function returns false,
    // `students` is left as it was.
    if (file->sheets.isEmpty()) {
        students.clear();
        return true;
    }
    const std::optional<ImportTable> table = analyse_sheet(std::move(file->sheets.first()), error);
    if (!table)
        return false;
    students = pupils_of(*table);
    return true;
}

QString children_text(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 Kind") : QStringLiteral("%1 Kinder").arg(count);
}

QString import_info_text(const QString &file_name, const ImportFile &file, const ImportTable &table, qsizetype pupils)
{
    QStringList parts;
    parts << QStringLiteral("„%1“: %2").arg(file_name, children_text(pupils));
    if (file.format == ImportFormat::Text) {
        parts << QStringLiteral("Zeichensatz: %1").arg(file.encoding);
        parts << QStringLiteral("Trennzeichen: %1").arg(separator_name(file.separator));
    } else if (!table.sheet_name.isEmpty()) {
        parts << QStringLiteral("Tabellenblatt: %1").arg(table.sheet_name);
    }
    if (table.by_heading) {
        QStringList taken;
        // Several columns may serve one kind and are joined with "oder"; kinds without a column
        // are left out. A column without a heading is named by its position counted from 1, so
        // index 2 becomes "Spalte 3".
        for (const ImportColumn kind :
             {ImportColumn::LastName, ImportColumn::FirstName, ImportColumn::Gender, ImportColumn::ClassName}) {
            QStringList names;
            for (const int column : table.columns[size_t(kind)]) {
                const QString heading = table.heading.value(column).trimmed();
                names << (heading.isEmpty() ? QStringLiteral("Spalte %1").arg(column + 1) : heading);
            }
            if (!names.isEmpty())
                taken << names.join(QStringLiteral(" oder "));
        }
        parts << QStringLiteral("Spalten: %1").arg(taken.join(QStringLiteral(", ")));
        const QStringList ignored = table.ignored_headings();
        if (!ignored.isEmpty())
            parts << QStringLiteral("nicht übernommen: %1").arg(ignored.join(QStringLiteral(", ")));
    } else {
        parts << QStringLiteral("Spalten in der Reihenfolge Name; Vorname; Geschlecht");
    }
    return parts.join(QStringLiteral(" · "));
}
