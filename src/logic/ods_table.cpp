// LibreOffice and OpenDocument spreadsheets (.ods): a zip container whose
// content.xml holds every sheet with its rows and cells. Empty rows and
// columns are written once with a repeat count (a sheet ends in a million
// empty rows), so repeats of empty cells cost nothing here.
#include "logic/import_detail.h"
#include "logic/xml_reading.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace import_detail {

namespace {

// Elements and attributes are matched by namespace URI, so the prefixes a file chooses do not
// matter.
const QString OFFICE = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TABLE = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString TEXT = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

qint64 repeat_count(const QXmlStreamAttributes &attributes, const QString &name)
{
    bool ok = false;
    const qint64 count = attributes.value(TABLE, name).toLongLong(&ok);
    // A missing, unreadable, zero or negative count means one. The cap of 2^40 keeps the later
    // additions far from overflowing qint64.
    return ok && count > 1 ? std::min<qint64>(count, qint64(1) << 40) : 1;
}

// What a cell shows when it holds no paragraph of text: its typed value.
QString typed_value(const QXmlStreamAttributes &attributes)
{
    const QStringView type = attributes.value(OFFICE, QStringLiteral("value-type"));
    if (type == u"string")
        return attributes.value(OFFICE, QStringLiteral("string-value")).toString();
    if (type == u"date")
        return iso_date_as_shown(attributes.value(OFFICE, QStringLiteral("date-value")));
    if (type == u"boolean") {
        const QStringView value = attributes.value(OFFICE, QStringLiteral("boolean-value"));
        return value == u"true" || value == u"1" ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
    }
    if (type == u"time")
        return attributes.value(OFFICE, QStringLiteral("time-value")).toString();
    if (type == u"float" || type == u"currency" || type == u"percentage") {
        const QStringView raw = attributes.value(OFFICE, QStringLiteral("value"));
        bool ok = false;
        const double number = raw.toDouble(&ok);
        // A value that is no number is shown as written rather than dropped.
        if (!ok)
            return raw.toString();
        // Percentages are stored as fractions: 0.25 is passed on as 25 and gets " %" after it.
        return type == u"percentage" ? number_as_shown(number * 100) + QStringLiteral(" %") : number_as_shown(number);
    }
    return QString();
}

// Returns false in every case, so a caller can set the message and leave in one statement; `error`
// may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Walks content.xml once as a state machine. start() opens a sheet, row, cell or paragraph, text
// events fill text_, and end() closes them: a finished cell goes into cells_, a finished row from
// there into the last sheet. Nesting is tracked by remembering the depth at which an element
// began.
class ContentReader
{
public:
    ContentReader(const QByteArray &bytes, QList<ImportSheet> &sheets)
        : xml_(bytes)
        , sheets_(sheets)
    {}

