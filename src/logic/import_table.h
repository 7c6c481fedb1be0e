#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

// Class lists as schools hand them out, read into rows of text cells: CSV and
// text files (";", "," or tab, quoted fields, UTF-8, UTF-16 with byte-order
// mark or Windows-1252), Excel workbooks (.xlsx) and LibreOffice spreadsheets
// (.ods). What the reading found out about the file comes with the rows:
// encoding, separator, sheets; analyse_sheet() then finds the heading, the
// columns and the classes. Turning rows into pupils is the class list
// window's business.

// Bounds far above any school's list; past one the file is refused.
inline constexpr qint64 IMPORT_MAX_BYTES = 20 * 1024 * 1024;
inline constexpr qsizetype IMPORT_MAX_ROWS = 100000; // a heading row is not counted
inline constexpr qsizetype IMPORT_MAX_CELL_CHARS = 10000;
inline constexpr qsizetype IMPORT_MAX_CELLS = 3000000;
// Cells to the right of this many columns are not read.
inline constexpr int IMPORT_MAX_COLUMNS = 100;
// What the parts of a spreadsheet's zip container may unpack to, together.
inline constexpr qint64 IMPORT_MAX_UNPACKED_BYTES = 128 * 1024 * 1024;

// Rows of text cells, kept back to back in one buffer so that a list of
// 100,000 pupils costs a few allocations, not a few hundred thousand.
class CellRows
{
public:
    qsizetype size() const { return qsizetype(lines_.size()); }
    bool isEmpty() const { return lines_.empty(); }
    qsizetype cell_count(qsizetype row) const;
    // Empty text for a column beyond the row's end.
    QStringView cell(qsizetype row, qsizetype column) const;
    QStringList cells(qsizetype row) const;
    // Where the row starts in the file: its line (text files) or row number
    // (spreadsheets), counted from 1.
    int line(qsizetype row) const { return lines_[size_t(row)]; }
    qsizetype total_cells() const { return qsizetype(cell_ends_.size()); }

    void reserve(qsizetype rows, qsizetype chars);
    void start_row(int line);
    // Blanks at both ends are dropped; line breaks inside become spaces.
    void add_cell(QStringView text);
    void drop_last_row();

private:
    QString text_;
    std::vector<qsizetype> cell_ends_;  // end of every cell in text_
    std::vector<qsizetype> row_firsts_; // index of every row's first cell
    std::vector<int> lines_;
};

enum class ImportFormat { Text, Xlsx, Ods };

struct ImportSheet
{
    QString name;  // the sheet's name in a spreadsheet; empty for a text file
    CellRows rows; // the rows holding anything, in the file's order
    // Text files: a heading is only looked for in the file's very first line,
    // as class lists have always been read, and a row of empty fields between
    // separators still counts. Spreadsheets: the first row holding anything
    // may be the heading, and rows without a name are skipped.
    bool text_rules = false;
};

struct ImportFile
{
    ImportFormat format = ImportFormat::Text;
    QString encoding; // text files: "UTF-8", "UTF-16" or "Windows-1252"
    QChar separator;  // text files: ';', ',' or '\t'
    // Spreadsheets: the sheets holding anything, in the workbook's order.
    // Text files: exactly one.
    QList<ImportSheet> sheets;
};

// Reads a class list; the content decides how (a spreadsheet's zip
// container, otherwise text), not the file name. Nothing, with a German
// description of the problem in *error, when the file cannot be used.
std::optional<ImportFile> read_import_file(const QString &path, QString *error = nullptr);
std::optional<ImportFile> read_import_bytes(const QByteArray &bytes, QString *error = nullptr);

// The single readers (read_import_bytes picks one).
std::optional<ImportFile> read_text_table(const QByteArray &bytes, QString *error = nullptr);
std::optional<ImportFile> read_xlsx_table(const QByteArray &bytes, QString *error = nullptr);
std::optional<ImportFile> read_ods_table(const QByteArray &bytes, QString *error = nullptr);

enum class ImportColumn { LastName, FirstName, Gender, ClassName };
inline constexpr int IMPORT_COLUMN_KINDS = 4;

struct ClassCount
{
    QString name;     // as written in the class column, blanks stripped; may be empty
    qsizetype pupils; // rows of this class that name a pupil
};

// One sheet with its columns found.
struct ImportTable
{
    QString sheet_name;
    QStringList heading; // the heading row as read; empty without one
    // Columns found by their headings; otherwise by position in the order
    // Name;Vorname;Geschlecht, as class lists have always been read.
    bool by_heading = false;
    // For each column kind the columns read, the preferred heading first; a
    // row whose cell is empty there takes the next one ("Rufname", else
    // "Vorname"). Empty for a kind the sheet has no column of.
    std::array<std::vector<int>, IMPORT_COLUMN_KINDS> columns;
    CellRows rows;           // the sheet's rows, heading included
    qsizetype first_row = 0; // the first row below the heading
    bool text_rules = false;
    // The values of the class column in order of first appearance, each with
    // its number of pupils; empty without a class column.
    QList<ClassCount> classes;

    // The preferred column of a kind, or -1.
    int column(ImportColumn kind) const
    {
        const std::vector<int> &all = columns[size_t(kind)];
        return all.empty() ? -1 : all.front();
    }
    // The row's text of that kind: the first of its columns that is not empty.
    QStringView cell(qsizetype row, ImportColumn kind) const;
    // Whether a row (below the heading) stands for a pupil.
    bool names_pupil(qsizetype row) const;
    // The heading's text of the columns that are not read.
    QStringList ignored_headings() const;
};

// Finds heading, columns and classes of a sheet. Nothing, with a German
// description in *error, when the heading names a column twice or names no
// column for the pupils' names.
std::optional<ImportTable> analyse_sheet(ImportSheet sheet, QString *error = nullptr);

// The headings read as a column, in lower case: "nachname", "vorname", …
QStringList known_headings(ImportColumn kind);
