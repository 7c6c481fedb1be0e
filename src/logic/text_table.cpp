// CSV and text files as spreadsheet programs and school offices write them.
#include "logic/import_detail.h"

#include <QStringDecoder>
#include <array>

namespace {

// Offset of the first byte that strict UTF-8 decoding rejects, or -1.
qsizetype first_invalid_utf8(const QByteArray &bytes)
{
    // Unsigned, because bytes from 0x80 up would be negative where char is signed and fail the
    // range checks below.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // The range allowed for the second byte. Some lead bytes narrow it below; third and fourth
        // bytes always use the full 0x80 to 0xBF.
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they end in the rejecting
        // branch, like stray continuation bytes and everything above 0xF4.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return i;
        }
        // A sequence cut off at the end is invalid at its lead byte; this also keeps the reads
        // below inside the array.
        if (i + length > size)
            return i;
        if (data[i + 1] < low || data[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (data[i + k] < 0x80 || data[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

// Windows-1252, what German Excel writes for "CSV (Trennzeichen-getrennt)".
// Qt decodes it only when built with ICU, so the table is our own: 0x80 to
// 0x9F hold typographic characters, every other byte is Latin-1. The five
// bytes Windows leaves unassigned become the control characters of the same
// number, as web browsers read them.
QString decode_windows_1252(const QByteArray &bytes)
{
    static constexpr std::array<char16_t, 32> high = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // One byte gives exactly one QChar, so the text gets its final size at once and the loop fills
    // every place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // For example, 0x93 takes entry 19 of the table, U+201C, while 0xE4 lies outside it and
        // becomes U+00E4, "ä".
        out[i] = byte >= 0x80 && byte <= 0x9F ? QChar(high[byte - 0x80]) : QChar(byte);
    }
    return text;
}

struct Decoded
{
    QString text;
    QString encoding;
};

// Tries byte-order marks first, then strict UTF-8, then Windows-1252. The order matters: UTF-16
// text usually holds null bytes and would be refused by the check for them, and Windows-1252
// accepts every byte, so nothing after it would ever be tried.
std::optional<Decoded> decode(const QByteArray &bytes, QString *error)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // Marked as UTF-8; a list that is not, all the same, was written by
        // hand in an old editor.
        const QByteArray rest = bytes.sliced(3);
        if (first_invalid_utf8(rest) < 0)
            return Decoded{QString::fromUtf8(rest), QStringLiteral("UTF-8")};
        // With null bytes in it the text is not Windows-1252 either; it matches no UTF-16 mark and
        // ends at the null byte error below.
        if (!rest.contains('\0'))
            return Decoded{decode_windows_1252(rest), QStringLiteral("Windows-1252")};
    }
    const bool little = bytes.startsWith("\xFF\xFE");
    if (little || bytes.startsWith("\xFE\xFF")) {
        // Excel's "Unicode-Text" is UTF-16 with a byte-order mark.
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        QString text = decoder(bytes.sliced(2));
        // The mark takes two bytes, so an odd total means that the last code unit is only half
        // there.
        if (decoder.hasError() || bytes.size() % 2 != 0) {
            if (error)
                *error = QStringLiteral("Die Datei ist als „Unicode-Text“ (UTF-16) gespeichert, enthält aber "
                                        "ungültige Zeichen. Bitte die Liste in der Tabellenkalkulation als "
                                        "„CSV UTF-8“ speichern und erneut importieren.");
            return std::nullopt;
        }
        return Decoded{std::move(text), QStringLiteral("UTF-16")};
    }
    if (bytes.contains('\0')) {
        if (error)
            *error = QStringLiteral("Die Datei enthält Nullbytes und ist deshalb keine Textdatei im Format UTF-8 "
                                    "(vielleicht wurde sie als „Unicode-Text“ gespeichert). Bitte die Liste in der "
                                    "Tabellenkalkulation als „CSV UTF-8“ speichern und erneut importieren.");
        return std::nullopt;
    }
    if (first_invalid_utf8(bytes) < 0)
        return Decoded{QString::fromUtf8(bytes), QStringLiteral("UTF-8")};
    return Decoded{decode_windows_1252(bytes), QStringLiteral("Windows-1252")};
}

bool is_line_end(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The separator found in most of the first lines, outside quotes; on a tie
// the semicolon, then the tab. Class lists have always used ";".
QChar detect_separator(QStringView text)
{
    // In order of preference: the choice at the end replaces a candidate only for a strictly
    // higher count, so a text without any separator gives the semicolon.
    constexpr std::array<char16_t, 3> candidates = {u';', u'\t', u','};
    std::array<int, 3> lines_with{};
    std::array<bool, 3> in_line{};
    bool quoted = false;
    int lines = 0;
    bool line_has_text = false;
    // Only lines with text count toward the 50, so blank lines at the top do not use up the
    // sample.
    for (qsizetype i = 0; i < text.size() && lines < 50; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // A doubled mark inside quotes flips this twice and leaves the state as it was.
            quoted = !quoted;
        } else if (!quoted && is_line_end(c)) {
            // In "\r\n" the '\r' closes the line; the '\n' then closes an empty one, which adds to
            // no count.
            if (line_has_text)
                ++lines;
            for (size_t k = 0; k < candidates.size(); ++k) {
                // Counts lines, not occurrences: for "a;b,c,d" and "e;f" the semicolon has 2 and
                // the comma 1, although there are as many commas as semicolons.
                lines_with[k] += in_line[k] ? 1 : 0;
                in_line[k] = false;
            }
            line_has_text = false;
            continue;
        } else if (!quoted) {
            for (size_t k = 0; k < candidates.size(); ++k)
                in_line[k] = in_line[k] || c == QChar(candidates[k]);
        }
        line_has_text = line_has_text || !c.isSpace();
    }
    // Adds the last line when no line end follows it. After a stop at 50 lines the flags are
    // already cleared and this adds nothing.
    for (size_t k = 0; k < candidates.size(); ++k)
        lines_with[k] += in_line[k] ? 1 : 0;
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k) {
        if (lines_with[k] > lines_with[best])
            best = k;
    }
    return QChar(candidates[best]);
}

// Reads the records of a decoded text into rows. A field that begins with a
// quotation mark runs to the matching one and may hold separators and line
// breaks; "" inside it is one quotation mark. Other fields are taken as they
// stand, quotation marks included.
class RecordReader
{
public:
    RecordReader(QStringView text, QChar separator, CellRows &rows)
        : text_(text)
        , separator_(separator)
        , rows_(rows)
    {}

