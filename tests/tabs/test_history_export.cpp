/*
 * Checks the two exports of a pick history, a text file and a PDF, by looking at what actually
 * comes out. The text from build_history_text is compared line by line in memory, then byte for
 * byte after write_text_file has put it on disk. For the PDF, HTML from build_history_pdf_html
 * goes through export_html_to_pdf, pdf_lines reads the text back, and the expected lines must
 * appear from top to bottom. In the table-driven tests a null QString stands for a value that is
 * absent, which is different from an empty one. Tests that write files create a TempBase first and
 * keep it alive to their end.
 */
#include "logic/pdf_layout.h"
#include "tabs/random/history_export.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include "pdf_text.h"

namespace {

// Index of the first line that, with its blanks collapsed, equals `wanted`; -1 if none.
qsizetype find_line(const QStringList &lines, const QString &wanted)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the line is simplified, so a `wanted` with doubled or outer blanks can't match. The
        // whole line has to be equal: "Klasse: 7b" is not found inside a longer line.
        if (lines.at(i).simplified() == wanted)
            return i;
    }
    // -1 lies below every index, so a check such as `at > previous` fails for a missing line as
    // well as for one in the wrong place.
    return -1;
}

// Umlauts, markup and an ampersand: characters that get lost or changed if the text is not escaped
// for HTML or is encoded wrongly on the way into the PDF.
const QStringList ENTRIES{QStringLiteral("Jürgen Müller"), QStringLiteral("<b>Tom</b>"),
                          QStringLiteral("Anna & Ben Öztürk")};

} // namespace

