// "Heute abwesend": marked once per class and day, kept over a restart the
// same day, empty on another day, and never a crash on a damaged file.

#include "logic/absence_store.h"
#include "test_env.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The pupils that the tests mark. CLASS sets the order in which absent pupils are expected back,
// whatever order they were marked in.
const Student ANNA(QStringLiteral("Anna"), QStringLiteral("Albers"), QStringLiteral("w"));
const Student BEN(QStringLiteral("Ben"), QStringLiteral("Becker"), QStringLiteral("m"));
const Student CARL(QStringLiteral("Carl"), QStringLiteral("Christ"));
const StudentList CLASS = {ANNA, BEN, CARL};

// Builds the text of a whole absence file, both as input and as expected output. In the second use
// it must match byte for byte, including the indentation and the missing final line break.
// `classes` goes in as raw JSON, so the caller indents its nested lines.
QByteArray file_of(const QDate &day, const QByteArray &classes)
{
    return "{\n  \"date\": \"" + day.toString(Qt::ISODate).toUtf8() + "\",\n  \"classes\": " + classes + "\n}";
}

} // namespace

// Each test that uses the store gets its own TempBase and works on the one shared AbsenceStore.
// Dropping the cache plays the part of a restart: the next question has to be answered from the
// file.
class TestAbsenceStore : public QObject
{
    Q_OBJECT
private slots:
    // The store outlives each test. Without this, marks cached by the previous test could answer
    // instead of the new file.
    void init() { AbsenceStore::instance().forget_cache(); }

    void marks_last_the_day_and_survive_a_restart()
    {
        TempBase base;
        AbsenceStore &store = AbsenceStore::instance();
        QSignalSpy changed(&store, &AbsenceStore::changed);
        QVERIFY(store.absent(QStringLiteral("7c"), CLASS).isEmpty());
        QVERIFY(!QFileInfo::exists(absence_file())); // reading writes nothing

        QString error;
        // Handed over out of order: the class's order counts.
        QVERIFY2(store.set_absent(QStringLiteral("7c"), {CARL, ANNA}, &error), qPrintable(error));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("7c"));
        QCOMPARE(store.absent(QStringLiteral("7c"), CLASS), (StudentList{ANNA, CARL}));
        QVERIFY(store.absent(QStringLiteral("8a"), CLASS).isEmpty());

        store.forget_cache(); // a restart the same day
        QCOMPARE(store.absent(QStringLiteral("7c"), CLASS), (StudentList{ANNA, CARL}));

