// Class lists as schools hand them out: every kind of file read into pupils.
// The spreadsheet fixtures in tests/data/import were made once with
// tests/data/import/make_fixtures.py (openpyxl, odfpy); text files are
// written by the tests themselves.
#include "logic/import_table.h"
#include "tabs/lists/list_import.h"
#include "test_env.h"

#include <QFileInfo>
#include <QtTest>

namespace {
// One string per pupil, "lastname|firstname|gender", in list order, so comparing the result also
// checks the sorting. An empty field still keeps its bar: "Özdemir|Cem|" has no gender, "||" has
// nothing at all.
QStringList describe(const StudentList &students)
{
    QStringList out;
    for (const Student &s : students)
        out << s.lastname() + u'|' + s.firstname() + u'|' + s.gender();
    return out;
}

// Writes the bytes unchanged, which lets tests choose encoding and line ends themselves. A second
// call with the same name in one TempBase writes to the same path, so the earlier content must be
// read before that.
QString write_list(const TempBase &base, const QByteArray &content, const QString &name = QStringLiteral("liste.csv"))
{
    const QString path = base.path() + u'/' + name;
    write_bytes(path, content);
    return path;
}

QString fixture(const QString &name)
{
    // TEST_DATA_DIR must be a macro holding a string literal, since it is joined with "/import/"
    // at compile time.
    return QStringLiteral(TEST_DATA_DIR "/import/") + name;
}

QByteArray utf16le_with_bom(const QString &text)
{
    // size() counts UTF-16 units of two bytes each: "Berg\tIda\n" has 9 units and gives 18 bytes
    // after the two of the mark. utf16() uses the byte order of the machine, so the mark fits on
    // little-endian ones.
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Everything a teacher sees of an import without choosing: the pupils of the
// first sheet, all classes together, and the line under the preview.
struct Imported
{
    StudentList pupils;
    QString info;
    // Names of all sheets the reader returned, although pupils and classes come from the first one
    // alone.
    QStringList sheets;
    QStringList classes; // "name|pupils"
};

// Goes through the import step by step: read the file, analyse its first sheet, collect the
// pupils, build the info line. A failed step returns nullopt and leaves its reason to `error`; a
// file without sheets still counts as a success, with no pupils and no info text.
std::optional<Imported> import_whole(const QString &path, QString *error)
{
    std::optional<ImportFile> file = read_import_file(path, error);
    if (!file)
        return std::nullopt;
    Imported out;
    // as_const keeps the range-based loop from detaching the list if it is a shared Qt container.
    for (const ImportSheet &sheet : std::as_const(file->sheets))
        out.sheets << sheet.name;
    // Has to come before first(), which must not be called on an empty list.
    if (file->sheets.isEmpty())
        return out;
    const std::optional<ImportTable> table = analyse_sheet(file->sheets.first(), error);
    if (!table)
        return std::nullopt;
    for (const ClassCount &entry : table->classes)
        out.classes << entry.name + u'|' + QString::number(entry.pupils);
    // Without a class name, pupils_of returns the pupils of all classes, including those whose
    // class is empty.
    out.pupils = pupils_of(*table);
    // Only the bare file name is passed, so the expected texts do not depend on where the
    // temporary folder lies.
    out.info = import_info_text(QFileInfo(path).fileName(), *file, *table, out.pupils.size());
    return out;
}
} // namespace

// Lists are loaded in two ways here: in one go with load_class_list, where pupils or the refusal
// matter, and in steps with read_import_file, analyse_sheet and pupils_of, where sheets, classes
// or raw cells are looked at. Text input is written as exact bytes per test, workbooks come from
// the fixture folder.
class TestListImport : public QObject
{
    Q_OBJECT
private slots:
    // Semicolon lists in UTF-8 as class lists have always been written, and
    // the other text files a school office hands out.
    void text_lists_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        // The third row has two fields only, so its gender is empty. Özdemir comes last because ö
        // has a higher code point than any letter from a to z.
        QTest::newRow("header, sorted, missing gender")
            << QByteArray("Name;Vorname;Geschlecht\nSchmidt;Anna;w\nAhrens;Ben;m\nÖzdemir;Cem\n")
            << QStringList{"Ahrens|Ben|m", "Schmidt|Anna|w", "Özdemir|Cem|"};
        // One known heading is enough to make the first line a header, and the rows below may have
        // more fields than it does. The last line needs no line end.
        QTest::newRow("VORNAME alone is a header") << QByteArray("VORNAME\nBerg;Ida;w") << QStringList{"Berg|Ida|w"};
        // Only the very first line is tried as a header. After an empty line the heading words are
        // ordinary fields, so "Geschlecht" ends up as a gender.
        QTest::newRow("header after an empty line is a pupil") << QByteArray("\nName;Vorname;Geschlecht\nAdler;Tom;m")
                                                               << QStringList{"Adler|Tom|m", "Name|Vorname|Geschlecht"};
        // A line needs at least two fields to become a pupil, so "Nur ein Feld" is dropped without
        // an error.
        QTest::newRow("one field skipped, fourth ignored, blanks stripped")
            << QByteArray("Nur ein Feld\n  Kraus ; Eva ; w ; extra\n") << QStringList{"Kraus|Eva|w"};
        // A byte-order mark says "UTF-8"; it is no part of a name.
        QTest::newRow("byte-order mark without header")
            << QByteArray("\xEF\xBB\xBFZander;Ole;m\nAbel;Pia;w") << QStringList{"Abel|Pia|w", "Zander|Ole|m"};
        // If the mark stayed in the text, the first heading would be U+FEFF followed by "Name" and
        // would no longer equal "Name".
        QTest::newRow("BOM before a header")
            << QByteArray("\xEF\xBB\xBFName;Vorname\nAbel;Pia") << QStringList{"Abel|Pia|"};
        // The third column has no heading, so its place decides and "w" is taken as the gender.
        // The next row is the counterpart: once that column has a heading of another meaning,
        // place no longer counts.
        QTest::newRow("gender without a heading of its own")
            << QByteArray("Name;Vorname\nBerg;Ida;w\n") << QStringList{"Berg|Ida|w"};
        QTest::newRow("a third column with another heading is no gender")
            << QByteArray("Name;Vorname;Geburtstag\nBerg;Ida;01.02.2014\n") << QStringList{"Berg|Ida|"};
        // CRLF and a lone CR both end a line, even mixed in one file, and the empty line at the
        // end adds no pupil.
        QTest::newRow("CRLF and CR line ends") << QByteArray("Beck;Lia;w\r\nAbt;Max;m\rCarl;Jo;d\r\n\r\n")
                                               << QStringList{"Abt|Max|m", "Beck|Lia|w", "Carl|Jo|d"};
        // Quotation marks around a field are how spreadsheets write it.
        QTest::newRow("quoted fields") << QByteArray("\"Roth\";\"Ina\"") << QStringList{"Roth|Ina|"};
        // A quotation mark opens a quoted field only at the field's start, so O"Neil keeps its
        // mark. Text after the closing mark is appended: "Pia" followed by Marie gives Pia Marie.
        QTest::newRow("quotation marks inside a field are text")
            << QByteArray("O\"Neil;Ina\nAbel;\"Pia\" Marie") << QStringList{"Abel|Pia Marie|", "O\"Neil|Ina|"};
        // Two empty fields are enough for a pupil when columns are read by position. With a
        // heading line such a row is dropped, as a later row of this table shows.
        QTest::newRow("lone semicolon gives a nameless pupil") << QByteArray(";") << QStringList{"||"};
        // Names are compared without case: b, then z, then ä (U+00E4). "zorn" and "Zorn" are
        // equal, so B stays before C as in the file.
        QTest::newRow("code point order, case-insensitive, stable")
            << QByteArray("ähm;A\nzorn;B\nZorn;C\nbauer;D\nÄhm;E")
            << QStringList{"bauer|D|", "zorn|B|", "Zorn|C|", "ähm|A|", "Ähm|E|"};
        // U+1D49C is stored in a QString as the pair D835 DC9C. Compared by UTF-16 unit it would
        // come before U+FB00, by code point it comes after. The literal is split before "bel"
        // because the b would otherwise be read as part of the hex escape.
        QTest::newRow("code points beyond UTF-16 order") << QByteArray("\xF0\x9D\x92\x9C"
                                                                       "bel;A\n\xEF\xAC\x80"
                                                                       "oo;B\nzorn;C")
                                                         << QStringList{"zorn|C|", "\uFB00oo|B|",
                                                                        QString::fromUtf8("\xF0\x9D\x92\x9C"
                                                                                          "bel|A|")};
        // A file without a single pupil is still loaded successfully; the result is an empty list,
        // not an error.
        QTest::newRow("nothing usable") << QByteArray("\n\n  \nNurText\n") << QStringList{};
        // Control characters are kept in the names and do not get the file refused, unlike the NUL
        // byte in refused_with_a_reason.
        QTest::newRow("control characters but valid UTF-8")
            << QByteArray("A\x01;B\x02;\n") << QStringList{QString::fromUtf8("A\x01|B\x02|")};
        QTest::newRow("comma") << QByteArray("Name,Vorname,Geschlecht\nWeiß,Lina,w\nAdler,Tom,m\n")
                               << QStringList{"Adler|Tom|m", "Weiß|Lina|w"};
        // The line of tabs alone has three empty fields; under a heading line it gives no pupil.
        QTest::newRow("tab") << QByteArray("Nachname\tVorname\nWeiß\tLina\n\t\t\nAdler\tTom\n")
                             << QStringList{"Adler|Tom|", "Weiß|Lina|"};
        // Both characters occur in the file, but the semicolon is chosen as separator, so "Müller,
        // Jr." stays one last name.
        QTest::newRow("semicolons win over commas in names") << QByteArray("Name;Vorname\nMüller, Jr.;Hans\nAbel;Pia\n")
                                                             << QStringList{"Abel|Pia|", "Müller, Jr.|Hans|"};
        // Inside quotation marks a comma is text, a CRLF becomes one blank ("Anna Lena") and a
        // doubled mark stands for a single one (Kim "Kimi").
        QTest::newRow("quoted separator, line break and quote")
            << QByteArray("Name,Vorname\r\n\"Meyer, geb. Roth\",\"Anna\r\nLena\"\r\n\"Kim \"\"Kimi\"\"\",Jo\r\n")
            << QStringList{"Kim \"Kimi\"|Jo|", "Meyer, geb. Roth|Anna Lena|"};
        // Headings are matched without regard to case and place, and several words mean the same
        // column. "Bemerkung" is unknown and its column is left out.
        QTest::newRow("columns by heading in any order and case")
            << QByteArray("GESCHL.;rufname;Bemerkung;FAMILIENNAME\nw;Ida;liest gern;Berg\nm;Tom;;Abel\n")
            << QStringList{"Abel|Tom|m", "Berg|Ida|w"};
        // The choice is made per row: Ida's Rufname replaces "Ida Maria", while Tom's is empty and
        // his Vorname is used.
        QTest::newRow("Rufname before Vorname, Vorname when empty")
            << QByteArray("Nachname;Vorname;Rufname\nBerg;Ida Maria;Ida\nAbel;Tom;\n")
            << QStringList{"Abel|Tom|", "Berg|Ida|"};
        // "weiblich" is not shortened to "w": the pupil carries the very text of the cell.
        QTest::newRow("gender kept as typed")
            << QByteArray("Name;Vorname;m/w\nBerg;Ida;weiblich\nAbel;Tom;männlich\nCan;Ela;divers\n")
            << QStringList{"Abel|Tom|männlich", "Berg|Ida|weiblich", "Can|Ela|divers"};
        QTest::newRow("rows without a name are no pupils when read by heading")
            << QByteArray("Klasse;Nachname;Vorname\n5a;;\n5a;Berg;Ida\n") << QStringList{"Berg|Ida|"};
        // These bytes are not valid UTF-8, so the file is read as Windows-1252. The 0x80 tells it
        // from Latin-1, where that byte is a control character and not the euro sign.
        QTest::newRow("Windows-1252 with umlauts, ß and €-row")
            << QByteArray("Name;Vorname\nM\xfcller;J\xf6rg\nGro\xdf;\x80\n\xc4hrens;Ren\xe9\n")
            << QStringList{"Groß|€|", "Müller|Jörg|", "Ährens|René|"};
        // 0x84, 0x93 and 0x96 are the low quote, the high quote and the en dash in Windows-1252.
        // "Anne" starts a new literal because its A would otherwise belong to the hex escape.
        QTest::newRow("Windows-1252 typographic quotes and dashes") << QByteArray("Name;Vorname\n\x84Kim\x93;Jo\x96"
                                                                                  "Anne\n")
                                                                    << QStringList{"„Kim“|Jo–Anne|"};
        QTest::newRow("UTF-16 with byte-order mark, tab-separated")
            << utf16le_with_bom(QStringLiteral("Nachname\tVorname\r\nÖz\tCem\r\nAbel\tPia\r\n"))
            << QStringList{"Abel|Pia|", "Öz|Cem|"};
    }
    void text_lists()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        TempBase base;
        StudentList students;
        QString error;
        // The list is written to a fresh folder for each row and goes through the whole import in
        // one call; the refusal text becomes the failure message.
        QVERIFY2(load_class_list(write_list(base, content), students, &error), qPrintable(error));
        QCOMPARE(describe(students), expected);
    }

    // The line under the preview says what was read.
    void what_was_read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("info");
        QTest::newRow("the old kind of list")
            << QByteArray("Name;Vorname;Geschlecht\nBerg;Ida;w\n")
            << "„liste.csv“: 1 Kind · Zeichensatz: UTF-8 · Trennzeichen: Semikolon · Spalten: Name, Vorname, "
               "Geschlecht";
        // A column used because of its place has no heading to show, so the line names it by
        // number, counted from 1: "Spalte 3".
        QTest::newRow("gender by position") << QByteArray("Name;Vorname\nBerg;Ida;w\n")
                                            << "„liste.csv“: 1 Kind · Zeichensatz: UTF-8 · Trennzeichen: Semikolon · "
                                               "Spalten: Name, Vorname, Spalte 3";
        // Without a heading line the text states the assumed order of columns instead of listing
        // headings. The count also decides between "1 Kind" and "2 Kinder".
        QTest::newRow("no heading") << QByteArray("Berg;Ida;w\nAbel;Tom;m\n")
                                    << "„liste.csv“: 2 Kinder · Zeichensatz: UTF-8 · Trennzeichen: Semikolon · "
                                       "Spalten in der Reihenfolge Name; Vorname; Geschlecht";
        // Used columns are listed by role, not by place: "Klasse" is first in the file but last in
        // the line. A heading with no use appears under "nicht übernommen". The byte 0xE4 makes
        // the file Windows-1252.
        QTest::newRow("school export from German Excel")
            << QByteArray("Klasse;Nachname;Vorname;Geschlecht;Geburtsdatum\n5a;J\xe4ger;Ben;m;01.02.2014\n")
            << "„liste.csv“: 1 Kind · Zeichensatz: Windows-1252 · Trennzeichen: Semikolon · Spalten: Nachname, "
               "Vorname, Geschlecht, Klasse · nicht übernommen: Geburtsdatum";
        // When both headings exist they are named together, the preferred one first, even though
        // Ida's Rufname is empty and her Vorname is taken.
        QTest::newRow("Rufname or Vorname, comma")
            << QByteArray("Name,Vorname,Rufname\nBerg,Ida,\n")
            << "„liste.csv“: 1 Kind · Zeichensatz: UTF-8 · Trennzeichen: Komma · Spalten: Name, Rufname oder "
               "Vorname";
        QTest::newRow("unicode text") << utf16le_with_bom(QStringLiteral("Berg\tIda\n"))
                                      << "„liste.csv“: 1 Kind · Zeichensatz: UTF-16 · Trennzeichen: Tabulator · "
                                         "Spalten in der Reihenfolge Name; Vorname; Geschlecht";
    }
    void what_was_read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, info);
        TempBase base;
        QString error;
        const auto imported = import_whole(write_list(base, content), &error);
        QVERIFY2(imported, qPrintable(error));
        QCOMPARE(imported->info, info);
    }

    void csv_equal_last_names_keep_the_file_order()
    {
        // Long enough that an unstable sort would reorder equal names.
        const QStringList last_names = {"Meier", "abel", "MEIER", "Zahn", "meier", "Abel", "Öz"};
        QByteArray content = "Name;Vorname\n";
        QStringList expected_groups[4]; // abel, meier, zahn, öz
        // 300 rows over 7 spellings: "meier" in three spellings gets 129 rows, "abel" in two gets
        // 86, "Zahn" 43 and "Öz" 42.
        for (int i = 0; i < 300; ++i) {
            const QString last = last_names[i % last_names.size()];
            // The row number serves as first name, which makes the position of each pupil in the
            // file visible after sorting.
            content += last.toUtf8() + ';' + QByteArray::number(i) + '\n';
            const QString key = last.toLower();
            const int group = key == u"abel" ? 0 : key == u"meier" ? 1 : key == u"zahn" ? 2 : 3;
            // Each group collects its rows in file order, whatever their spelling: the first group
            // starts with "abel|1|", "Abel|5|", "abel|8|".
            expected_groups[group] << last + u'|' + QString::number(i) + u'|';
        }
        TempBase base;
        StudentList students;
        QVERIFY(load_class_list(write_list(base, content), students, nullptr));
        // The groups are joined in the order of their lower-case names, a, m, z, ö. A sort that
        // told upper from lower case apart, or mixed up equal names, would give another list.
        QCOMPARE(describe(students), expected_groups[0] + expected_groups[1] + expected_groups[2] + expected_groups[3]);
    }

    // A whole school in one file: the classes in the order they first
    // appear, each with its pupils.
    void school_export_with_classes()
    {
        TempBase base;
        // Each row has a purpose: " 5a " must count as 5a, "Ohne" has no class, and the last row
        // names a class but no pupil.
        const QByteArray content = "Klasse;Nachname;Vorname;Geschlecht\n"
                                   "5b;Weiß;Lina;w\n5a;Öztürk;Zeynep;w\n 5a ;Bäcker;Jonas;m\n;Ohne;Klasse;m\n"
                                   "5b;Adler;Tom;m\n5a;;;\n";
        const QString path = write_list(base, content);
        QString error;
        std::optional<ImportFile> file = read_import_file(path, &error);
        QVERIFY2(file, qPrintable(error));
        const std::optional<ImportTable> table = analyse_sheet(file->sheets.first(), &error);
        QVERIFY2(table, qPrintable(error));
        QStringList classes;
        for (const ClassCount &entry : table->classes)
            classes << entry.name + u'|' + QString::number(entry.pupils);
        // 5b comes first because it appears first in the file. The nameless 5a row is not counted,
        // and pupils without a class form an entry of their own with an empty name.
        QCOMPARE(classes, (QStringList{"5b|2", "5a|2", "|1"}));
        QCOMPARE(describe(pupils_of(*table, QStringLiteral("5a"))), (QStringList{"Bäcker|Jonas|m", "Öztürk|Zeynep|w"}));
        QCOMPARE(describe(pupils_of(*table, QStringLiteral("5b"))), (QStringList{"Adler|Tom|m", "Weiß|Lina|w"}));
        // An empty class name given as argument selects the pupils without a class. Leaving the
        // argument out, as below, selects everyone: 2 + 2 + 1 = 5.
        QCOMPARE(describe(pupils_of(*table, QString())), QStringList{"Ohne|Klasse|m"});
        QCOMPARE(pupils_of(*table).size(), 5);

        // One class, or a class column left empty, is no choice to make.
        for (const QByteArray &single : {QByteArray("Klasse;Name;Vorname\n7c;Berg;Ida\n7c;Abel;Tom\n"),
                                         QByteArray("Klasse;Name;Vorname\n;Berg;Ida\n")}) {
            file = read_import_file(write_list(base, single), &error);
            const auto one = analyse_sheet(file->sheets.first(), &error);
            QVERIFY(one);
            // A single class is still listed, so 7c gives one entry. If no pupil has a class the
            // list is empty, without the entry for an empty name that stands beside 5b and 5a
            // above.
            QCOMPARE(one->classes.size(), single.contains("7c") ? 1 : 0);
        }
    }

    void spreadsheets_data()
    {
        // Names a workbook in the fixture folder. The expected sheets are all those offered, while
        // classes, pupils and info describe the first of them.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("info");
        // Empty and hidden sheets are not offered; the empty row is skipped;
        // a class written as a number reads as shown.
        QTest::newRow("Excel school export")
            << "schule.xlsx" << QStringList{"Schüler"} << QStringList{"5a|3", "5b|2", "7|1"}
            << QStringList{"Adler|Tom|m", "Bäcker|Jonas|männlich", "Krüger|Mia|w",
                           "Weiß|Lina|w", "Zahl|Klasse|d",         "Öztürk|Zeynep|weiblich"}
            << "„schule.xlsx“: 6 Kinder · Tabellenblatt: Schüler · Spalten: Nachname, Vorname, Geschlecht, Klasse · "
               "nicht übernommen: Geburtsdatum";
        // Both sheets are offered but only the pupils of "5a" are read. The sheet's name does not
        // become a class, so the class list is empty.
        QTest::newRow("Excel, one class per sheet")
            << "zwei_blaetter.xlsx" << QStringList{"5a", "5b"} << QStringList{}
            << QStringList{"Ahrens|Ben|m", "Schmidt|Anna|w"}
            << "„zwei_blaetter.xlsx“: 2 Kinder · Tabellenblatt: 5a · Spalten: Name, Vorname, Geschlecht";
        // Rufname where filled, else Vorname; a comment is not the cell's
        // text; a formula gives its value; repeated rows stand as often as
        // repeated; LibreOffice's million empty rows cost nothing.
        QTest::newRow("LibreOffice list")
            << "schule.ods" << QStringList{"Tabelle1"} << QStringList{"Bio 1|2", "Bio 2|2", "7|2"}
            << QStringList{"Lange   Name|Tom|m", "Nguyen|Minh|m",   "von Berg|Ida|w",
                           "Zwilling|Paul|m",    "Zwilling|Paul|m", "Öztürk|Zeynep|w"}
            << "„schule.ods“: 6 Kinder · Tabellenblatt: Tabelle1 · Spalten: Nachname, Rufname oder Vorname, m/w, "
               "Lerngruppe · nicht übernommen: Bemerkung";
    }
    void spreadsheets()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, classes);
        QFETCH(QStringList, expected);
        QFETCH(QString, info);
        QString error;
        const auto imported = import_whole(fixture(file), &error);
        QVERIFY2(imported, qPrintable(error));
        QCOMPARE(imported->sheets, sheets);
        QCOMPARE(imported->classes, classes);
        // Repeated pupils are not merged, so "Zwilling|Paul|m" must come twice, and blanks within
        // a name are kept, as in "Lange   Name".
        QCOMPARE(describe(imported->pupils), expected);
        QCOMPARE(imported->info, info);
    }

    // Cells as the spreadsheet shows them.
    void excel_cells_as_shown()
    {
        QString error;
        std::optional<ImportFile> file = read_import_file(fixture(QStringLiteral("formeln.xlsx")), &error);
        QVERIFY2(file, qPrintable(error));
        QCOMPARE(file->sheets.size(), 1);
        // A reference into `file`, so `file` must not be reassigned while `rows` is in use.
        const CellRows &rows = file->sheets[0].rows;
        QStringList seen;
        for (qsizetype r = 0; r < rows.size(); ++r)
            seen << QString::number(rows.line(r)) + u':' + rows.cells(r).join(u'|');
        QCOMPARE(seen, (QStringList{
                           "1:Name|Vorname|Klasse",
                           "2:Müller|Jan|5c",       // runs joined, reading hint left out, blanks stripped
                           "3:Schulz|<b>Ida</b>|5", // markup is text; a formula's cached value
                           "5:11.03.2014|25 %|2,5", // date, percentage and number formats
                           "6:WAHR|Eva|#NV",        // a row without number; the cell far right is not read
                       }));
        // analyse_sheet works on a copy here, which leaves the sheet behind `rows` as it was read.
        ImportSheet sheet = file->sheets[0];
        const auto table = analyse_sheet(sheet, &error);
        QVERIFY(table);
        // The class cell holds the number 5 and is asked for by its shown text. The match is
        // exact: Jan in "5c" is not included.
        QCOMPARE(describe(pupils_of(*table, QStringLiteral("5"))), QStringList{"Schulz|<b>Ida</b>|"});
    }

    void refused_with_a_reason_data()
    {
        QTest::addColumn<QString>("file"); // a fixture, or written from `content`
        // Empty means the fixture is used as it is. Text starting with "truncate:" names another
        // fixture of which only the beginning is written.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("sparse_size"); // > 0: an empty file of that size instead
        QTest::addColumn<QString>("error");
        const QString nul = QStringLiteral(
            "Die Datei enthält Nullbytes und ist deshalb keine Textdatei im Format UTF-8 (vielleicht wurde sie als "
            "„Unicode-Text“ gespeichert). Bitte die Liste in der Tabellenkalkulation als „CSV UTF-8“ speichern und "
            "erneut importieren.");
        const QString damaged =
            QStringLiteral("Die Datei ist beschädigt oder unvollständig und lässt sich nicht als Tabelle lesen.");
        const QString encrypted = QStringLiteral("Die Datei ist mit einem Kennwort geschützt. Bitte die Tabelle ohne "
                                                 "Kennwort speichern und erneut importieren.");
        // The length is given because the constructor would otherwise stop at the NUL. The 12
        // bytes are eight for "Berg;Ida", the NUL, and three for the rest.
        QTest::newRow("NUL bytes") << "liste.csv" << QByteArray("Berg;Ida\0;w\n", 12) << qint64(0) << nul;
        // In UTF-16 every second byte of such plain letters is zero, so without a mark the file is
        // refused for its NUL bytes.
        const QString utf16 = QStringLiteral("Name;Vorname\nBerg;Ida;w\n");
        QTest::newRow("UTF-16 without byte-order mark")
            << "liste.csv" << QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2) << qint64(0)
            << nul;
        // One line above the limit; bounds_are_inclusive loads the 100,000 that are still
        // accepted.
        QTest::newRow("100001 lines") << "liste.csv" << QByteArray("A;B\n").repeated(100001) << qint64(0)
                                      << QStringLiteral("Die Datei hat mehr als 100.000 Zeilen und ist damit zu groß "
                                                        "für eine Klassenliste.");
        QTest::newRow("100 MB") << "liste.csv" << QByteArray() << qint64(100) * 1024 * 1024
                                << QStringLiteral("Die Datei ist größer als 20 MB und damit zu groß für eine "
                                                  "Klassenliste.");
        // The open field runs on to the end of the file, but the message must name the line where
        // it began, because that is where the mark has to be corrected.
        QTest::newRow("quotation mark never closed")
            << "liste.csv" << QByteArray("Name;Vorname\nBerg;Ida\n\"Abel;Tom\nCan;Ela\n") << qint64(0)
            << QStringLiteral("In Zeile 3 beginnt ein Eintrag mit einem Anführungszeichen („\"“), das nicht wieder "
                              "geschlossen wird.");
        QTest::newRow("entry longer than any name")
            << "liste.csv" << QByteArray("Berg;Ida\nAbel;") + QByteArray(10001, 'x') << qint64(0)
            << QStringLiteral("In Zeile 2 steht ein Eintrag mit mehr als 10.000 Zeichen – so lang ist kein Name.");
        // "Vorname" and "VORNAME" are the same heading, as case does not count. The message quotes
        // the second one as typed and counts columns from 1.
        QTest::newRow("a heading found twice")
            << "liste.csv" << QByteArray("Klasse;Vorname;Name;VORNAME\n5a;Ida;Berg;Ida\n") << qint64(0)
            << QStringLiteral("Die Spaltenüberschrift „VORNAME“ steht zweimal in der Kopfzeile (Spalte 2 und "
                              "Spalte 4). Bitte eine der beiden Spalten umbenennen oder löschen.");
        // "Klasse" and "Geschlecht" make the first line a header, but "Schüler" is not among the
        // accepted name headings. The file is refused rather than read by position.
        QTest::newRow("heading without a name column")
            << "liste.csv" << QByteArray("Klasse;Geschlecht;Schüler\n5a;w;Ida Berg\n") << qint64(0)
            << QStringLiteral("Die Kopfzeile nennt keine Spalte für die Namen. Erwartet werden die Spalten "
                              "„Nachname“ (oder „Name“, „Familienname“) und „Vorname“ (oder „Rufname“).");
        QTest::newRow("damaged zip") << "kaputt.xlsx" << QByteArray("truncate:schule.xlsx") << qint64(0) << damaged;
        QTest::newRow("zip bomb") << "entpackt_130mb.xlsx" << QByteArray() << qint64(0)
                                  << QStringLiteral("Die Datei würde entpackt mehr als 128 MB ergeben und ist damit zu "
                                                    "groß für eine Klassenliste.");
        // The sizes the container states are not trusted.
        QTest::newRow("zip bomb with lying sizes")
            << "entpackt_130mb_kopf_luegt.xlsx" << QByteArray() << qint64(0) << damaged;
        QTest::newRow("encrypted zip part") << "verschluesselter_teil.xlsx" << QByteArray() << qint64(0) << encrypted;
        QTest::newRow("encrypted LibreOffice") << "verschluesselt.ods" << QByteArray() << qint64(0) << encrypted;
        // The leading bytes decide here, not the ending .xlsx. They do not tell a password from
        // the old format, so the message names both.
        QTest::newRow("password-protected Excel")
            << "geschuetzt.xlsx" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0')
            << qint64(0)
            << QStringLiteral("Die Datei ist mit einem Kennwort geschützt oder im alten Excel-Format (.xls) "
                              "gespeichert. Bitte die Tabelle ohne Kennwort als „Excel-Arbeitsmappe (.xlsx)“ "
                              "speichern und erneut importieren.");
        // A sheet that declares entities is turned away as damaged instead of having them
        // expanded.
        QTest::newRow("entities declared in a sheet") << "entitaeten.xlsx" << QByteArray() << qint64(0) << damaged;
        QTest::newRow("a text document") << "brief.odt" << QByteArray() << qint64(0)
                                         << QStringLiteral("Die Datei ist keine Tabelle. Gelesen werden "
                                                           "Excel-Arbeitsmappen (.xlsx), LibreOffice-Tabellen (.ods) "
                                                           "sowie CSV- und Textdateien.");
        // With a spreadsheet ending there is no second attempt as text, although this content
        // would be a valid list under the name liste.csv.
        QTest::newRow("only named like a spreadsheet")
            << "liste.ods" << QByteArray("Name;Vorname\nBerg;Ida\n") << qint64(0)
            << QStringLiteral("Die Datei ist keine gültige Excel- oder LibreOffice-Tabelle: Sie ist beschädigt oder "
                              "trägt nur die Endung „.ods“.");
    }
    void refused_with_a_reason()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(qint64, sparse_size);
        QFETCH(QString, error);
        TempBase base;
        QString path = fixture(file);
        // "truncate:" is 9 characters long, so mid(9) leaves the fixture's name. The fixture must
        // have at least 3000 bytes, as first() may not ask for more than there is.
        if (content.startsWith("truncate:"))
            path = write_list(base, read_bytes(fixture(QString::fromUtf8(content.mid(9)))).first(3000), file);
        else if (!content.isEmpty() || sparse_size > 0)
            path = write_list(base, content, file);
        // resize() extends the empty file without writing 100 MB of data. The block ends before
        // the import starts, so `sparse` is closed by then.
        if (sparse_size > 0) {
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(sparse_size));
        }
        // Tells a missing fixture apart from a refusal by the importer, which would otherwise show
        // up as a confusing difference in the error text.
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // Starts with one pupil so that the size check at the end can show that a refused file
        // leaves the caller's list unemptied.
        StudentList students{Student("X", "Y")};
        QString seen;
        QVERIFY(!load_class_list(path, students, &seen));
        QCOMPARE(seen, error);
        QCOMPARE(students.size(), 1);
    }

    // Counterpart to the refusals: values exactly at a limit must load. The same list is filled
    // three times, so its sizes also show that each load replaces the earlier pupils instead of
    // adding to them.
    void bounds_are_inclusive()
    {
        TempBase base;
        StudentList students;
        QString error;
        QVERIFY2(load_class_list(write_list(base, QByteArray("A;B\n").repeated(100000)), students, &error),
                 qPrintable(error));
        QCOMPARE(students.size(), 100000);
        // A whole school's list: 100,000 pupils under a heading line.
        QVERIFY2(load_class_list(write_list(base, "Name;Vorname;Geschlecht\n" + QByteArray("A;B\n").repeated(100000)),
                                 students, &error),
                 qPrintable(error));
        // The file has 100,001 lines here and is still accepted: the heading line does not count
        // towards the limit.
        QCOMPARE(students.size(), 100000);
        // Exactly 10,000 characters in one field; one more is refused in refused_with_a_reason.
        QVERIFY2(load_class_list(write_list(base, "Berg;" + QByteArray(10000, 'x')), students, &error),
                 qPrintable(error));
        QCOMPARE(students.size(), 1);
    }
};

// Supplies main() and runs the private slots as tests. The generated moc file has to follow
// because the class is declared in this .cpp and not in a header.
QTEST_MAIN(TestListImport)
#include "test_list_import.moc"