    bool read(QString *error)
    {
        while (xml_.next()) {
            if (xml_.is_start()) {
                // Raised before start() and lowered only after end(), so both see the same depth
                // for one element. The comparisons with skip_from_, paragraph_ and sheet_depth_
                // rely on this.
                ++depth_;
                if (!start(error))
                    return false;
            } else if (xml_.is_end()) {
                if (!end(error))
                    return false;
                --depth_;
            } else if (xml_.is_text() && skip_from_ == 0 && paragraph_ > 0) {
                text_.append(xml_.text());
            }
        }
        // The loop ends at the document's end as well as on an error, so the two are told apart
        // here. Sheets read before an error are still in the list then.
        if (xml_.failed())
            return fail(error, damaged_text());
        if (!seen_spreadsheet_)
            return fail(error, not_a_table_text());
        return true;
    }

private:
    bool start(QString *)
    {
        if (skip_from_ != 0)
            return true;
        QXmlStreamReader &xml = xml_.reader();
        const QStringView ns = xml.namespaceUri();
        const QStringView name = xml.name();
        if (in_cell_) {
            if (paragraph_ == 0) {
                if (ns == TEXT && (name == u"p" || name == u"h")) {
                    // Paragraphs of a cell are joined by a line break, with none before the first:
                    // "a" and "b" give "a\nb".
                    if (paragraphs_++ > 0)
                        text_.append(u"\n");
                    paragraph_ = depth_;
                } else {
                    skip_from_ = depth_; // notes, drawings, tables inside a cell
                }
            } else if (ns == TEXT && name == u"s") {
                bool ok = false;
                const qint64 count = xml.attributes().value(TEXT, QStringLiteral("c")).toLongLong(&ok);
                // One element can stand for several spaces: a count of 3 adds three, a missing or
                // unreadable one adds a single space.
                text_.append_spaces(ok && count > 1 ? count : 1);
            } else if (ns == TEXT && (name == u"tab" || name == u"line-break")) {
                text_.append(u" ");
            } else if ((ns == TEXT && (name == u"note" || name == u"ruby-text")) || ns == OFFICE) {
                skip_from_ = depth_; // footnotes and comments are not the cell's text
            }
            return true;
        }
        if (ns == OFFICE && name == u"spreadsheet") {
            // Tables are accepted only after this element has been seen and while no other table
            // is open.
            seen_spreadsheet_ = true;
        } else if (ns == TABLE && name == u"table" && seen_spreadsheet_ && sheet_depth_ == 0) {
            sheet_depth_ = depth_;
            ImportSheet sheet;
            sheet.name = xml.attributes().value(TABLE, QStringLiteral("name")).toString();
            sheets_.append(std::move(sheet));
            budget_.add_sheet();
            row_number_ = 0;
        } else if (ns == TABLE && name == u"table-row" && sheet_depth_ > 0) {
            // Only an open sheet is required, not a certain depth, so rows nested in grouping
            // elements are read too.
            in_row_ = true;
            row_repeat_ = repeat_count(xml.attributes(), QStringLiteral("number-rows-repeated"));
            cells_.clear();
            column_ = 0;
        } else if (ns == TABLE && (name == u"table-cell" || name == u"covered-table-cell") && in_row_) {
            // Covered cells lie under a merged one but still occupy columns; leaving them out
            // would shift every later cell to the left.
            in_cell_ = true;
            const QXmlStreamAttributes attributes = xml.attributes();
            cell_repeat_ = repeat_count(attributes, QStringLiteral("number-columns-repeated"));
            // The attributes belong to the start tag, so the typed value is kept now, though only
            // end_cell() knows whether a paragraph replaces it.
            typed_ = typed_value(attributes);
            text_.clear();
            paragraphs_ = 0;
            paragraph_ = 0;
        }
        return true;
    }

    bool end(QString *error)
    {
        // Must be tested first: inside a skipped element only the depth counts, and its own end
        // tag switches reading on again.
        if (skip_from_ != 0) {
            if (depth_ == skip_from_)
                skip_from_ = 0;
            return true;
        }
        if (in_cell_ && paragraph_ == depth_) {
            paragraph_ = 0;
            return true;
        }
        // Each child of a cell is either a paragraph or skipped, so with neither open this end tag
        // can only be the cell's. Ends of spans inside a paragraph fall through to the last
        // return.
        if (in_cell_ && paragraph_ == 0) {
            // The cell itself ends.
            in_cell_ = false;
            return end_cell(error);
        }
        if (in_row_ && depth_ > 0 && xml_.reader().name() == u"table-row" && xml_.reader().namespaceUri() == TABLE) {
            in_row_ = false;
            return end_row(error);
        }
        // A real depth is at least 1, so a sheet_depth_ of 0 never matches. A sheet that got no
        // rows is dropped again.
        if (sheet_depth_ == depth_) {
            sheet_depth_ = 0;
            if (sheets_.last().rows.isEmpty())
                sheets_.removeLast();
        }
        return true;
    }

    bool end_cell(QString *error)
    {
        const qint64 first = column_;
        // Advanced before any return, so that blank cells also push the following ones to their
        // right column.
        column_ = std::min<qint64>(column_ + cell_repeat_, qint64(1) << 40);
        if (first >= IMPORT_MAX_COLUMNS)
            return true; // far to the right: not read
        // Even an empty paragraph counts as text, and the typed value is then not used.
        const bool from_text = paragraphs_ > 0;
        if (from_text && text_.too_long())
            return fail(error, cell_too_long_text(where()));
        const QString value = from_text ? text_.text() : typed_;
        if (!from_text && value.size() > IMPORT_MAX_CELL_CHARS)
            return fail(error, cell_too_long_text(where()));
        // Blank cells are not stored. After three of them, an "x" has first = 3 and last = 4, and
        // the resize fills columns 0 to 2 with empty strings.
        if (value.trimmed().isEmpty())
            return true;
        const qint64 last = std::min<qint64>(column_, IMPORT_MAX_COLUMNS);
        if (qint64(cells_.size()) < last)
            cells_.resize(size_t(last));
        for (qint64 c = first; c < last; ++c)
            cells_[size_t(c)] = value;
        return true;
    }

