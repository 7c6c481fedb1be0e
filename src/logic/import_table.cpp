/*
 * Turns a class list file into tables whose columns have a known meaning. read_import_file bounds
 * the size and checks the suffix, then read_import_bytes picks the text, xlsx or ods reader from
 * the content. analyse_sheet takes one sheet, decides whether its first row is a heading and fills
 * columns, through which ImportTable::cell and names_pupil then read the rows. CellRows keeps the
 * cells of all rows in one text with a list of end offsets, so a row must be started before its
 * cells are added.
 */
#include "logic/import_table.h"
#include "logic/import_detail.h"
#include "logic/json_file.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- CellRows

qsizetype CellRows::cell_count(qsizetype row) const
{
    // A row's cells run from its own first index to that of the next row, or to the end of
    // cell_ends_ for the last row: with row_firsts_ {0, 3} and five cells, row 1 has 5 - 3 = 2.
    // The row number must be valid.
    const size_t r = size_t(row);
    const size_t end = r + 1 < row_firsts_.size() ? row_firsts_[r + 1] : cell_ends_.size();
    return qsizetype(end - row_firsts_[r]);
}

// A column outside the row gives a null view, so short rows may be asked for any column. A cell
// starts where the one before it ended, even across rows. The view points into text_ and must not
// be kept while rows are added or dropped.
QStringView CellRows::cell(qsizetype row, qsizetype column) const
{
    if (column < 0 || column >= cell_count(row))
        return QStringView();
    const size_t index = size_t(row_firsts_[size_t(row)] + column);
    const qsizetype start = index == 0 ? 0 : cell_ends_[index - 1];
    return QStringView(text_).sliced(start, cell_ends_[index] - start);
}

QStringList CellRows::cells(qsizetype row) const
{
    QStringList out;
    const qsizetype count = cell_count(row);
    out.reserve(count);
    for (qsizetype c = 0; c < count; ++c)
        out.append(cell(row, c).toString());
    return out;
}

void CellRows::reserve(qsizetype rows, qsizetype chars)
{
    lines_.reserve(size_t(rows));
    row_firsts_.reserve(size_t(rows));
    cell_ends_.reserve(size_t(rows) * 3);
    text_.reserve(chars);
}

void CellRows::start_row(int line)
{
    lines_.push_back(line);
    // The row begins at the next cell to be added and owns the cells up to the next start_row;
    // without any it counts 0 cells.
    row_firsts_.push_back(cell_ends_.size());
}

void CellRows::add_cell(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const auto breaks_line = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(trimmed.begin(), trimmed.end(), breaks_line)) {
        text_.append(trimmed);
        // An empty cell still records an end, equal to the previous one, so that the cells after
        // it keep their column.
        cell_ends_.push_back(text_.size());
        return;
    }
    // A name broken over two lines inside one cell reads as one line.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (breaks_line(c)) {
            text_.append(u' ');
            // A "\r\n" pair counts as one break: "Anna\r\nMaria" becomes "Anna Maria" with a
            // single blank.
            if (c == u'\r' && i + 1 < trimmed.size() && trimmed[i + 1] == u'\n')
                ++i;
        } else {
            text_.append(c);
        }
    }
    cell_ends_.push_back(text_.size());
}

void CellRows::drop_last_row()
{
    if (lines_.empty())
        return;
    // Both offsets are read before anything shrinks: the row's text starts where the previous
    // row's last cell ended, and that end stays in cell_ends_ after the resize.
    const size_t first = row_firsts_.back();
    const qsizetype start = first == 0 ? 0 : cell_ends_[first - 1];
    text_.truncate(start);
    cell_ends_.resize(first);
    row_firsts_.pop_back();
    lines_.pop_back();
}

// ---------------------------------------------------------------- headings