    // Each pass of the outer loop opens a row and fills it with one record; add() relies on that
    // row being the last one. On an error it returns false at once, and the rows read so far stay
    // in rows_.
    bool read(QString *error)
    {
        import_detail::RowBudget budget;
        budget.add_sheet();
        const qsizetype size = text_.size();
        while (pos_ < size) {
            // Quoted line breaks move line_ on within a record, so the starting line is kept for
            // the row and for error messages.
            const int record_line = line_;
            rows_.start_row(record_line);
            bool blank = true;
            for (;;) {
                const qsizetype field_start = pos_;
                if (!read_field(record_line, error))
                    return false;
                // Looks at the raw text, quotation marks included, so a line holding only "" is
                // not blank.
                blank = blank && text_.sliced(field_start, pos_ - field_start).trimmed().isEmpty();
                if (pos_ < size && text_[pos_] == separator_) {
                    // A separator is always followed by one more field, so "a;" yields "a" and an
                    // empty field, even at the end of the text.
                    ++pos_;
                    // A line of nothing but tabs is blank when the tab separates, whereas ";;"
                    // remains a row of empty cells.
                    blank = blank && separator_.isSpace();
                    continue;
                }
                break;
            }
            skip_line_end();
            if (blank) {
                // Dropped before the budget sees it. Its line end has been counted already, so
                // later rows keep their true line numbers.
                rows_.drop_last_row();
                continue;
            }
            if (!budget.take_row(rows_.cell_count(rows_.size() - 1), error))
                return false;
        }
        return true;
    }

private:
    bool read_field(int record_line, QString *error)
    {
        const qsizetype size = text_.size();
        qsizetype start = pos_;
        // Looks past leading blanks for a quotation mark. The separator is tested before isSpace()
        // because a tab is both; otherwise empty tab-separated fields would be skipped.
        while (start < size && text_[start] != separator_ && !is_line_end(text_[start]) && text_[start].isSpace())
            ++start;
        if (start < size && text_[start] == u'"')
            return read_quoted(start, record_line, error);
        // Starts at pos_ again, not at start, so an unquoted field keeps its leading blanks.
        qsizetype end = pos_;
        while (end < size && text_[end] != separator_ && !is_line_end(text_[end]))
            ++end;
        const QStringView field = text_.sliced(pos_, end - pos_);
        pos_ = end;
        return add(field, record_line, error);
    }

