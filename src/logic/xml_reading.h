#pragma once

// Qt's XML reader with the limits the spreadsheet readers need; not for use
// elsewhere.

#include <QByteArray>
#include <QXmlStreamReader>

namespace import_detail {

// Walks an XML part token by token. The parts of a spreadsheet never hold a
// document type declaration, so one is refused (and with it any entity
// declared there), as is nesting deeper than any spreadsheet uses.
class BoundedXml
{
public:
    explicit BoundedXml(const QByteArray &bytes)
        : xml_(bytes)
    {}

    // The next token; false at the end of the document and on any error.
    bool next()
    {
        if (failed_ || xml_.atEnd())
            return false;
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            failed_ = true;
            return false;
        }
        if (token == QXmlStreamReader::StartElement && ++depth_ > MAX_DEPTH) {
            failed_ = true;
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth_;
        return !xml_.hasError();
    }

    // True when the walk ended on an error rather than the document's end.
    bool failed() const { return failed_ || xml_.hasError(); }
    QXmlStreamReader &reader() { return xml_; }
    bool is_start() const { return xml_.isStartElement(); }
    bool is_end() const { return xml_.isEndElement(); }
    bool is_text() const { return xml_.isCharacters(); }
    QStringView name() const { return xml_.name(); }
    QStringView text() const { return xml_.text(); }
    // Held by the caller while it reads values from them.
    QXmlStreamAttributes attributes() const { return xml_.attributes(); }

private:
    static constexpr int MAX_DEPTH = 256;
    QXmlStreamReader xml_;
    int depth_ = 0;
    bool failed_ = false;
};

} // namespace import_detail