namespace {

// Lower case, blanks stripped and runs of blanks made one, a final ":" dropped.
QString normalised_heading(QStringView cell)
{
    QString text = cell.toString().simplified().toLower();
    if (text.endsWith(u':'))
        text.chop(1);
    // Dropping the colon can bare a blank: "Name :" becomes "name " and only now "name".
    return text.trimmed();
}

// The headings of each column kind, the preferred one first: where a list
// has both "Vorname" and "Rufname", the name a child is called by wins.
const std::array<QStringList, IMPORT_COLUMN_KINDS> &heading_words()
{
    // The outer order must match the values of ImportColumn, which index this array. The words
    // must be in the form normalised_heading produces, as they are compared for equality.
    static const std::array<QStringList, IMPORT_COLUMN_KINDS> words{
        QStringList{QStringLiteral("nachname"), QStringLiteral("familienname"), QStringLiteral("name")},
        QStringList{QStringLiteral("rufname"), QStringLiteral("vorname")},
        QStringList{QStringLiteral("geschlecht"), QStringLiteral("geschl."), QStringLiteral("m/w"),
                    QStringLiteral("m/w/d")},
        QStringList{QStringLiteral("klasse"), QStringLiteral("lerngruppe")},
    };
    return words;
}

// The kind and rank of a heading, or nothing when no column kind uses it.
std::optional<std::pair<int, int>> heading_kind(const QString &normalised)
{
    const auto &words = heading_words();
    for (int kind = 0; kind < IMPORT_COLUMN_KINDS; ++kind) {
        const qsizetype rank = words[size_t(kind)].indexOf(normalised);
        if (rank >= 0)
            return std::pair{kind, int(rank)};
    }
    return std::nullopt;
}

bool mentions_first_name(const CellRows &rows, qsizetype row)
{
    for (qsizetype c = 0; c < rows.cell_count(row); ++c) {
        // Part of a cell is enough, so "Vorname des Kindes" counts here although heading_kind does
        // not know it.
        if (rows.cell(row, c).contains(u"vorname", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString column_list_text()
{
    return QStringLiteral("„Nachname“ (oder „Name“, „Familienname“) und „Vorname“ (oder „Rufname“)");
}

} // namespace

QStringList known_headings(ImportColumn kind)
{
    return heading_words()[size_t(kind)];
}

namespace import_detail {

bool row_is_heading(const CellRows &rows, qsizetype row)
{
    if (row < 0 || row >= rows.size())
        return false;
    if (mentions_first_name(rows, row))
        return true;
    int known = 0;
    for (qsizetype c = 0; c < rows.cell_count(row) && c < IMPORT_MAX_COLUMNS; ++c) {
        // Counts cells, not kinds, and stops at the second: "Name;Klasse" is a heading,
        // "Name;Anna" is not. "Name;Name" passes too and is refused later by analyse_sheet as a
        // double heading.
        if (heading_kind(normalised_heading(rows.cell(row, c))) && ++known >= 2)
            return true;
    }
    return false;
}

QString too_large_text()
{
    return QStringLiteral("Die Datei ist größer als %1 MB und damit zu groß für eine Klassenliste.")
        .arg(IMPORT_MAX_BYTES / (1024 * 1024));
}

QString too_many_rows_text()
{
    return QStringLiteral("Die Datei hat mehr als %1 Zeilen und ist damit zu groß für eine Klassenliste.")
        .arg(QLocale(QLocale::German).toString(IMPORT_MAX_ROWS));
}

QString too_many_cells_text()
{
    return QStringLiteral("Die Datei hat mehr als %1 ausgefüllte Zellen und ist damit zu groß für eine Klassenliste.")
        .arg(QLocale(QLocale::German).toString(IMPORT_MAX_CELLS));
}

QString cell_too_long_text(const QString &where)
{
    // Both values go into one arg call, so a "%2" inside a sheet name in `where` is not taken for
    // a placeholder.
    return QStringLiteral("In %1 steht ein Eintrag mit mehr als %2 Zeichen – so lang ist kein Name.")
        .arg(where, QLocale(QLocale::German).toString(IMPORT_MAX_CELL_CHARS));
}

QString damaged_text()
{
    return QStringLiteral("Die Datei ist beschädigt oder unvollständig und lässt sich nicht als Tabelle lesen.");
}

QString encrypted_text()
{
    return QStringLiteral("Die Datei ist mit einem Kennwort geschützt. Bitte die Tabelle ohne Kennwort speichern und "
                          "erneut importieren.");
}

QString unpacked_too_large_text()
{
    return QStringLiteral("Die Datei würde entpackt mehr als %1 MB ergeben und ist damit zu groß für eine "
                          "Klassenliste.")
        .arg(IMPORT_MAX_UNPACKED_BYTES / (1024 * 1024));
}

QString not_a_table_text()
{
    return QStringLiteral("Die Datei ist keine Tabelle. Gelesen werden Excel-Arbeitsmappen (.xlsx), "
                          "LibreOffice-Tabellen (.ods) sowie CSV- und Textdateien.");
}

QString number_as_shown(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The bound keeps the cast within the range of qint64.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as "0,3".
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

QString iso_date_as_shown(QStringView text)
{
    const QDate date = QDate::fromString(text.left(10).toString(), Qt::ISODate);
    // The eleventh character must separate a time: "2014-03-09T00:00:00" becomes "09.03.2014",
    // while "2014-03-091" and the impossible "2014-02-30" are returned as they came.
    if (!date.isValid() || (text.size() > 10 && text[10] != u'T' && text[10] != u' '))
        return text.toString();
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

bool RowBudget::take_row(qsizetype cells, QString *error)
{
    ++rows_;
    cells_ += cells;
    // The row is counted before the test, so exactly the allowed number still passes; with two
    // sheets added that is IMPORT_MAX_ROWS + 2. The counters run on from sheet to sheet.
    if (rows_ > IMPORT_MAX_ROWS + sheets_) {
        if (error)
            *error = too_many_rows_text();
        return false;
    }
    if (cells_ > IMPORT_MAX_CELLS) {
        if (error)
            *error = too_many_cells_text();
        return false;
    }
    return true;
}

} // namespace import_detail

// ---------------------------------------------------------------- ImportTable

QStringView ImportTable::cell(qsizetype row, ImportColumn kind) const
{
    // The columns stand in order of preference and the choice is made per row: where "Rufname" is
    // empty, the child's "Vorname" is used. Columns beyond the end of a short row read as empty.
    for (const int column : columns[size_t(kind)]) {
        const QStringView text = rows.cell(row, column);
        if (!text.isEmpty())
            return text;
    }
    return QStringView();
}

bool ImportTable::names_pupil(qsizetype row) const
{
    const bool named = !cell(row, ImportColumn::LastName).isEmpty() || !cell(row, ImportColumn::FirstName).isEmpty();
    if (by_heading)
        return named;
    // By position a row needs a second field; in a text file a row of empty
    // fields (";") has always been a pupil without a name.
    return rows.cell_count(row) >= 2 && (text_rules || named);
}

QStringList ImportTable::ignored_headings() const
{
    QStringList out;
    for (qsizetype c = 0; c < heading.size(); ++c) {
        // Asks columns rather than the heading words, so a column read by position is not reported
        // as ignored, whatever its heading says.
        const bool read = std::any_of(columns.begin(), columns.end(), [c](const std::vector<int> &kind) {
            return std::find(kind.begin(), kind.end(), int(c)) != kind.end();
        });
        if (read || heading[c].trimmed().isEmpty())
            continue;
        out.append(heading[c]);
    }
    return out;
}

std::optional<ImportTable> analyse_sheet(ImportSheet sheet, QString *error)
{
    ImportTable table;
    table.sheet_name = sheet.name;
    table.text_rules = sheet.text_rules;
    table.rows = std::move(sheet.rows);
    // Bound after the move, to the rows the table now owns; sheet.rows must not be read from here
    // on.
    const CellRows &rows = table.rows;
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };

    const bool heading_here = !rows.isEmpty() && (!table.text_rules || rows.line(0) == 1);
    if (heading_here && import_detail::row_is_heading(rows, 0)) {
        table.heading = rows.cells(0);
        table.first_row = 1;
        // Per kind: (rank of the heading, column).
        std::array<std::vector<std::pair<int, int>>, IMPORT_COLUMN_KINDS> found;
        QHash<QString, qsizetype> seen;
        for (qsizetype c = 0; c < table.heading.size() && c < IMPORT_MAX_COLUMNS; ++c) {
            const QString word = normalised_heading(table.heading[c]);
            const auto kind = heading_kind(word);
            if (!kind)
                continue;
            // Only the same word twice is refused, compared after normalising: "Name" and "name:"
            // clash. "Name" and "Nachname" are different words of one kind, and both columns are
            // kept.
            const auto earlier = seen.constFind(word);
            if (earlier != seen.constEnd())
                return fail(QStringLiteral("Die Spaltenüberschrift „%1“ steht zweimal in der Kopfzeile (Spalte %2 "
                                           "und Spalte %3). Bitte eine der beiden Spalten umbenennen oder löschen.")
                                .arg(table.heading[c].trimmed())
                                .arg(*earlier + 1)
                                .arg(c + 1));
            seen.insert(word, c);
            found[size_t(kind->first)].emplace_back(kind->second, int(c));
        }
        for (size_t k = 0; k < found.size(); ++k) {
            // Pairs sort by rank first: "Vorname" (rank 1) in column 1 and "Rufname" (rank 0) in
            // column 3 give the columns {3, 1}, the order ImportTable::cell tries them in.
            std::sort(found[k].begin(), found[k].end());
            for (const auto &[rank, column] : found[k])
                table.columns[k].push_back(column);
        }
        const bool last = table.column(ImportColumn::LastName) >= 0;
        const bool first = table.column(ImportColumn::FirstName) >= 0;
        const bool classes = table.column(ImportColumn::ClassName) >= 0;
        // A first line holding "Vorname" has always been skipped as a heading,
        // with the columns by position; it still is unless its headings say
        // more than that.
        const bool old_style = mentions_first_name(rows, 0);
        // "Name;Klasse" and "Rufname;Geschlecht" are read by heading, the second because it lacks
        // the word "Vorname". "Vorname;Geschlecht" has one name column and no class, so it is read
        // by position.
        table.by_heading = (last && first) || ((last || first) && (classes || !old_style));
        // Lists headed "Name;Vorname" have always had the gender in the
        // third column without a heading of its own.
        const auto at = [&table](ImportColumn kind, int column) { return table.column(kind) == column; };
        // A third column with a heading of its own, such as "Telefon", is not taken for the
        // gender.
        if (table.by_heading && table.column(ImportColumn::Gender) < 0 && at(ImportColumn::LastName, 0) &&
            at(ImportColumn::FirstName, 1) && (table.heading.size() < 3 || table.heading[2].trimmed().isEmpty()))
            table.columns[size_t(ImportColumn::Gender)].push_back(2);
        // Reached by a line such as "Klasse;Geschlecht": two known words make it a heading, but
        // none of them names a pupil.
        if (!table.by_heading && !old_style)
            return fail(QStringLiteral("Die Kopfzeile nennt keine Spalte für die Namen. Erwartet werden die Spalten "
                                       "%1.")
                            .arg(column_list_text()));
    }
    // Also replaces what an old-style heading had found, such as a gender column; the heading row
    // itself stays skipped.
    if (!table.by_heading)
        table.columns = {std::vector<int>{0}, std::vector<int>{1}, std::vector<int>{2}, std::vector<int>{}};
    if (rows.size() - table.first_row > IMPORT_MAX_ROWS)
        return fail(import_detail::too_many_rows_text());

    if (table.column(ImportColumn::ClassName) >= 0) {
        QHash<QString, qsizetype> index;
        for (qsizetype r = table.first_row; r < rows.size(); ++r) {
            if (!table.names_pupil(r))
                continue;
            const QString name = table.cell(r, ImportColumn::ClassName).toString();
            auto it = index.find(name);
            if (it == index.end()) {
                // The index is the size before the append, so the first class gets 0 and classes
                // keeps the order of first appearance. Pupils without a class are counted under
                // the empty name.
                it = index.insert(name, table.classes.size());
                table.classes.append({name, 0});
            }
            ++table.classes[*it].pupils;
        }
        // A class column left empty says nothing about classes.
        if (table.classes.size() == 1 && table.classes[0].name.isEmpty())
            table.classes.clear();
    }
    return table;
}

// ---------------------------------------------------------------- reading

namespace {

bool starts_with(const QByteArray &bytes, const char *magic, qsizetype size)
{
    // The size test comes first, so that std::equal never reads past a short file.
    return bytes.size() >= size && std::equal(magic, magic + size, bytes.constData());
}

} // namespace

std::optional<ImportFile> read_import_file(const QString &path, QString *error)
{
    QByteArray bytes;
    bool too_large = false;
    if (!read_file_bounded(path, IMPORT_MAX_BYTES, bytes, error, &too_large)) {
        // Only the size message is replaced; for other failures *error stays as read_file_bounded
        // left it.
        if (too_large && error)
            *error = import_detail::too_large_text();
        return std::nullopt;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Without this test a damaged workbook would fall through to the text reader and come out as
    // nonsense rows. Files with the OLE signature pass, so that read_import_bytes can give its
    // message about passwords and .xls.
    if ((suffix == u"xlsx" || suffix == u"ods") && !starts_with(bytes, "PK", 2) &&
        !starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        if (error)
            *error = QStringLiteral("Die Datei ist keine gültige Excel- oder LibreOffice-Tabelle: Sie ist beschädigt "
                                    "oder trägt nur die Endung „.%1“.")
                         .arg(suffix);
        return std::nullopt;
    }
    return read_import_bytes(bytes, error);
}

std::optional<ImportFile> read_import_bytes(const QByteArray &bytes, QString *error)
{
    // A password-protected workbook is no zip container but an OLE file, as
    // are the old .xls workbooks.
    if (starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        if (error)
            *error = QStringLiteral("Die Datei ist mit einem Kennwort geschützt oder im alten Excel-Format (.xls) "
                                    "gespeichert. Bitte die Tabelle ohne Kennwort als „Excel-Arbeitsmappe (.xlsx)“ "
                                    "speichern und erneut importieren.");
        return std::nullopt;
    }
    if (!starts_with(bytes, "PK\x03\x04", 4) && !starts_with(bytes, "PK\x05\x06", 4))
        return read_text_table(bytes, error);
    import_detail::BoundedZip zip(bytes);
    if (!zip.is_open()) {
        if (error)
            *error = import_detail::damaged_text();
        return std::nullopt;
    }
    // The parts inside decide, not the file name; a container holding both parts is read as xlsx.
    if (zip.contains(QStringLiteral("xl/workbook.xml")))
        return import_detail::read_xlsx(zip, error);
    if (zip.contains(QStringLiteral("content.xml")))
        return import_detail::read_ods(zip, error);
    if (error)
        *error = import_detail::not_a_table_text();
    return std::nullopt;
}

namespace {
// For callers that already know the format: neither the leading bytes nor the parts inside are
// looked at here, so plain text gives the "damaged" message instead of being read as a text table.
std::optional<ImportFile> read_zip(const QByteArray &bytes, QString *error,
                                   std::optional<ImportFile> (*reader)(import_detail::BoundedZip &, QString *))
{
    import_detail::BoundedZip zip(bytes);
    if (!zip.is_open()) {
        if (error)
            *error = import_detail::damaged_text();
        return std::nullopt;
    }
    return reader(zip, error);
}
} // namespace

std::optional<ImportFile> read_xlsx_table(const QByteArray &bytes, QString *error)
{
    return read_zip(bytes, error, import_detail::read_xlsx);
}

std::optional<ImportFile> read_ods_table(const QByteArray &bytes, QString *error)
{
    return read_zip(bytes, error, import_detail::read_ods);
}