    bool end_row(QString *error)
    {
        // Rows without text still count: after an empty row repeated 4 times, the next row gets
        // number 5.
        const qint64 first = row_number_ + 1;
        row_number_ = std::min<qint64>(row_number_ + row_repeat_, qint64(1) << 40);
        if (cells_.empty())
            return true;
        // A repeated row with text stands there that many times; the row
        // bound ends a repeat count beyond any class list.
        for (qint64 r = 0; r < row_repeat_; ++r) {
            // Asked before each copy is stored; a refusal ends the whole import with the error,
            // not just this row.
            if (!budget_.take_row(qsizetype(cells_.size()), error))
                return false;
            CellRows &rows = sheets_.last().rows;
            rows.start_row(int(std::min<qint64>(first + r, INT_MAX)));
            for (const QString &cell : cells_)
                rows.add_cell(cell);
        }
        return true;
    }

    QString where() const
    {
        // Cells end before their row is counted, hence the + 1; for a repeated row this names the
        // first of its copies.
        return QStringLiteral("Tabelle „%1“, Zeile %2").arg(sheets_.last().name).arg(row_number_ + 1);
    }

    BoundedXml xml_;
    // Filled in place, so the caller's list must outlive the reader.
    QList<ImportSheet> &sheets_;
    RowBudget budget_;
    // The outermost element has depth 1, which leaves 0 free to mean "none open" in the depth
    // fields below.
    int depth_ = 0;
    int skip_from_ = 0; // depth of an element whose content is not read
    int sheet_depth_ = 0;
    int paragraph_ = 0;  // depth of the paragraph being read in a cell
    int paragraphs_ = 0; // paragraphs of the current cell so far
    bool seen_spreadsheet_ = false;
    bool in_row_ = false;
    bool in_cell_ = false;
    // Rows finished so far in the current sheet, repeats included; column_ does the same for the
    // cells of the current row.
    qint64 row_number_ = 0;
    qint64 row_repeat_ = 1;
    qint64 column_ = 0;
    qint64 cell_repeat_ = 1;
    std::vector<QString> cells_;
    CellText text_;
    QString typed_;
};

} // namespace

std::optional<ImportFile> read_ods(BoundedZip &zip, QString *error)
{
    if (zip.contains(QStringLiteral("mimetype"))) {
        const auto type = zip.read(QStringLiteral("mimetype"), error);
        if (!type)
            return std::nullopt;
        // Comparing only the beginning also admits types that continue after "spreadsheet", such
        // as templates. A container without this entry is not refused.
        if (!type->trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet")) {
            if (error)
                *error = not_a_table_text();
            return std::nullopt;
        }
    }
    // An encrypted document keeps its parts readable as zip entries but
    // scrambled; the manifest says so.
    if (zip.contains(QStringLiteral("META-INF/manifest.xml"))) {
        const auto manifest = zip.read(QStringLiteral("META-INF/manifest.xml"), error);
        if (!manifest)
            return std::nullopt;
        // Looked for before content.xml is read, so the user hears of the encryption and scrambled
        // bytes never reach the XML reader.
        if (manifest->contains("encryption-data")) {
            if (error)
                *error = encrypted_text();
            return std::nullopt;
        }
    }
    const auto content = zip.read(QStringLiteral("content.xml"), error);
    if (!content)
        return std::nullopt;
    ImportFile file;
    file.format = ImportFormat::Ods;
    // The reader writes straight into file.sheets; when it fails, the partly filled file is
    // discarded with the return.
    ContentReader reader(*content, file.sheets);
    if (!reader.read(error))
        return std::nullopt;
    return file;
}

} // namespace import_detail
