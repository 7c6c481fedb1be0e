#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the class list import into this folder.

The files are committed, so the tests need no Python; run this again only to
change them (Debian: apt-get install python3-openpyxl python3-odf).
"""
import datetime
import os
import struct
import zipfile
import zlib

import openpyxl
from odf.opendocument import OpenDocumentSpreadsheet
from odf.office import Annotation
from odf.table import CoveredTableCell, Table, TableCell, TableColumn, TableRow
from odf.text import P, S, Span

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def school_xlsx():
    """A school office's export: several classes, a date column, an empty row,
    a hidden sheet with content and an empty second sheet."""
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Schüler"
    sheet.append(["Klasse", "Nachname", "Vorname", "Geschlecht", "Geburtsdatum"])
    rows = [
        ("5a", "Öztürk", "Zeynep", "weiblich", datetime.date(2014, 3, 9)),
        ("5a", "Bäcker", "Jonas", "männlich", datetime.date(2013, 11, 2)),
        ("5b", "Weiß", "Lina", "w", datetime.date(2014, 1, 20)),
        (None, None, None, None, None),
        ("5b", "Adler", "Tom", "m", datetime.date(2013, 7, 1)),
        ("5a", "Krüger", "Mia", "w", datetime.date(2014, 5, 5)),
        (7, "Zahl", "Klasse", "d", 41000),
    ]
    for row in rows:
        sheet.append(list(row))
    for cell in sheet["E"][1:]:
        if isinstance(cell.value, (datetime.date, datetime.datetime)):
            cell.number_format = "DD.MM.YYYY"
    book.create_sheet("Leer")
    hidden = book.create_sheet("Intern")
    hidden.append(["Nachname", "Vorname"])
    hidden.append(["Geheim", "Nicht"])
    hidden.sheet_state = "hidden"
    book.save(path("schule.xlsx"))


def two_sheets_xlsx():
    """One class per sheet, without a class column."""
    book = openpyxl.Workbook()
    first = book.active
    first.title = "5a"
    first.append(["Name", "Vorname", "Geschlecht"])
    first.append(["Schmidt", "Anna", "w"])
    first.append(["Ahrens", "Ben", "m"])
    second = book.create_sheet("5b")
    second.append(["Nachname", "Rufname", "Vorname"])
    second.append(["Yilmaz", "Can", "Can Deniz"])
    book.save(path("zwei_blaetter.xlsx"))


XLSX_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
</Types>"""

XLSX_WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Liste" sheetId="1" r:id="rId1"/></sheets></workbook>"""

XLSX_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""

XLSX_STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="[$-407]DD/MM/YYYY"/></numFmts>
<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="10"/></cellXfs>
</styleSheet>"""

# Shared strings: a plain one, one in two formatted runs with a reading hint,
# and one holding markup as its text.
XLSX_SHARED = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="6" uniqueCount="6">
<si><t>Name</t></si><si><t>Vorname</t></si><si><t>Klasse</t></si>
<si><r><rPr><b/></rPr><t>Mül</t></r><r><t>ler</t></r><rPh sb="0" eb="1"><t>ミュ</t></rPh></si>
<si><t>&lt;b&gt;Ida&lt;/b&gt;</t></si>
<si><t xml:space="preserve">  Jan  </t></si>
</sst>"""

# Formulas with their cached values, an inline string, a boolean, a number
# as a date, as a percentage and as a plain number, cells without a
# reference, a row without a number and a cell far to the right.
XLSX_SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>
<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>5</v></c><c r="C2" t="str"><f>"5"&amp;"c"</f><v>5c</v></c></row>
<row r="3"><c r="A3" t="inlineStr"><is><t>Schulz</t></is></c><c r="B3" t="s"><v>4</v></c><c r="C3"><f>2+3</f><v>5</v></c></row>
<row r="5"><c r="A5" s="1"><v>41709</v></c><c r="B5" s="2"><v>0.25</v></c><c r="C5"><v>2.5</v></c></row>
<row><c t="b"><v>1</v></c><c t="inlineStr"><is><t>Eva</t></is></c><c t="e"><v>#NV</v></c><c r="ZZ6" t="inlineStr"><is><t>weit rechts</t></is></c></row>
</sheetData></worksheet>"""


def write_zip(name, parts, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path(name), "w", method) as archive:
        for part, text in parts:
            archive.writestr(part, text)


def formulas_xlsx():
    write_zip("formeln.xlsx", [
        ("[Content_Types].xml", XLSX_TYPES),
        ("xl/workbook.xml", XLSX_WORKBOOK),
        ("xl/_rels/workbook.xml.rels", XLSX_RELS),
        ("xl/styles.xml", XLSX_STYLES),
        ("xl/sharedStrings.xml", XLSX_SHARED),
        ("xl/worksheets/sheet1.xml", XLSX_SHEET),
    ])


def entity_xlsx():
    """A sheet declaring entities that would grow a billion times."""
    sheet = """<?xml version="1.0"?>
