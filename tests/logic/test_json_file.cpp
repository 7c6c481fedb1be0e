/*
 * Holds the bounded JSON reader and the writer to their promises: what parses, what is refused and
 * with which German sentence, and what stays on disk after a failure. Parsing is tested on bytes
 * in memory, with nlohmann's own parser as the yardstick for accepted texts. The file tests build
 * an obstacle in a TempBase, such as a pipe, a folder or a size limit, then check that the message
 * fits and that older content is untouched. Limits are passed as a pair, bytes first and nesting
 * depth second.
 */
#include "logic/file_errors.h"
#include "logic/json_file.h"
#include "test_env.h"

#include <QDir>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Wraps inner in the given number of lists: nested(2) is [[1]]. Levels inside inner come on top,
// so nested(4) around an object is five deep.
QByteArray nested(int levels, const QByteArray &inner = "1")
{
    return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
}

// Lists hidden and system files as well, so a temporary file left beside the target by a failed
// write cannot go unnoticed.
QStringList files_in(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

const QString TOO_BIG_FOR_SYSTEM = QStringLiteral("Die Datei wäre größer, als das System an dieser Stelle erlaubt.");

} // namespace

class TestJsonFile : public QObject
{
    Q_OBJECT
private slots:
    // Whatever nlohmann's own parser accepts within the bounds, the bounded
    // reader reads the same, member order and duplicate keys included.
    void parses_like_nlohmann_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("class file") << QByteArray(R"({"class_name": "3a", "students": [{"firstname": "Ä",
            "lastname": "B", "gender": ""}], "presets": {"Chor": [{"firstname": "Ä"}]}})");
        QTest::newRow("scalars at the root") << QByteArray(" \"text\" ");
        // 18446744073709551615 is the largest unsigned 64-bit integer; one more has to become a
        // floating-point number. 1e-400 is too small for a double and turns into zero, whereas
        // 1e400 among the refused texts is an error.
        QTest::newRow("numbers") << QByteArray(
            "[0, -1, 18446744073709551615, 18446744073709551616, 1.5e3, -0.0, 1e-400]");
        // The result is {"b":2,"a":[3],"c":null}: a repeated key keeps its first place and takes
        // the new value, even where a list replaces an object.
        QTest::newRow("duplicate keys: first place, last value")
            << QByteArray(R"({"b": 1, "a": {"x": 1}, "b": 2, "c": null, "a": [3]})");
        QByteArray grown = "{";
        for (int i = 0; i < 20; ++i)
            grown += "\"k" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ", ";
        // k3 and k19 repeat earlier members and change them in place. k20 is new, as the loop ends
        // at k19, and becomes the twenty-first member.
        QTest::newRow("duplicate keys in an object that grew") << grown + R"("k3": "a", "k19": "b", "k20": 0})";
        QTest::newRow("escapes and BOM") << QByteArray("\xEF\xBB\xBF{\"k\\u00e4\": \"\\ud83d\\ude00\\n\", \"\": true}");
        QTest::newRow("empty containers") << QByteArray(R"({"a": {}, "b": [], "c": [{}]})");
    }
    void parses_like_nlohmann()
    {
        QFETCH(QByteArray, text);
        QString error;
        const auto parsed = parse_json_bounded(text, 32, &error);
        QVERIFY2(parsed, qPrintable(error));
        // Comparing the dumps covers the member order and the way numbers are stored, not just
        // equal values.
        QCOMPARE(parsed->dump(), ordered_json::parse(text.constBegin(), text.constEnd()).dump());
    }

    void refuses_what_is_not_json_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // Positions count from 1. In {"a": 1,} the closing brace, where another key was due, is
        // byte 9. The number out of range is reported at its last digit, byte 11, and the lone
        // surrogate at the quote after it, byte 9. Empty input gives 1.
        const QString invalid = QStringLiteral("Die Datei enthält kein gültiges JSON (Fehler an Byte-Position %1).");
        QTest::newRow("trailing comma") << QByteArray(R"({"a": 1,})") << invalid.arg(9);
        QTest::newRow("number out of range") << QByteArray(R"({"a": 1e400})") << invalid.arg(11);
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xff\"]") << invalid.arg(3);
        QTest::newRow("lone surrogate") << QByteArray(R"(["\ud800"])") << invalid.arg(9);
        QTest::newRow("text after the value") << QByteArray("{} {}") << invalid.arg(4);
        QTest::newRow("empty") << QByteArray() << invalid.arg(1);
        QTest::newRow("one level too deep")
            << nested(33) << QStringLiteral("Die Datei ist tiefer verschachtelt als erlaubt (höchstens 32 Ebenen).");
        // These lists are never closed. That the message speaks of depth and not of invalid JSON
        // shows that reading stops at the bound, long before the end of the text.
        QTest::newRow("100000 levels") << QByteArray("{\"deep\":") + QByteArray(100000, '[')
                                       << QStringLiteral(
                                              "Die Datei ist tiefer verschachtelt als erlaubt (höchstens 32 Ebenen).");
    }
    void refuses_what_is_not_json()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QString seen;
        QVERIFY(!parse_json_bounded(text, 32, &seen));
        QCOMPARE(seen, error);
    }

    void depth_bound_is_inclusive()
    {
        // Four lists and an object make five levels, exactly the bound; the number inside does not
        // count as one. With one list more the text is refused.
        const auto at_bound = parse_json_bounded(nested(4, "{\"a\": 1}"), 5);
        QVERIFY(at_bound);
        QCOMPARE(at_bound->dump(), std::string(R"([[[[{"a":1}]]]])"));
        QVERIFY(!parse_json_bounded(nested(5, "{\"a\": 1}"), 5));
        // Brackets inside texts are no nesting.
        QVERIFY(parse_json_bounded("[\"" + QByteArray(100, '[') + "\"]", 1));

        // The writer keeps to the same bound: what it writes can be read back.
        TempBase base;
        const QString path = base.path() + QStringLiteral("/tief.json");
        const ordered_json deepest = *at_bound;
        QString error;
        QVERIFY(write_json_file(path, deepest, 2, &error, {1024, 5}));
        QVERIFY(parse_json_bounded(read_bytes(path), 5));
        const QByteArray written = read_bytes(path);
        // Another list around the five levels makes six. The refusal must leave the file as it
        // was, so the bytes written before are still there.
        QVERIFY(!write_json_file(path, ordered_json::array({deepest}), 2, &error, {1024, 5}));
        QCOMPARE(error, QStringLiteral("Die Daten sind tiefer verschachtelt als erlaubt (höchstens 5 Ebenen)."));
        QCOMPARE(read_bytes(path), written);
        // The deepest branch decides, wherever it stands.
        QVERIFY(!write_json_file(path, ordered_json{{"a", 1}, {"b", deepest}}, 2, &error, {1024, 5}));
    }

    void big_objects_keep_every_member_in_order()
    {
        // Looking for each key among all earlier ones would take about five billion comparisons
        // here. The late k7 has to find the member at index 7 and change it there, so the count
        // stays at 100,000.
        QByteArray text = "{";
        for (int i = 0; i < 100000; ++i)
            text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        text += ",\"k7\":\"last\"}";
        const auto parsed = parse_json_bounded(text, 32);
        QVERIFY(parsed);
        QCOMPARE(parsed->size(), size_t(100000));
        const auto &members = parsed->get_ref<const ordered_json::object_t &>();
        QCOMPARE(members.front().first, std::string("k0"));
        QCOMPARE((members.begin() + 7)->second, ordered_json("last"));
        QCOMPARE(members.back().first, std::string("k99999"));
    }

    void read_bounds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // {path} stands for the file
        // The bound of 4096 bytes is 0.00390625 MB, shown rounded to three significant digits.
        QTest::newRow("one byte over the bound")
            << "big" << QStringLiteral("Die Datei ist größer als erlaubt (höchstens 0.00391 MB).");
        QTest::newRow("sparse 100 MB") << "sparse"
                                       << QStringLiteral("Die Datei ist größer als erlaubt (höchstens 0.00391 MB).");
        QTest::newRow("pipe") << "fifo" << QStringLiteral("„{path}“ ist keine gewöhnliche Datei.");
        QTest::newRow("folder") << "folder" << QStringLiteral("„{path}“ ist ein Ordner, keine Datei.");
        QTest::newRow("missing") << "missing" << QStringLiteral("Die Datei „{path}“ existiert nicht.");
    }
    void read_bounds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        TempBase base;
        const QString path = base.path() + QStringLiteral("/datei.json");
        if (kind == u"big") {
            // A bracket, 4095 blanks and a bracket make 4097 bytes of valid JSON, so nothing but
            // the size can be the reason for the refusal.
            QVERIFY(write_bytes(path, "[" + QByteArray(4095, ' ') + "]"));
        } else if (kind == u"sparse") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(100LL * 1024 * 1024));
        } else if (kind == u"fifo") {
            // Opening a pipe would wait for a writer for ever.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        }
        QString seen;
        QVERIFY(!read_json_file(path, &seen, {4096, 32}));
        QCOMPARE(seen, QString(error).replace(QStringLiteral("{path}"), path));

        if (kind == u"big") {
            bool too_large = false;
            QByteArray bytes("unchanged");
            // A refused read leaves the caller's buffer alone and sets the flag that tells too
            // large from other failures. The second read, with one byte more allowed, succeeds and
            // must also clear the flag again.
            QVERIFY(!read_file_bounded(path, 4096, bytes, nullptr, &too_large));
            QVERIFY(too_large);
            QCOMPARE(bytes, QByteArray("unchanged"));
            QVERIFY(read_file_bounded(path, 4097, bytes, nullptr, &too_large));
            QVERIFY(!too_large);
            QCOMPARE(bytes.size(), 4097);
        }
    }

    // Below 16 KiB Qt keeps written data in a buffer; the failure must still
    // be seen before the new file takes the old one's place.
    void full_disk_keeps_the_old_file_data()
    {
        QTest::addColumn<int>("size");
        // 2048 bytes are over the 1 KiB limit yet can wait in Qt's buffer until it is flushed,
        // whereas 40,960 bytes do not fit the buffer.
        QTest::newRow("2 KiB, buffered size") << 2048;
        QTest::newRow("40 KiB") << 40 * 1024;
    }
    void full_disk_keeps_the_old_file()
    {
        QFETCH(int, size);
        TempBase base;
        const QString path = base.path() + QStringLiteral("/daten/klasse.json");
        QVERIFY(write_json_file(path, ordered_json{{"class_name", "alt"}}, 4));
        const QByteArray before = read_bytes(path);

        QString error;
        bool written = true;
        {
            FileSizeLimit limit(1024);
            written = write_file_atomically(path, QByteArray(size, 'x'), &error);
        }
        QVERIFY(!written);
        QCOMPARE(error, TOO_BIG_FOR_SYSTEM);
        QCOMPARE(read_bytes(path), before);
        QCOMPARE(files_in(base.path() + QStringLiteral("/daten")), QStringList{"klasse.json"});
    }

    void write_failures_in_german_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("error"); // {base} stands for the temporary folder
        QTest::newRow("a file where the folder should be")
            << "file_as_folder"
            << QStringLiteral(
                   "Der Ordner „{base}/a/b“ konnte nicht angelegt werden: „{base}/a“ ist eine Datei, kein Ordner.");
        QTest::newRow("a folder where the file should be")
            << "folder_as_file" << QStringLiteral("„{base}/a/b/c.json“ ist ein Ordner, keine Datei.");
    }
    void write_failures_in_german()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, error);
        TempBase base;
        // In the first case a is a plain file, so the folder a/b cannot be made below it. In the
        // second the target c.json already exists as a folder.
        if (obstacle == u"file_as_folder")
            QVERIFY(write_bytes(base.path() + QStringLiteral("/a"), "x"));
        else
            QVERIFY(QDir().mkpath(base.path() + QStringLiteral("/a/b/c.json")));
        QString seen;
        QVERIFY(!write_file_atomically(base.path() + QStringLiteral("/a/b/c.json"), "{}", &seen));
        QCOMPARE(seen, QString(error).replace(QStringLiteral("{base}"), base.path()));
    }

    void error_numbers_in_german_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("disk full") << ENOSPC
                                   << QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei.");
        QTest::newRow("no right") << EACCES
                                  << QStringLiteral("Es fehlt die Berechtigung für diese Datei oder diesen Ordner.");
        QTest::newRow("missing") << ENOENT << QStringLiteral("Die Datei oder der Ordner existiert nicht.");
        QTest::newRow("read-only disk") << EROFS << QStringLiteral("Der Datenträger ist schreibgeschützt.");
        QTest::newRow("size limit") << EFBIG << TOO_BIG_FOR_SYSTEM;
        // A number without a sentence of its own gives an empty text; the next test shows that the
        // system's words are used in that case.
        QTest::newRow("not one of the common ones") << EPIPE << QString();
    }
    void error_numbers_in_german()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(file_error_text(number), text);
    }

    void system_text_kept_only_as_detail()
    {
        TempBase base;
        const QString path = base.path() + QStringLiteral("/x.json");
        QCOMPARE(describe_write_failure(path, ENOSPC, QStringLiteral("No space left on device")),
                 QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei."));
        QCOMPARE(describe_write_failure(path, EPIPE, QStringLiteral("Broken pipe")),
                 QStringLiteral("Die Datei konnte nicht geschrieben werden (Systemmeldung: Broken pipe)."));
        QVERIFY(write_bytes(path, "{}"));
        // With error number 0 and no system text there is no detail to add, so the plain sentence
        // stands without the bracket.
        QCOMPARE(describe_read_failure(path, 0, QString()), QStringLiteral("Die Datei konnte nicht gelesen werden."));
    }

    void moving_aside_never_replaces_an_earlier_copy()
    {
        TempBase base;
        const QString path = base.path() + QStringLiteral("/settings.json");
        QVERIFY(write_bytes(path, "{kaputt"));
        // With .defekt and .defekt.1 both taken, the next free name is .defekt.2, and the two
        // earlier copies must keep their bytes.
        QVERIFY(write_bytes(path + QStringLiteral(".defekt"), "erste"));
        QVERIFY(write_bytes(path + QStringLiteral(".defekt.1"), "zweite"));
        QString moved_to;
        bool moved = false;
        const QString printed = capture_stdout([&] { moved = move_aside_unreadable(path, &moved_to); });
        QVERIFY(moved);
        QCOMPARE(moved_to, path + QStringLiteral(".defekt.2"));
        QCOMPARE(printed,
                 QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach %1.defekt.2 "
                                "verschoben.\n")
                     .arg(path));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), QByteArray("erste"));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt.1")), QByteArray("zweite"));
        QCOMPARE(read_bytes(moved_to), QByteArray("{kaputt"));
        QVERIFY(!QFileInfo::exists(path));

        // Nothing to keep: an empty file stays, nothing is printed.
        QVERIFY(write_bytes(path, QByteArray()));
        // The result is true although nothing was moved: an empty file has nothing to rescue and
        // does not count as a failure.
        QCOMPARE(capture_stdout([&] { moved = move_aside_unreadable(path); }), QString());
        QVERIFY(moved);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".defekt.3")));
    }
};

QTEST_GUILESS_MAIN(TestJsonFile)
#include "test_json_file.moc"
