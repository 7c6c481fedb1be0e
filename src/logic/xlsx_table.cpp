// Excel workbooks (.xlsx): a zip container of XML parts. The workbook names
// the sheets, its relations say in which part each sheet stands, texts are
// kept once in the shared strings and number formats in the styles.
#include "logic/import_detail.h"
#include "logic/xml_reading.h"

#include <QDate>
#include <QHash>
#include <vector>

namespace import_detail {

namespace {

// One sheet as the workbook part lists it. The relation is the key into the map that
// parse_relations fills; it stays empty when the element has no id attribute in a namespace.
struct SheetEntry
{
    QString name;
    QString relation;
    bool hidden = false;
};

// The sheets keep the order of the workbook part, and read_xlsx hands them on in that order. The
// date base is a setting of the whole workbook, so it is kept here and not per sheet.
struct Workbook
{
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
};

// The target is kept as written and has to pass through part_name before it names a part of the
// zip. The type is compared by its ending alone, because the address in front of it differs
// between the variants of the format.
struct Relation
{
    QString target;
    QString type;
};

// How a bare number in a cell is to be shown: as it is, as a calendar date, or multiplied by 100
// with a percent sign.
enum class NumberKind { Plain, Date, Percent };

// Returns false in every case, so that a parser can set the message and leave in one statement,
// also as "ok || fail(...)". The caller may pass null when it wants no message.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Sets no error text itself; read_xlsx does that for this function and parse_relations together.
// Elements are recognised by their local name, wherever they stand in the part.
bool parse_workbook(const QByteArray &bytes, Workbook &book)
{
    BoundedXml xml(bytes);
    while (xml.next()) {
        if (!xml.is_start())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"workbookPr") {
            // A missing attribute gives an empty view, which equals neither spelling, so the
            // workbook then uses the 1900 count.
            const QStringView value = attributes.value(QLatin1StringView("date1904"));
            book.date1904 = value == u"1" || value == u"true";
        } else if (xml.name() == u"sheet") {
            SheetEntry entry;
            entry.name = attributes.value(QLatin1StringView("name")).toString();
            const QStringView state = attributes.value(QLatin1StringView("state"));
            entry.hidden = state == u"hidden" || state == u"veryHidden";
            // The relation's id stands in the relationships namespace,
            // whatever prefix the file gives it.
            for (const QXmlStreamAttribute &attribute : attributes) {
                // An attribute without a prefix has an empty namespace, so a plain "id" is passed
                // over and only the qualified one is taken as the relation.
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    entry.relation = attribute.value().toString();
            }
            // Checked before adding, so 10000 sheets are accepted and the next one makes the whole
            // workbook count as damaged.
            if (book.sheets.size() >= 10000)
                return false;
            book.sheets.push_back(std::move(entry));
        }
    }
    // The loop ends in the same way at the document's end and on an error; failed() tells the two
    // apart.
    return !xml.failed();
}

// Fills the map from relation id to target and type. When an id comes twice, the later entry
// replaces the earlier one.
bool parse_relations(const QByteArray &bytes, QHash<QString, Relation> &relations)
{
    BoundedXml xml(bytes);
    while (xml.next()) {
        if (!xml.is_start() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (relations.size() >= 10000)
            return false;
        relations.insert(attributes.value(QLatin1StringView("Id")).toString(),
                         {attributes.value(QLatin1StringView("Target")).toString(),
                          attributes.value(QLatin1StringView("Type")).toString()});
    }
    return !xml.failed();
}

// A relation's target as a part name: relative to xl/, or from the root
// when it starts with "/"; "." and ".." steps resolved.
QString part_name(const QString &target)
{
    QStringList parts;
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/styles.xml" becomes
    // "xl/styles.xml", and "../docs/a.xml" becomes "docs/a.xml".
    const QString path = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    for (const QString &step : path.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"..") {
            // A ".." with nothing left to remove is dropped, so the name cannot climb above the
            // root of the container.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (step != u".") {
            parts.append(step);
        }
    }
    return parts.join(u'/');
}

// Cells refer to these texts by position, so each "si" element adds one entry even when it is
// empty; leaving one out would shift the texts of the cells after it. Text formatted in several
// runs comes as several "t" elements, which are joined into one entry.
bool parse_shared_strings(const QByteArray &bytes, std::vector<CellText> &strings, QString *error)
{
    BoundedXml xml(bytes);
    CellText current;
    bool in_item = false, in_text = false;
    int phonetic = 0; // reading hints above East Asian names are not the text
    while (xml.next()) {
        const QStringView name = xml.name();
        if (xml.is_start()) {
            if (name == u"si") {
                in_item = true;
                current.clear();
            } else if (name == u"rPh") {
                ++phonetic;
            } else if (name == u"t" && in_item && phonetic == 0) {
                // Requiring an open "si" and no open "rPh" leaves text elsewhere in the part, and
                // the reading hints, out of the entry.
                in_text = true;
            }
        } else if (xml.is_text()) {
            if (in_text)
                current.append(xml.text());
        } else if (xml.is_end()) {
            if (name == u"t") {
                in_text = false;
            } else if (name == u"rPh") {
                phonetic = std::max(phonetic - 1, 0);
            } else if (name == u"si") {
                in_item = false;
                // Tested before the entry is stored, so the list holds at most IMPORT_MAX_CELLS
                // texts.
                if (qsizetype(strings.size()) >= IMPORT_MAX_CELLS)
                    return fail(error, too_many_cells_text());
                strings.push_back(current);
            }
        }
    }
    return !xml.failed() || fail(error, damaged_text());
}

// The listed ids count as dates whatever their code; for other ids the format code decides.
// "dd.mm.yyyy" is a date at its first letter, and so is the German "TT.MM.JJJJ", while "hh:mm"
// holds none of the four letters and stays a number.
bool is_date_format(int id, const QString &code)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Letters inside quotes, brackets ([Red], [$-407]) or after a backslash
    // are shown as they stand.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\\') {
            // Skips the character after the backslash. When the backslash is the last character,
            // the index passes the end and the loop stops.
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'[') {
            ++bracket;
        } else if (!quoted && c == u']') {
            bracket = std::max(bracket - 1, 0);
        } else if (!quoted && bracket == 0) {
            const QChar lower = c.toLower();
            if (lower == u'd' || lower == u'y' || lower == u'j' || lower == u't')
                return true;
        }
    }
    return false;
}