    // Collects the field in buffer_, piece by piece between quotation marks. "Meier ""Max""" gives
    // the pieces Meier and Max, each followed by one mark from a doubled pair; the last mark
    // stands alone and closes the field, leaving Meier "Max".
    bool read_quoted(qsizetype quote, int record_line, QString *error)
    {
        const qsizetype size = text_.size();
        buffer_.clear();
        qsizetype from = quote + 1;
        for (;;) {
            const qsizetype closing = text_.indexOf(u'"', from);
            if (closing < 0) {
                if (error)
                    *error = QStringLiteral("In Zeile %1 beginnt ein Eintrag mit einem Anführungszeichen („\"“), das "
                                            "nicht wieder geschlossen wird.")
                                 .arg(record_line);
                return false;
            }
            append_counting_lines(text_.sliced(from, closing - from));
            if (closing + 1 < size && text_[closing + 1] == u'"') {
                buffer_.append(u'"');
                from = closing + 2;
                continue;
            }
            from = closing + 1;
            break;
        }
        // Anything between the closing mark and the separator belongs to the field.
        qsizetype end = from;
        // For "Anna" B this adds the blank and the B, giving Anna B. Quotation marks in this part
        // have no special meaning.
        while (end < size && text_[end] != separator_ && !is_line_end(text_[end]))
            ++end;
        buffer_.append(text_.sliced(from, end - from));
        pos_ = end;
        return add(buffer_, record_line, error);
    }

    void append_counting_lines(QStringView piece)
    {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            // Counts "\r\n" once, at its '\n', and a lone '\r' as a line end too. A '\r' that ends
            // the piece stands right before a quotation mark, so no '\n' can follow it.
            if (piece[i] == u'\n' || (piece[i] == u'\r' && (i + 1 >= piece.size() || piece[i + 1] != u'\n')))
                ++line_;
        }
        buffer_.append(piece);
    }

    bool add(QStringView field, int record_line, QString *error)
    {
        // The cells already in the row give the index of the next one. Callers have moved pos_
        // past the field by now, so returning true without adding a cell still lets reading go on.
        const qsizetype column = rows_.cell_count(rows_.size() - 1);
        if (column >= IMPORT_MAX_COLUMNS)
            return true; // far to the right: not read
        // The trimmed length decides, so surrounding blanks alone do not make a field too long;
        // the plain size is tested first to spare the trimming.
        if (field.size() > IMPORT_MAX_CELL_CHARS && field.trimmed().size() > IMPORT_MAX_CELL_CHARS) {
            if (error)
                *error = import_detail::cell_too_long_text(QStringLiteral("Zeile %1").arg(record_line));
            return false;
        }
        rows_.add_cell(field);
        return true;
    }

    // Takes one line end, with "\r\n" as a single one, and does nothing at the end of the text. A
    // record stops only at one of these two places, so the outer loop in read() always moves
    // forward.
    void skip_line_end()
    {
        const qsizetype size = text_.size();
        if (pos_ < size && text_[pos_] == u'\r') {
            ++pos_;
            if (pos_ < size && text_[pos_] == u'\n')
                ++pos_;
            ++line_;
        } else if (pos_ < size && text_[pos_] == u'\n') {
            ++pos_;
            ++line_;
        }
    }

    // A view, not a copy: the decoded text must outlive the reader.
    QStringView text_;
    QChar separator_;
    CellRows &rows_;
    QString buffer_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

} // namespace

std::optional<ImportFile> read_text_table(const QByteArray &bytes, QString *error)
{
    // Checked before decoding, so an oversized file costs no further memory.
    if (bytes.size() > IMPORT_MAX_BYTES) {
        if (error)
            *error = import_detail::too_large_text();
        return std::nullopt;
    }
    std::optional<Decoded> decoded = decode(bytes, error);
    if (!decoded)
        return std::nullopt;
    // decode() lets null characters through where the encoding allows them: after a UTF-8 mark,
    // and in UTF-16.
    if (decoded->text.contains(QChar(0))) {
        if (error)
            *error = QStringLiteral("Die Datei enthält Nullzeichen und ist deshalb keine Klassenliste.");
        return std::nullopt;
    }
    ImportFile file;
    file.format = ImportFormat::Text;
    file.encoding = decoded->encoding;
    file.separator = detect_separator(decoded->text);
    ImportSheet sheet;
    sheet.text_rules = true;
    // Only an estimate of the rows: quoted line breaks make it too high, lone '\r' line ends too
    // low.
    sheet.rows.reserve(decoded->text.count(u'\n') + 1, decoded->text.size());
    // The reader fills sheet.rows in place, so the sheet may be moved into the file only after
    // read() has finished.
    RecordReader reader(decoded->text, file.separator, sheet.rows);
    if (!reader.read(error))
        return std::nullopt;
    file.sheets.append(std::move(sheet));
    return file;
}
