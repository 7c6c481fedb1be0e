#pragma once

// Shared by the readers behind import_table.h; not for use elsewhere.

#include "logic/import_table.h"

#include <QBuffer>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <memory>

class QuaZip;

namespace import_detail {

// Whether the row reads as a heading: a first line holding "Vorname" (the
// rule class lists have always been read by), or two cells that name
// columns the import knows.
bool row_is_heading(const CellRows &rows, qsizetype row);

QString too_large_text();
QString too_many_rows_text();
QString too_many_cells_text();
// `where` says where the long entry stands ("Zeile 4", "Tabelle „5a“, Zeile 4").
QString cell_too_long_text(const QString &where);
QString damaged_text();
QString encrypted_text();
QString unpacked_too_large_text();
QString not_a_table_text();

// A spreadsheet's number as a German spreadsheet shows it in a cell with the
// standard format: "5", "2,5", "0,1".
QString number_as_shown(double value);
// A date "2014-03-09" (a time after it is dropped) as "09.03.2014"; other
// text unchanged.
QString iso_date_as_shown(QStringView text);

// Sheet rows are collected here, bounded over all sheets of a file.
class RowBudget
{
public:
    // Room for one heading row per sheet beyond IMPORT_MAX_ROWS.
    void add_sheet() { ++sheets_; }
    // False once more rows or cells were taken than a class list may have;
    // *error then says which bound was passed.
    bool take_row(qsizetype cells, QString *error);

private:
    qsizetype rows_ = 0;
    qsizetype cells_ = 0;
    qsizetype sheets_ = 0;
};

// The parts of a zip container, each unpacked only up to what the whole file
// may still unpack to: the sizes written in the container are checked before
// reading and then, since they may lie, the bytes actually unpacked.
class BoundedZip
{
public:
    explicit BoundedZip(const QByteArray &bytes);
    ~BoundedZip();
    BoundedZip(const BoundedZip &) = delete;
    BoundedZip &operator=(const BoundedZip &) = delete;

    // False when the bytes are no readable zip container.
    bool is_open() const { return open_; }
    bool contains(const QString &name);
    // The whole part; nothing with *error set when it is missing, encrypted,
    // damaged or would unpack beyond the bound.
    std::optional<QByteArray> read(const QString &name, QString *error);

private:
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QuaZip> zip_;
    bool open_ = false;
    qint64 unpacked_ = 0;
};

// The spreadsheet readers behind read_xlsx_table and read_ods_table.
std::optional<ImportFile> read_xlsx(BoundedZip &zip, QString *error);
std::optional<ImportFile> read_ods(BoundedZip &zip, QString *error);

// Text gathered for one spreadsheet cell, cut just past the longest entry
// allowed, so that a huge cell costs no more than that.
class CellText
{
public:
    void clear()
    {
        text_.clear();
        too_long_ = false;
    }
    void append(QStringView piece)
    {
        const qsizetype room = IMPORT_MAX_CELL_CHARS + 1 - text_.size();
        if (piece.size() > room) {
            too_long_ = true;
            piece = piece.first(std::max<qsizetype>(room, 0));
        }
        text_.append(piece);
    }
    void append_spaces(qint64 count)
    {
        const qsizetype room = IMPORT_MAX_CELL_CHARS + 1 - text_.size();
        if (count > room) {
            too_long_ = true;
            count = std::max<qsizetype>(room, 0);
        }
        text_.append(QString(qsizetype(count), u' '));
    }
    const QString &text() const { return text_; }
    bool too_long() const { return too_long_ || text_.size() > IMPORT_MAX_CELL_CHARS; }

private:
    QString text_;
    bool too_long_ = false;
};

} // namespace import_detail