<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>&d;</t></is></c><c r="B1" t="inlineStr"><is><t>Ida</t></is></c></row>
</sheetData></worksheet>"""
    write_zip("entitaeten.xlsx", [
        ("[Content_Types].xml", XLSX_TYPES),
        ("xl/workbook.xml", XLSX_WORKBOOK),
        ("xl/_rels/workbook.xml.rels", XLSX_RELS),
        ("xl/worksheets/sheet1.xml", sheet),
    ])


def bomb_xlsx(name, lie):
    """A sheet part that unpacks to 130 MB of blanks. With `lie` the zip's
    headers claim 1,000 bytes."""
    unpacked = 130 * 1024 * 1024
    head = (b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            b'<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>')
    tail = b'</t></is></c></row></sheetData></worksheet>'
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = compressor.compress(head)
    crc = zlib.crc32(head)
    chunk = b" " * (1024 * 1024)
    filler = unpacked - len(head) - len(tail)
    while filler > 0:
        piece = chunk[:min(filler, len(chunk))]
        body += compressor.compress(piece)
        crc = zlib.crc32(piece, crc)
        filler -= len(piece)
    body += compressor.compress(tail) + compressor.flush()
    crc = zlib.crc32(tail, crc)
    write_zip(name, [
        ("[Content_Types].xml", XLSX_TYPES),
        ("xl/workbook.xml", XLSX_WORKBOOK),
        ("xl/_rels/workbook.xml.rels", XLSX_RELS),
    ])
    stated = 1000 if lie else unpacked
    # Appended by hand: zipfile cannot write an entry it did not deflate.
    with open(path(name), "rb") as f:
        data = f.read()
    end = data.rindex(b"PK\x05\x06")
    (_, _, _, _, count, size, offset, _) = struct.unpack("<IHHHHIIH", data[end:end + 22])
    local_offset = offset
    entry = b"xl/worksheets/sheet1.xml"
    local = struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(body), stated, len(entry), 0)
    central_new = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 8, 0, 0x21, crc, len(body), stated,
                              len(entry), 0, 0, 0, 0, 0, local_offset) + entry
    central_old = data[offset:offset + size]
    new_central_offset = local_offset + len(local) + len(entry) + len(body)
    end_record = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, count + 1, count + 1, size + len(central_new),
                             new_central_offset, 0)
    with open(path(name), "wb") as f:
        f.write(data[:offset] + local + entry + body + central_old + central_new + end_record)


def encrypted_entry_xlsx():
    """The workbook part marked as encrypted (general purpose flag bit 0)."""
    write_zip("verschluesselter_teil.xlsx", [
        ("[Content_Types].xml", XLSX_TYPES),
        ("xl/workbook.xml", XLSX_WORKBOOK),
        ("xl/_rels/workbook.xml.rels", XLSX_RELS),
        ("xl/worksheets/sheet1.xml", XLSX_SHEET),
    ], zipfile.ZIP_STORED)
    with open(path("verschluesselter_teil.xlsx"), "rb") as f:
        data = bytearray(f.read())
    for signature, flag_at in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        start = 0
        while True:
            at = data.find(signature, start)
            if at < 0:
                break
            name_at = at + (30 if signature == b"PK\x03\x04" else 46)
            if data[name_at:name_at + 15] == b"xl/workbook.xml":
                data[at + flag_at] |= 1
            start = at + 4
    with open(path("verschluesselter_teil.xlsx"), "wb") as f:
        f.write(bytes(data))


def cell(text=None, repeat=None, value=None, formula=None, note=None, spaces=None):
    attributes = {}
    if repeat:
        attributes["numbercolumnsrepeated"] = repeat
    if value is not None:
        attributes["valuetype"] = "float"
        attributes["value"] = value
    elif text is not None:
        attributes["valuetype"] = "string"
    if formula:
        attributes["formula"] = formula
    c = TableCell(**attributes)
    if note:
        annotation = Annotation()
        annotation.addElement(P(text=note))
        c.addElement(annotation)
    if text is not None:
        p = P()
        if spaces:
            first, second = text.split(" ", 1)
            p.addText(first)
            p.addElement(S(c=spaces))
            p.addElement(Span(text=second))
        else:
            p.addText(text)
        c.addElement(p)
    return c


def school_ods():
    """A LibreOffice list: class column "Lerngruppe", both "Vorname" and
    "Rufname", "m/w", a comment, a formula, repeated rows and columns, and
    the million empty rows LibreOffice writes at the end of a sheet."""
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Tabelle1")
    table.addElement(TableColumn(numbercolumnsrepeated=6))
    rows = [
        [cell("Nachname"), cell("Vorname"), cell("Rufname"), cell("m/w"), cell("Lerngruppe"), cell("Bemerkung")],
        [cell("Öztürk"), cell("Zeynep Ayşe"), cell("Zeynep"), cell("w"), cell("Bio 1"), cell("kommt später", note="Notiz")],
        [cell("von Berg"), cell("Ida Maria"), cell("Ida"), cell("w"), cell("Bio 1")],
        [cell("Nguyen"), cell("Minh"), cell(), cell("m"), cell("Bio 2", formula="of:=\"Bio \"&2")],
        [cell("Lange Name", spaces=3), cell("Tom"), cell("Tom"), cell("m"), cell("Bio 2")],
    ]
    for cells in rows:
        row = TableRow()
        for c in cells:
            row.addElement(c)
        row.addElement(TableCell(numbercolumnsrepeated=1018))
        table.addElement(row)
    empty = TableRow(numberrowsrepeated=2)
    empty.addElement(TableCell(numbercolumnsrepeated=1024))
    table.addElement(empty)
    twice = TableRow(numberrowsrepeated=2)
    for c in [cell("Zwilling"), cell("Paul"), cell(), cell("m"), cell(value="7"), CoveredTableCell()]:
        twice.addElement(c)
    table.addElement(twice)
    tail = TableRow(numberrowsrepeated=1048560)
    tail.addElement(TableCell(numbercolumnsrepeated=1024))
    table.addElement(tail)
    doc.spreadsheet.addElement(table)
    second = Table(name="Leer")
    second.addElement(TableRow())
    doc.spreadsheet.addElement(second)
    doc.save(path("schule.ods"))


def encrypted_ods():
    """An encrypted document: the manifest says its content is encrypted."""
    manifest = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="2048">
<manifest:encryption-data manifest:checksum-type="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k" manifest:checksum="AAAA">
<manifest:algorithm manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" manifest:initialisation-vector="AAAA"/>
</manifest:encryption-data></manifest:file-entry></manifest:manifest>"""
    write_zip("verschluesselt.ods", [
        ("mimetype", "application/vnd.oasis.opendocument.spreadsheet"),
        ("META-INF/manifest.xml", manifest),
        ("content.xml", bytes(range(256)) * 8),
    ])


def text_document_odt():
    """A text document is no table."""
    write_zip("brief.odt", [
        ("mimetype", "application/vnd.oasis.opendocument.text"),
        ("content.xml", '<?xml version="1.0"?><office:document-content '
                        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>'),
    ])


if __name__ == "__main__":
    school_xlsx()
    two_sheets_xlsx()
    formulas_xlsx()
    entity_xlsx()
    bomb_xlsx("entpackt_130mb.xlsx", lie=False)
    bomb_xlsx("entpackt_130mb_kopf_luegt.xlsx", lie=True)
    encrypted_entry_xlsx()
    school_ods()
    encrypted_ods()
    text_document_odt()