class TestHistoryExport : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before every test function and again before every data row, so each row
    // starts from the reset state.
    void init() { reset_logo_path_for_tests(); }

    void history_text_data()
    {
        QTest::addColumn<QString>("class_name"); // null: no class chosen
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("no_repeat");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("class 7b without repetition")
            << QStringLiteral("7b") << QStringLiteral("Alle") << true << QStringList{"Lena", "Jürgen Müller", "Ömer"}
            << QStringList{"Zufallsauswahl – Tafelmond",
                           "Klasse: 7b",
                           "Geschlechtsfilter: Alle",
                           "Modus: ohne Wiederholung",
                           "",
                           "Verlauf:",
                           "1. Lena",
                           "2. Jürgen Müller",
                           "3. Ömer"};
        // Without a class the "Klasse:" line is left out altogether, not printed empty. A child
        // drawn twice keeps both entries, each with its own number.
        QTest::newRow("no class, with repetition")
            << QString() << QStringLiteral("Nur Mädchen") << false << QStringList{"Anna", "Anna"}
            << QStringList{"Zufallsauswahl – Tafelmond",
                           "Geschlechtsfilter: Nur Mädchen",
                           "Modus: mit Wiederholung",
                           "",
                           "Verlauf:",
                           "1. Anna",
                           "2. Anna"};
        // The "%1" would be replaced if the entry were inserted with arg() and another arg()
        // followed. Markup stays as typed because this export is plain text.
        QTest::newRow("entries taken literally")
            << QStringLiteral("A & B") << QStringLiteral("Nur Jungen") << true << QStringList{"<b>Tom</b> %1"}
            << QStringList{"Zufallsauswahl – Tafelmond",
                           "Klasse: A & B",
                           "Geschlechtsfilter: Nur Jungen",
                           "Modus: ohne Wiederholung",
                           "",
                           "Verlauf:",
                           "1. <b>Tom</b> %1"};
    }
    void history_text()
    {
        QFETCH(QString, class_name);
        QFETCH(QString, filter);
        QFETCH(bool, no_repeat);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, lines);
        // Only a null string becomes nullopt; an empty but non-null one would be passed on as a
        // chosen class.
        const std::optional<QString> chosen = class_name.isNull() ? std::nullopt : std::optional(class_name);
        const QString text = build_history_text(chosen, filter, no_repeat, entries);
        // split() keeps empty parts, so the blank line before "Verlauf:" counts, and a newline at
        // the end would show up as one more element.
        QCOMPARE(text.split(u'\n'), lines);
        QVERIFY(!text.endsWith(u'\n'));
    }

    void text_file_on_disk()
    {
        TempBase base;
        const QString path = base.path() + QStringLiteral("/Zufallsauswahl_7b.txt");
        // The file already exists, so the export has to replace it; old bytes left before or after
        // the new text would fail the comparison below.
        QVERIFY(write_bytes(path, "alter, längerer Inhalt, der ganz verschwinden muss\n\n\n"));

        const QString text =
            build_history_text(QStringLiteral("7b"), QStringLiteral("Alle"), true,
                               {QStringLiteral("Lena"), QStringLiteral("Jürgen Müller"), QStringLiteral("Ömer")});
        QString error;
        QVERIFY2(write_text_file(path, text, &error), qPrintable(error));

        // Spelled as UTF-8 bytes, with no byte-order mark and no final newline. A hex escape
        // swallows any hex digits after it, so a name with a, b, c, d, e or f right behind an
        // umlaut needs its literal split there.
        QByteArray expected("Zufallsauswahl \xE2\x80\x93 Tafelmond\n"
                            "Klasse: 7b\n"
                            "Geschlechtsfilter: Alle\n"
                            "Modus: ohne Wiederholung\n"
                            "\n"
                            "Verlauf:\n"
                            "1. Lena\n"
                            "2. J\xC3\xBCrgen M\xC3\xBCller\n"
                            "3. \xC3\x96mer");
#ifdef Q_OS_WIN
        // On Windows the file is expected with CRLF line ends, although build_history_text joins
        // its lines with "\n" alone.
        expected.replace("\n", "\r\n");
#endif
        QCOMPARE(read_bytes(path), expected);
    }

    void text_file_into_missing_folder_fails()
    {
        TempBase base;
        const QString folder = base.path() + QStringLiteral("/weg");
        QString error;
        QVERIFY(!write_text_file(folder + QStringLiteral("/Zufallsauswahl.txt"), QStringLiteral("x"), &error));
        QVERIFY(!error.isEmpty());
        // A failed export must not create the missing folder as a side effect.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void pdf_page_data()
    {
        QTest::addColumn<QString>("class_name"); // null: no class chosen
        QTest::addColumn<QString>("teacher");    // null: setting not stored
        QTest::addColumn<QString>("school");
        QTest::addColumn<QStringList>("subtitle"); // the subtitle lines as shown, in order

        QTest::newRow("neither teacher nor school")
            << QStringLiteral("7b") << QString() << QString() << QStringList{"Klasse: 7b"};
        // A teacher name of blanks is stored but counts as absent: no "Lehrkraft:" line may
        // appear.
        QTest::newRow("only the school") << QStringLiteral("7b") << QStringLiteral("  ")
                                         << QStringLiteral("Grundschule Süd")
                                         << QStringList{"Klasse: 7b", "Schule: Grundschule Süd"};
        QTest::newRow("all three, markup shown literally")
            << QStringLiteral("<i>5a</i>") << QStringLiteral("  Frau <b>Bär</b> ") << QStringLiteral("A & B")
            << QStringList{"Klasse: <i>5a</i>", "Lehrkraft: Frau <b>Bär</b>", "Schule: A & B"};
        QTest::newRow("no class") << QString() << QStringLiteral("Herr Öz") << QString()
                                  << QStringList{"Lehrkraft: Herr Öz"};
    }
    void pdf_page()
    {
        QFETCH(QString, class_name);
        QFETCH(QString, teacher);
        QFETCH(QString, school);
        QFETCH(QStringList, subtitle);
        TempBase base;
        // build_history_pdf_html receives only class and entries, so teacher and school have to be
        // in the settings before it is called.
        if (!teacher.isNull())
            set_setting("teacher_name", teacher.toStdString());
        if (!school.isNull())
            set_setting("school_name", school.toStdString());

        const std::optional<QString> chosen = class_name.isNull() ? std::nullopt : std::optional(class_name);
        const QString path = base.path() + QStringLiteral("/Zufallsauswahl.pdf");
        QString error;
        QVERIFY2(export_html_to_pdf(build_history_pdf_html(chosen, ENTRIES), path, &error), qPrintable(error));
        QVERIFY(read_bytes(path).startsWith("%PDF-"));

        const auto lines = pdf_lines(path);
        QVERIFY2(lines, "pdftotext failed");
        const QString all = lines->join(u'\n');

        const qsizetype title_at = find_line(*lines, QStringLiteral("Zufallsauswahl – Verlauf"));
        QVERIFY2(title_at >= 0, qPrintable(all));
        QVERIFY(find_line(*lines, QStringLiteral("Stand: ") +
                                      QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))) > title_at);

        // Subtitle lines in order, and nothing for an absent value.
        qsizetype previous = title_at;
        for (const QString &line : subtitle) {
            const qsizetype at = find_line(*lines, line);
            // The strict comparison checks presence and order at once: a missing line gives -1, a
            // misplaced one an index not above `previous`.
            QVERIFY2(at > previous, qPrintable(line + QStringLiteral("\n---\n") + all));
            previous = at;
        }
        // Labels are searched in the whole page, so no entry in ENTRIES may contain one. In the
        // "no class" row only "Lehrkraft:" may be found.
        for (const QString &label :
             {QStringLiteral("Klasse:"), QStringLiteral("Lehrkraft:"), QStringLiteral("Schule:")}) {
            const bool expected = std::any_of(subtitle.cbegin(), subtitle.cend(),
                                              [&](const QString &line) { return line.startsWith(label); });
            QCOMPARE(all.contains(label), expected);
        }

        // The table: header, then one numbered row per entry, in order.
        const qsizetype header_at = find_line(*lines, QStringLiteral("Nr. Gezogenes Kind"));
        QVERIFY2(header_at > previous, qPrintable(all));
        previous = header_at;
        for (qsizetype i = 0; i < ENTRIES.size(); ++i) {
            // The name goes in with the last arg(), so a percent sign in it would stay as it is.
            // The first row reads "1. Jürgen Müller".
            const qsizetype at = find_line(*lines, QStringLiteral("%1. %2").arg(i + 1).arg(ENTRIES.at(i)));
            QVERIFY2(at > previous, qPrintable(ENTRIES.at(i) + QStringLiteral("\n---\n") + all));
            previous = at;
        }
        QVERIFY(find_line(*lines, QStringLiteral("Erstellt mit Tafelmond – Zufallsgenerator")) > previous);
    }
};

// Q_OBJECT sits in a .cpp file here, so the generated moc code has to be included at the end,
// after the class.
QTEST_MAIN(TestHistoryExport)
#include "test_history_export.moc"