// The kind of number of each cell style, by the style's index.
std::vector<NumberKind> parse_styles(const QByteArray &bytes)
{
    // Ids and format codes are gathered first and judged after the loop, so it does not matter
    // whether the codes stand before or after the styles that use them.
    std::vector<NumberKind> kinds;
    QHash<int, QString> codes;
    std::vector<int> format_ids;
    BoundedXml xml(bytes);
    bool in_cell_styles = false;
    while (xml.next()) {
        if (xml.is_start()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == u"numFmt") {
                codes.insert(attributes.value(QLatin1StringView("numFmtId")).toInt(),
                             attributes.value(QLatin1StringView("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                // "xf" elements also stand in the list of named cell styles. Cells index the
                // "cellXfs" list, so counting the others would shift the kinds.
                in_cell_styles = true;
            } else if (xml.name() == u"xf" && in_cell_styles && format_ids.size() < 100000) {
                format_ids.push_back(attributes.value(QLatin1StringView("numFmtId")).toInt());
            }
        } else if (xml.is_end() && xml.name() == u"cellXfs") {
            in_cell_styles = false;
        }
    }
    // Styles only change how numbers look; a damaged part leaves them plain.
    if (xml.failed())
        return kinds;
    // The result is filled from here on, so the early return above gives an empty list and
    // cell_value then treats each style as plain.
    kinds.reserve(format_ids.size());
    for (const int id : format_ids) {
        // An id without a format code of its own yields an empty string here, and is_date_format
        // then goes by the id alone.
        if (is_date_format(id, codes.value(id)))
            kinds.push_back(NumberKind::Date);
        else if (id == 9 || id == 10)
            kinds.push_back(NumberKind::Percent);
        else
            kinds.push_back(NumberKind::Plain);
    }
    return kinds;
}

// "C7" -> 2; -1 when the reference holds no column.
int column_of(QStringView reference)
{
    // Letters are digits of base 26 running from 1 to 26: "AA" gives 1 * 26 + 1 = 27, so column 26
    // counted from 0; "BC" gives 2 * 26 + 3 = 55, so column 54.
    int column = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            column = column * 26 + (u - u'A' + 1);
        else
            break;
        // Three letters reach at most column 18277, so the sum cannot overflow. A longer run gives
        // -1, and parse_sheet then goes by the cell's position.
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// What cell_value needs besides the cell itself. The lists are held by reference, so they must
// outlive the context; read_xlsx keeps both as locals until the last sheet is read.
struct SheetContext
{
    const std::vector<CellText> &strings;
    const std::vector<NumberKind> &number_kinds;
    bool date1904 = false;
};

// The fraction is the time of day and is cut off: 45292.75 becomes 45292 days after the base,
// shown as "01.01.2024". Excel counts a 29 February 1900 that never existed; the base of 30
// December makes the dates from 1 March 1900 on come out right.
QString serial_date(double serial, bool date1904)
{
    // Excel counts days from 30 December 1899 (from 1 January 1904 in old
    // Mac workbooks).
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const QDate date = base.addDays(qint64(std::floor(serial)));
    // When the sum is no valid date, the cell shows the number instead.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : number_as_shown(serial);
}

// What the cell shows, and whether that is longer than an entry may be.
std::pair<QString, bool> cell_value(const SheetContext &context, QStringView type, int style, const CellText &value,
                                    const CellText &inline_text)
{
    // An inline string has its text in an "is" element; the other types are read from the "v"
    // element.
    if (type == u"inlineStr")
        return {inline_text.text(), inline_text.too_long()};
    const QString &raw = value.text();
    // The value is a position in the shared strings. One that is no number or out of range gives
    // an empty text, which parse_sheet treats like a blank cell.
    if (type == u"s") {
        bool ok = false;
        const qlonglong index = raw.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= qlonglong(context.strings.size()))
            return {QString(), false};
        const CellText &shared = context.strings[size_t(index)];
        return {shared.text(), shared.too_long()};
    }
    // Formula results that are text, and error values such as "#DIV/0!", are taken as they stand.
    if (type == u"str" || type == u"e")
        return {raw, value.too_long()};
    if (type == u"b")
        return {raw.trimmed() == u"1" ? QStringLiteral("WAHR") : QStringLiteral("FALSCH"), false};
    if (type == u"d")
        return {iso_date_as_shown(raw.trimmed()), value.too_long()};
    if (raw.isEmpty())
        return {QString(), false};
    bool ok = false;
    const double number = raw.trimmed().toDouble(&ok);
    // A value without a known type that is no number either is kept as text, so the length limit
    // applies to it too.
    if (!ok)
        return {raw, value.too_long()};
    // A cell without a style has -1 here, and the styles part may be absent, damaged or cut short;
    // in these cases the number is plain.
    const NumberKind kind = style >= 0 && size_t(style) < context.number_kinds.size()
                                ? context.number_kinds[size_t(style)]
                                : NumberKind::Plain;
    if (kind == NumberKind::Date)
        return {serial_date(number, context.date1904), false};
    if (kind == NumberKind::Percent)
        return {number_as_shown(number * 100) + QStringLiteral(" %"), false};
    return {number_as_shown(number), false};
}

// Walks the sheet once and collects one row at a time in "cells", which goes to the sheet at the
// row's end. On a failure the sheet may already hold earlier rows; read_xlsx then drops the whole
// file.
bool parse_sheet(const QByteArray &bytes, const SheetContext &context, ImportSheet &sheet, RowBudget &budget,
                 QString *error)
{
    BoundedXml xml(bytes);
    std::vector<QString> cells;
    int row_number = 0;
    int next_column = 0;
    int column = 0;
    int style = -1;
    QString type;
    CellText value, inline_text;
    bool in_data = false, in_row = false, in_cell = false, in_value = false, in_inline = false, in_text = false;
    int phonetic = 0;
    // Captures by reference, so a message names the row being read at the moment of the call.
    const auto where = [&sheet, &row_number] {
        return QStringLiteral("Tabelle „%1“, Zeile %2").arg(sheet.name).arg(row_number);
    };
    while (xml.next()) {
        const QStringView name = xml.name();
        if (xml.is_start()) {
            if (name == u"sheetData") {
                in_data = true;
            } else if (name == u"row" && in_data) {
                in_row = true;
                const int number = xml.attributes().value(QLatin1StringView("r")).toInt();
                // Row numbers are optional in the file. A row without one follows the row before:
                // after row 5 comes 6, and the first row is 1.
                row_number = number > 0 ? number : row_number + 1;
                cells.clear();
                next_column = 0;
            } else if (name == u"c" && in_row) {
                in_cell = true;
                const QXmlStreamAttributes attributes = xml.attributes();
                const int from_reference = column_of(attributes.value(QLatin1StringView("r")));
                // A cell without a usable reference stands directly to the right of the cell
                // before it.
                column = from_reference >= 0 ? from_reference : next_column;
                type = attributes.value(QLatin1StringView("t")).toString();
                bool ok = false;
                style = attributes.value(QLatin1StringView("s")).toInt(&ok);
                if (!ok)
                    style = -1;
                // A cell may have neither "v" nor "is"; without clearing it would take over the
                // text of the cell before.
                value.clear();
                inline_text.clear();
            } else if (in_cell && name == u"v") {
                in_value = true;
            } else if (in_cell && name == u"is") {
                in_inline = true;
            } else if (in_inline && name == u"rPh") {
                ++phonetic;
            } else if (in_inline && name == u"t" && phonetic == 0) {
                in_text = true;
            }
        } else if (xml.is_text()) {
            if (in_value)
                value.append(xml.text());
            else if (in_text)
                inline_text.append(xml.text());
        } else if (xml.is_end()) {
            if (name == u"v") {
                in_value = false;
            } else if (name == u"t") {
                in_text = false;
            } else if (name == u"rPh") {
                phonetic = std::max(phonetic - 1, 0);
            } else if (name == u"is") {
                in_inline = false;
            } else if (name == u"c" && in_cell) {
                in_cell = false;
                // Set before the checks below, so a cell that is skipped still moves the position
                // for one without a reference.
                next_column = column + 1;
                if (column >= IMPORT_MAX_COLUMNS)
                    continue; // far to the right: not read
                auto [text, too_long] = cell_value(context, type, style, value, inline_text);
                if (too_long)
                    return fail(error, cell_too_long_text(where()));
                // Blank cells are not stored, so formatted but empty cells at the end do not
                // lengthen the row.
                if (text.trimmed().isEmpty())
                    continue;
                // Gaps are filled with empty texts: a row with a value in C alone becomes three
                // cells, two of them empty. The list is never shortened here, so cells out of
                // order also find their place.
                if (cells.size() <= size_t(column))
                    cells.resize(size_t(column) + 1);
                cells[size_t(column)] = std::move(text);
            } else if (name == u"row" && in_row) {
                in_row = false;
                // Rows without content are left out; the rows after them keep their own numbers,
                // which start_row receives.
                if (cells.empty())
                    continue;
                // Charged before the row is stored, with the gaps counted as cells.
                if (!budget.take_row(qsizetype(cells.size()), error))
                    return false;
                sheet.rows.start_row(row_number);
                for (const QString &cell : cells)
                    sheet.rows.add_cell(cell);
            } else if (name == u"sheetData") {
                // What follows the cell data is not read, so damage further down in the part does
                // not fail the import.
                break;
            }
        }
    }
    return !xml.failed() || fail(error, damaged_text());
}

} // namespace

// The workbook and its relations come first, since they tell where the other parts stand; shared
// strings and styles come next, because the cells cannot be shown without them. A failure at one
// of these steps or in a visible sheet gives up the whole file.
std::optional<ImportFile> read_xlsx(BoundedZip &zip, QString *error)
{
    const auto workbook_bytes = zip.read(QStringLiteral("xl/workbook.xml"), error);
    if (!workbook_bytes)
        return std::nullopt;
    Workbook book;
    QHash<QString, Relation> relations;
    const auto relation_bytes = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), error);
    if (!relation_bytes)
        return std::nullopt;
    if (!parse_workbook(*workbook_bytes, book) || !parse_relations(*relation_bytes, relations)) {
        if (error)
            *error = damaged_text();
        return std::nullopt;
    }

    // The usual names, used when the relations do not list these parts.
    QString shared_part = QStringLiteral("xl/sharedStrings.xml");
    QString styles_part = QStringLiteral("xl/styles.xml");
    for (const Relation &relation : std::as_const(relations)) {
        if (relation.type.endsWith(u"/sharedStrings"))
            shared_part = part_name(relation.target);
        else if (relation.type.endsWith(u"/styles"))
            styles_part = part_name(relation.target);
    }
    std::vector<CellText> strings;
    // A workbook without texts may lack this part, so its absence is no error.
    if (zip.contains(shared_part)) {
        const auto bytes = zip.read(shared_part, error);
        if (!bytes || !parse_shared_strings(*bytes, strings, error))
            return std::nullopt;
    }
    std::vector<NumberKind> number_kinds;
    if (zip.contains(styles_part)) {
        const auto bytes = zip.read(styles_part, error);
        if (!bytes)
            return std::nullopt;
        number_kinds = parse_styles(*bytes);
    }

    ImportFile file;
    file.format = ImportFormat::Xlsx;
    const SheetContext context{strings, number_kinds, book.date1904};
    // One budget for the whole file, so the sheets share its limits.
    RowBudget budget;
    for (const SheetEntry &entry : book.sheets) {
        const auto relation = relations.constFind(entry.relation);
        // Hidden sheets hold what the workbook needs, not the class list;
        // chart sheets hold no cells.
        if (entry.hidden || relation == relations.constEnd() || !relation->type.endsWith(u"/worksheet"))
            continue;
        const auto bytes = zip.read(part_name(relation->target), error);
        if (!bytes)
            return std::nullopt;
        ImportSheet sheet;
        sheet.name = entry.name;
        budget.add_sheet();
        if (!parse_sheet(*bytes, context, sheet, budget, error))
            return std::nullopt;
        // A sheet without rows is left out. The result can thus hold no sheet at all and still
        // count as read.
        if (!sheet.rows.isEmpty())
            file.sheets.append(std::move(sheet));
    }
    return file;
}

} // namespace import_detail