        QVERIFY(store.set_absent(QStringLiteral("7c"), {}, &error)); // "Alle anwesend"
        store.forget_cache();
        QVERIFY(store.absent(QStringLiteral("7c"), CLASS).isEmpty());
        // A class without marks loses its entry altogether: the file holds "{}", not "7c" with an
        // empty list.
        QCOMPARE(read_bytes(absence_file()), file_of(QDate::currentDate(), "{}"));
    }

    void another_day_counts_as_empty_and_is_dropped_at_the_next_write()
    {
        TempBase base;
        const QByteArray pupils = R"({"7c": [{"firstname": "Ben", "lastname": "Becker", "gender": "m"}]})";
        // Ben is in CLASS exactly as written here, so only yesterday's date can make the answer
        // empty.
        QVERIFY(write_bytes(absence_file(), file_of(QDate::currentDate().addDays(-1), pupils)));
        AbsenceStore &store = AbsenceStore::instance();
        QVERIFY(store.absent(QStringLiteral("7c"), CLASS).isEmpty());

        QVERIFY(store.set_absent(QStringLiteral("8a"), {ANNA}));
        // Yesterday's entry for 7c is gone and the date is today's; only the new mark for 8a
        // remains.
        QCOMPARE(read_bytes(absence_file()),
                 file_of(QDate::currentDate(), "{\n    \"8a\": [\n      {\n        \"firstname\": \"Anna\",\n"
                                               "        \"lastname\": \"Albers\",\n        \"gender\": \"w\"\n"
                                               "      }\n    ]\n  }"));
    }

    void renamed_or_removed_pupils_and_unknown_classes_drop_out()
    {
        TempBase base;
        AbsenceStore &store = AbsenceStore::instance();
        QVERIFY(store.set_absent(QStringLiteral("7c"), {BEN, CARL}));
        QVERIFY(store.set_absent(QStringLiteral("alte Klasse"), {ANNA}));
        // Ben was renamed and Carl left the class since.
        const Student renamed(QStringLiteral("Benjamin"), QStringLiteral("Becker"), QStringLiteral("m"));
        // Anna is in this list but was marked in the other class only, so marks do not spill over.
        // Ben's first name no longer matches, and Carl is not in the list.
        QVERIFY(store.absent(QStringLiteral("7c"), {ANNA, renamed}).isEmpty());
        // Pupils are filtered in the answer, not in the stored marks: with the old Ben back in the
        // list, his mark shows again.
        QCOMPARE(store.absent(QStringLiteral("7c"), {ANNA, BEN}), StudentList{BEN});
    }

    void damaged_files_count_as_empty_and_are_moved_aside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{\"date\": ");
        QTest::newRow("array") << QByteArray("[]");
        // 40 arrays inside each other are well-formed JSON, unlike the cut-off first row.
        QTest::newRow("too deep") << QByteArray(40, '[') + QByteArray(40, ']');
        // The byte 0xff never occurs in valid UTF-8.
        QTest::newRow("not utf-8") << QByteArray("{\"date\": \"\xff\"}");
    }
    void damaged_files_count_as_empty_and_are_moved_aside()
    {
        QFETCH(QByteArray, content);
        TempBase base;
        QVERIFY(write_bytes(absence_file(), content));
        AbsenceStore &store = AbsenceStore::instance();
        capture_stdout([&] { QVERIFY(store.absent(QStringLiteral("7c"), CLASS).isEmpty()); });
        QCOMPARE(read_bytes(absence_file()), content); // reading alone changes nothing
        capture_stdout([&] { QVERIFY(store.set_absent(QStringLiteral("7c"), {BEN})); });
        // The first write keeps the damaged bytes under the longer name, so nothing the file held
        // is lost.
        QCOMPARE(read_bytes(absence_file() + QStringLiteral(".defekt")), content);
        // Read back from disk, to show that the new file is sound and not just the cache.
        store.forget_cache();
        QCOMPARE(store.absent(QStringLiteral("7c"), CLASS), StudentList{BEN});
    }

    void odd_members_are_skipped()
    {
        TempBase base;
        // Two kinds of wrong member: 7c holds a string where a list belongs and counts as empty,
        // while in 8a only the number 1 is skipped and Anna after it still counts.
        QVERIFY(write_bytes(absence_file(),
                            file_of(QDate::currentDate(), R"({"7c": "Ben", "8a": [1, {"firstname": "Anna",)"
                                                          R"( "lastname": "Albers", "gender": "w"}]})")));
        AbsenceStore &store = AbsenceStore::instance();
        QVERIFY(store.absent(QStringLiteral("7c"), CLASS).isEmpty());
        QCOMPARE(store.absent(QStringLiteral("8a"), CLASS), StudentList{ANNA});
    }

    void a_failed_write_is_reported_and_the_marks_still_count()
    {
        TempBase base;
        AbsenceStore &store = AbsenceStore::instance();
        // A first good write, so that there is an old file to compare with.
        QVERIFY(store.set_absent(QStringLiteral("7c"), {ANNA}));
        const QByteArray before = read_bytes(absence_file());
        QString error;
        {
            // The limit must end with this block; it is there to make this one write fail.
            FileSizeLimit limit(16);
            QVERIFY(!store.set_absent(QStringLiteral("7c"), {ANNA, BEN}, &error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(read_bytes(absence_file()), before); // the old file whole
        // This answer comes from memory, as the cache was not dropped. The file still names Anna
        // alone.
        QCOMPARE(store.absent(QStringLiteral("7c"), CLASS), (StudentList{ANNA, BEN}));
    }

    void lines_name_the_absent()
    {
        // With nobody absent there is no line at all, not a bare "Abwesend: ".
        QCOMPARE(absent_line({}), QString());
        QCOMPARE(absent_line({QStringLiteral("Ben B."), QStringLiteral("Lea K.")}),
                 QStringLiteral("Abwesend: Ben B., Lea K."));
        // Names that contain a comma are joined with a semicolon; otherwise "Becker, Ben, Kaiser,
        // Lea" would read like four names.
        QCOMPARE(absent_line({QStringLiteral("Becker, Ben"), QStringLiteral("Kaiser, Lea")}),
                 QStringLiteral("Abwesend: Becker, Ben; Kaiser, Lea"));
        QCOMPARE(without_absent(CLASS, {BEN}), (StudentList{ANNA, CARL}));
    }
};

// Nothing here needs a window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAbsenceStore)
#include "test_absence_store.moc"
