/*
 * Checks how classes and their presets reach the disk and come back. The disk tests open a
 * TempBase, store or plant files below its data/classes folder and compare bytes, records or
 * printed text with what is expected. save_class hands its failure text back through a pointer,
 * while loading and preset saving print theirs, hence the capture_stdout calls. Presets go into an
 * existing class file, so the class has to be written first. The order of names by code point and
 * ClassRecord's handling of JSON are tested in memory.
 */
#include "logic/code_point.h"
#include "logic/file_manager.h"
#include "logic/settings_manager.h"
#include "test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

namespace {
// Puts each pupil into one text, last name first, so that a whole list fits a single QCOMPARE. An
// empty gender leaves the closing bar, as in Berg|Ann|.
QStringList describe(const StudentList &students)
{
    QStringList out;
    for (const Student &s : students)
        out << s.lastname() + u'|' + s.firstname() + u'|' + s.gender();
    return out;
}

// Finds files in all subfolders, hidden ones too, so a leftover of a failed write shows up as an
// extra entry. Sorted, since QDirIterator promises no order and the tests compare whole lists.
QStringList all_files(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}
} // namespace

class TestFileManager : public QObject
{
    Q_OBJECT
private slots:
    void code_point_order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("less");
        QTest::newRow("upper before lower") << "A"
                                            << "b" << true;
        QTest::newRow("umlaut after z") << "\u00e4"
                                        << "z" << false;
        QTest::newRow("prefix first") << "Klasse"
                                      << "Klasse 5" << true;
        QTest::newRow("equal") << "5a"
                               << "5a" << false;
        // U+FB00 is one UTF-16 unit above the surrogates that encode U+1D49C.
        QTest::newRow("private use before astral")
            << QString::fromUtf8("\uFB00") << QString::fromUtf8("\U0001D49C") << true;
        QTest::newRow("astral after private use")
            << QString::fromUtf8("\U0001D49C") << QString::fromUtf8("\uFB00") << false;
        // After the shared x, 0x1D49C is above 0xE000, so the answer is false. By UTF-16 units the
        // first half of the pair, 0xD835, is below 0xE000 and the answer would turn round.
        QTest::newRow("astral after BMP letter")
            << QString::fromUtf8("x\U0001D49C") << QString::fromUtf8("x\uE000") << false;
    }
    void code_point_order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, less);
        QCOMPARE(code_point_less(a, b), less);
        // toUcs4() decodes surrogate pairs and its lists compare element by element, so this
        // second opinion also catches a row whose expected value was typed wrongly.
        QCOMPARE(code_point_less(a, b), a.toUcs4() < b.toUcs4());
    }

    void class_file_bytes_on_disk()
    {
        TempBase base;
        QString error;
        QVERIFY2(save_class(QStringLiteral("3a"), {Student("Jürgen", "Öz", "m")}, &error), qPrintable(error));
        // The exact bytes matter: four spaces of indent, class_name before students, umlauts as
        // plain UTF-8 instead of escapes, and no line break at the end. A changed writer fails
        // here even if its output would still load.
        QCOMPARE(read_bytes(data_dir() + QStringLiteral("/classes/3a.json")),
                 QByteArray("{\n"
                            "    \"class_name\": \"3a\",\n"
                            "    \"students\": [\n"
                            "        {\n"
                            "            \"firstname\": \"Jürgen\",\n"
                            "            \"lastname\": \"Öz\",\n"
                            "            \"gender\": \"m\"\n"
                            "        }\n"
                            "    ]\n"
                            "}"));
        const QList<ClassRecord> records = load_saved_classes();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].display_name(), QStringLiteral("3a"));
        QCOMPARE(describe(records[0].students()), QStringList{"Öz|Jürgen|m"});
    }

    void class_record_keeps_pupils_once_and_gives_back_what_it_read()
    {
        const char *const documents[] = {
            R"({"class_name": "5a", "students": [{"firstname": "A", "id": 1}, 5, {"lastname": "B"}, null, "x"],
                "presets": {"P": [{"firstname": "A"}]}})",
            R"({"students": {"firstname": "A"}, "class_name": "x"})",
            R"({"class_name": "leer", "students": []})",
            R"({"class_name": "ohne"})",
        };
        for (const char *text : documents) {
            const ordered_json original = ordered_json::parse(text);
            const ClassRecord record(original);
            // Taken before anything is asked of the record, so the copy has to give the full JSON
            // back by itself.
            const ClassRecord copy = record;
            const auto it = original.find("students");
            // A missing member counts as an empty list; otherwise students_from_json on the raw
            // value sets the standard the record is measured by.
            const StudentList expected = it == original.end() ? StudentList() : students_from_json(*it);
            QCOMPARE(students_to_json(record.students()).dump(), students_to_json(expected).dump());
            QCOMPARE(record.json().dump(), original.dump());
            QCOMPARE(copy.json().dump(), original.dump());
            QCOMPARE(record.members().value("class_name", ordered_json()),
                     original.value("class_name", ordered_json()));
        }
    }

    void unknown_members_are_carried_along()
    {
        TempBase base;
        // The members stand as lastname, id, firstname, without a gender. After the round trip the
        // dump must keep that order, hold on to id and not gain a gender.
        const auto extra = Student::from_json(ordered_json::parse(R"({"lastname":"A","id":7,"firstname":"B"})"));
        QVERIFY(save_class(QStringLiteral("x"), {*extra}, nullptr));
        const Student back = load_saved_classes().value(0).students().value(0);
        QCOMPARE(back.json().dump(), std::string(R"({"lastname":"A","id":7,"firstname":"B"})"));
        QVERIFY(back == *extra);
        QVERIFY(back != Student("B", "A"));
    }

    void saving_again_keeps_presets()
    {
        TempBase base;
        QVERIFY(save_class(QStringLiteral("5c"), {Student("Ann", "Berg")}, nullptr));
        save_presets_for_class(QStringLiteral("5c"), {{QStringLiteral("Chor"), {Student("Ann", "Berg")}}});
        // This save replaces one pupil by two and passes no presets. save_class has to take them
        // over from the file already there, or Chor would be lost with each change to the list.
        QVERIFY(save_class(QStringLiteral("5c"), {Student("Ann", "Berg"), Student("Bo", "Abel")}, nullptr));
        const PresetMap presets = load_presets_for_class(QStringLiteral("5c"));
        QCOMPARE(presets.size(), size_t(1));
        QCOMPARE(presets[0].first, QStringLiteral("Chor"));
        QCOMPARE(load_saved_classes()[0].students().size(), 2);
    }

    // The name becomes a file name, so ../x would end up as data/x.json, outside the classes
    // folder. The 260 letters exceed the 255 bytes that common file systems allow for one name,
    // even before .json is added.
    void unsafe_class_names_are_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("../x");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dotdot") << QStringLiteral("..");
        QTest::newRow("tab") << QStringLiteral("3\ta");
        QTest::newRow("newline") << QStringLiteral("3\na");
        QTest::newRow("too long") << QString(260, u'k');
    }
    void unsafe_class_names_are_refused()
    {
        QFETCH(QString, name);
        TempBase base;
        QString error;
        QVERIFY(!class_name_problem(name).isEmpty());
        QVERIFY(!save_class(name, {Student("A", "B")}, &error));
        // save_class passes on the very text of class_name_problem, so checking beforehand and
        // waiting for the failure give the same reason. No file may appear anywhere below the
        // base, not just in the classes folder.
        QCOMPARE(error, class_name_problem(name));
        QCOMPARE(all_files(base.path()), QStringList());
    }

    // A pupil takes about 113 bytes in the indented file, so 20 pupils make some 2.3 KB and 200
    // some 23 KB. Both exceed the 1 KiB limit below, but the smaller file fits Qt's 16 KiB buffer,
    // where the error appears only on flushing.
    void failing_write_leaves_the_old_file_data()
    {
        QTest::addColumn<int>("pupils");
        QTest::newRow("20 pupils, below Qt's write buffer") << 20;
        QTest::newRow("200 pupils") << 200;
    }
    void failing_write_leaves_the_old_file()
    {
        QFETCH(int, pupils);
        TempBase base;
        QVERIFY(save_class(QStringLiteral("2b"), {Student("Ann", "Berg")}, nullptr));
        const QByteArray before = read_bytes(get_class_file_path(QStringLiteral("2b")));
        StudentList many;
        for (int i = 0; i < pupils; ++i)
            many << Student(QStringLiteral("Kind %1").arg(i), QStringLiteral("Name"));

        // The system refuses every write beyond 1 KiB, as a full disk would.
        QString error;
        // Starts as true so that the check for failure cannot pass on a value that was never set.
        bool saved = true;
        {
            FileSizeLimit limit(1024);
            saved = save_class(QStringLiteral("2b"), many, &error);
        }
        QVERIFY(!saved);
        QCOMPARE(error, QStringLiteral("Die Datei wäre größer, als das System an dieser Stelle erlaubt."));
        QCOMPARE(read_bytes(get_class_file_path(QStringLiteral("2b"))), before);
        QCOMPARE(all_files(base.path()), QStringList{"data/classes/2b.json"});
    }

    void saving_over_an_unreadable_class_file_keeps_it_aside()
    {
        TempBase base;
        const QString path = get_class_file_path(QStringLiteral("4c"));
        // The list opened for Chor is closed by a brace, so the text does not parse. Saving has to
        // succeed all the same and still keep these bytes.
        write_bytes(path, "{\"class_name\": \"4c\", \"presets\": {\"Chor\": [}");
        bool saved = false;
        QString error;
        const QString printed =
            capture_stdout([&] { saved = save_class(QStringLiteral("4c"), {Student("Ann", "Berg")}, &error); });
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(printed,
                 QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach %1.defekt "
                                "verschoben.\n")
                     .arg(path));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt")),
                 QByteArray("{\"class_name\": \"4c\", \"presets\": {\"Chor\": [}"));
        QCOMPARE(describe(load_saved_classes().value(0).students()), QStringList{"Berg|Ann|"});
    }

    // Where the broken file cannot be set aside (here its name would grow too
    // long), it is not written over either.
    void unreadable_class_file_that_cannot_be_set_aside_stays()
    {
        TempBase base;
        // 250 letters plus .json make 255 bytes, the longest name common file systems take, so the
        // file itself can exist. With .defekt added it would be 262 bytes, and setting it aside
        // fails.
        const QString name(250, u'k');
        const QString path = get_class_file_path(name);
        write_bytes(path, "{kaputt");
        QString error;
        bool saved = true;
        const QString printed = capture_stdout([&] { saved = save_class(name, {Student("Ann", "Berg")}, &error); });
        QVERIFY(!saved);
        QCOMPARE(error,
                 QStringLiteral("Die unlesbare Datei %1 konnte nicht beiseitegelegt werden: Der Dateiname ist zu "
                                "lang.")
                     .arg(path));
        QCOMPARE(printed, QString());
        QCOMPARE(read_bytes(path), QByteArray("{kaputt"));
        QCOMPARE(all_files(base.path()), QStringList{"data/classes/" + name + ".json"});
    }

    void deep_or_huge_class_files_are_skipped()
    {
        TempBase base;
        const QString dir = classes_dir() + u'/';
        // 100,000 levels, all closed: correct JSON that is refused for its depth alone, and enough
        // to exhaust the stack of a parser that calls itself for each level.
        write_bytes(dir + "a.json", "{\"deep\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}");
        // The wrapping adds 18 bytes to the 4 MiB of text, which puts the file just over the
        // bound.
        write_bytes(dir + "b.json", "{\"class_name\": \"" + QByteArray(4 * 1024 * 1024, 'x') + "\"}");
        write_bytes(dir + "c.json", R"({"class_name": "Gut"})");
        QList<ClassRecord> records;
        const QString printed = capture_stdout([&records] { records = load_saved_classes(); });
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].display_name(), QStringLiteral("Gut"));
        QCOMPARE(printed,
                 QStringLiteral("Fehler beim Laden von %1a.json: Die Datei ist tiefer verschachtelt als erlaubt "
                                "(höchstens 32 Ebenen).\n"
                                "Fehler beim Laden von %1b.json: Die Datei ist größer als erlaubt (höchstens 4 "
                                "MB).\n")
                     .arg(dir));
    }

    void loading_skips_bad_files()
    {
        TempBase base;
        const QString dir = classes_dir() + u'/';
        // Written before a.json, so the order of the records below has to come from the names and
        // not from the time of creation. Of the three entries only the object becomes a pupil.
        write_bytes(dir + "b.json", R"({"class_name": "Zweite", "students": [{"firstname": "A"}, 5, "x"]})");
        write_bytes(dir + "a.json", R"({"class_name": 12, "students": {"firstname": "A"}})");
        write_bytes(dir + "c.json", "{kaputt");
        // Valid JSON but no object: it yields no record and, as the single printed line below
        // shows, no message either.
        write_bytes(dir + "d.json", "[1, 2]");
        // Neither an upper-case suffix nor .txt is taken for a class file, though both contents
        // are well-formed classes.
        write_bytes(dir + "e.JSON", R"({"class_name": "Gross"})");
        write_bytes(dir + "f.txt", R"({"class_name": "Text"})");

        QList<ClassRecord> records;
        const QString printed = capture_stdout([&records] { records = load_saved_classes(); });
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].display_name(), QStringLiteral("Unbenannt")); // a.json, number as name
        QCOMPARE(records[0].students().size(), 0);
        QCOMPARE(records[1].display_name(), QStringLiteral("Zweite"));
        QCOMPARE(records[1].students().size(), 1);
        QVERIFY2(printed.startsWith(QStringLiteral("Fehler beim Laden von %1c.json: ").arg(dir)), qPrintable(printed));
        QCOMPARE(printed.count(u'\n'), 1);
    }

    // A whole school's classes are read on several threads; what comes back
    // and what is printed keep the order of the files.
    void many_classes_keep_their_order()
    {
        TempBase base;
        const QString dir = classes_dir() + u'/';
        QStringList expected;
        QString expected_printed;
        for (int i = 0; i < 150; ++i) {
            // Three digits with leading zeros make the order by name agree with the order by
            // number; without them k10 would come before k2.
            const QString name = QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0'));
            // Hits 5, 42, 79 and 116, so four broken files lie scattered among 146 good ones.
            if (i % 37 == 5) {
                write_bytes(dir + name + ".json", "{kaputt");
                expected_printed += QStringLiteral("Fehler beim Laden von %1%2.json: ").arg(dir, name);
                continue;
            }
            write_bytes(dir + name + ".json",
                        "{\"class_name\": \"" + name.toUtf8() + "\", \"students\": [{\"firstname\": \"F" +
                            QByteArray::number(i) + "\", \"lastname\": \"L\"}]}");
            expected << name + "|F" + QString::number(i);
        }
        QList<ClassRecord> records;
        const QString printed = capture_stdout([&records] { records = load_saved_classes(); });
        QStringList seen;
        for (const ClassRecord &record : records)
            seen << record.display_name() + "|" + record.students().value(0).firstname();
        QCOMPARE(seen, expected);
        QStringList starts;
        // Cuts each line after its ".json: ", seven characters long, because the parser's reason
        // behind it is not at issue here. The joined beginnings must name the broken files in
        // rising order.
        for (const QString &line : printed.split(u'\n', Qt::SkipEmptyParts))
            starts << line.left(line.indexOf(QStringLiteral(".json: ")) + 7);
        QCOMPARE(starts.join(QString()), expected_printed);
    }

    void presets_round_trip_and_member_order()
    {
        TempBase base;
        write_bytes(get_class_file_path("7b"), R"({"students": [], "class_name": "7b", "note": 1})");
        const PresetMap presets = {{QStringLiteral("Tisch 1"), {Student("Ann", "Berg", "w")}},
                                   {QStringLiteral("Ältere"), {}}};
        save_presets_for_class(QStringLiteral("7b"), presets);
        const QByteArray bytes = read_bytes(get_class_file_path("7b"));
        QVERIFY(bytes.indexOf("\"students\"") < bytes.indexOf("\"class_name\""));
        QVERIFY(bytes.indexOf("\"note\"") < bytes.indexOf("\"presets\""));
        const PresetMap back = load_presets_for_class(QStringLiteral("7b"));
        QCOMPARE(back.size(), size_t(2));
        QCOMPARE(back[0].first, QStringLiteral("Tisch 1"));
        QCOMPARE(back[1].first, QStringLiteral("Ältere"));
        QVERIFY(back[0].second == presets[0].second);

        // Replacing keeps the member in place.
        save_presets_for_class(QStringLiteral("7b"), {});
        const QByteArray again = read_bytes(get_class_file_path("7b"));
        // An empty map writes an empty object instead of dropping the member, which still stands
        // last.
        QVERIFY(again.endsWith("\"presets\": {}\n}"));
    }

    void presets_for_missing_or_broken_classes()
    {
        TempBase base;
        QString printed = capture_stdout([] { save_presets_for_class(QStringLiteral("9z"), {}); });
        QCOMPARE(printed, QStringLiteral("Klasse 9z nicht gefunden, kann Presets nicht speichern.\n"));
        QCOMPARE(all_files(base.path()), QStringList());
        QVERIFY(load_presets_for_class(QStringLiteral("9z")).empty());

        write_bytes(get_class_file_path("8a"), "{kaputt");
        printed = capture_stdout([] { save_presets_for_class(QStringLiteral("8a"), {}); });
        QVERIFY(printed.startsWith(QStringLiteral("Fehler beim Laden von ") + get_class_file_path("8a")));
        // Unlike save_class, saving presets does not move a broken file aside: there is no
        // readable class to add them to, so the bytes stay where they are.
        QCOMPARE(read_bytes(get_class_file_path("8a")), QByteArray("{kaputt"));

        // The blank name is not offered, the number under Falsch is no list, and Gut comes back
        // with one pupil because the 3 in its list is dropped.
        write_bytes(get_class_file_path("8b"),
                    R"({"class_name": "8b", "presets": {"  ": [], "Gut": [{"firstname": "A"}, 3], "Falsch": 7}})");
        const PresetMap presets = load_presets_for_class(QStringLiteral("8b"));
        QCOMPARE(presets.size(), size_t(1));
        QCOMPARE(presets[0].first, QStringLiteral("Gut"));
        QCOMPARE(presets[0].second.size(), 1);

        write_bytes(get_class_file_path("8c"), R"({"class_name": "8c", "presets": [1]})");
        QVERIFY(load_presets_for_class(QStringLiteral("8c")).empty());
    }

    // Hand-edited presets the dialog does not offer are written back untouched.
    void presets_not_offered_are_kept()
    {
        TempBase base;
        // Of these five entries A and B are offered. The empty name, the single blank and the 7
        // under Alt are not, and saving has to tell them apart from an offered preset that was
        // deleted.
        write_bytes(get_class_file_path("6a"), R"({"class_name": "6a", "presets": {"": [{"firstname": "Leer"}], )"
                                               R"("A": [], " ": [], "Alt": 7, "B": [{"firstname": "Bo"}]}})");
        PresetMap presets = load_presets_for_class(QStringLiteral("6a"));
        QCOMPARE(presets.size(), size_t(2));
        QCOMPARE(presets[0].first, QStringLiteral("A"));
        QCOMPARE(presets[1].first, QStringLiteral("B"));

        // One change of each kind: A gets a pupil, B is deleted, Neu is added. A keeps its place,
        // B disappears, the three entries that were not offered stay put and Neu comes last.
        presets[0].second = {Student("Ann", "Berg")};
        presets.erase(presets.begin() + 1);
        presets.emplace_back(QStringLiteral("Neu"), StudentList{});
        save_presets_for_class(QStringLiteral("6a"), presets);
        const auto json = read_json_file(get_class_file_path("6a"));
        QVERIFY(json);
        QCOMPARE((*json)["presets"].dump(),
                 std::string(R"({"":[{"firstname":"Leer"}],"A":[{"firstname":"Ann","lastname":"Berg","gender":""}],)"
                             R"(" ":[],"Alt":7,"Neu":[]})"));

        // A name the teacher saves wins over a malformed entry of that name.
        save_presets_for_class(QStringLiteral("6a"), {{QStringLiteral("Alt"), {}}});
        // A and Neu are missing from the saved map and so disappear. Alt takes the new empty list
        // in place of its 7, and the two blank names stay.
        QCOMPARE((*read_json_file(get_class_file_path("6a")))["presets"].dump(),
                 std::string(R"({"":[{"firstname":"Leer"}]," ":[],"Alt":[]})"));
    }

    void presets_on_a_full_disk_keep_the_file()
    {
        TempBase base;
        QVERIFY(save_class(QStringLiteral("5c"), {Student("Ann", "Berg")}, nullptr));
        const QString path = get_class_file_path(QStringLiteral("5c"));
        const QByteArray before = read_bytes(path);
        StudentList many;
        for (int i = 0; i < 20; ++i)
            many << Student(QStringLiteral("Kind %1").arg(i), QStringLiteral("Name"));
        QString printed;
        {
            FileSizeLimit limit(1024);
            printed = capture_stdout([&] { save_presets_for_class(QStringLiteral("5c"), {{"Alle", many}}); });
        }
        QCOMPARE(printed,
                 QStringLiteral("Fehler beim Schreiben von %1: Die Datei wäre größer, als das System an dieser "
                                "Stelle erlaubt.\n")
                     .arg(path));
        QCOMPARE(read_bytes(path), before);
    }
};

QTEST_GUILESS_MAIN(TestFileManager)
#include "test_file_manager.moc"
