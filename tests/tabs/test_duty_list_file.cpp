/*
 * Checks how the list of class duties is read from JSON, replaced by the default list when nothing
 * in it is usable, and written back. Table rows feed the parser directly; the file tests work in a
 * temporary base folder, catch the printed message and compare files byte for byte. The rule
 * behind most of them is that an unusable file is first moved to a free ".defekt" name and that
 * nothing is written over it while this fails. The rotation file is held to the same rule in two
 * of the tests.
 */
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_list_file.h"
#include "tabs/dienste/duty_rotation.h"
#include "test_env.h"

#include <QFileInfo>
#include <QtTest>

namespace {

using Services = QList<ServiceEntry>;

// The defaults, active and an amount of 2, are what the reader gives a service that states only
// its name. In the tables, entry("x") therefore stands for a service read without details.
ServiceEntry entry(const char *name, bool active = true, int amount = 2)
{
    return ServiceEntry{QString::fromUtf8(name), active, amount};
}

// Turns a list into one line per service, such as "Tafeldienst|an|2", so that a failed comparison
// prints the whole difference. An empty list becomes an empty text.
QString describe(const Services &services)
{
    QStringList out;
    for (const ServiceEntry &s : services)
        out << QStringLiteral("%1|%2|%3")
                   .arg(s.name, s.active ? QStringLiteral("an") : QStringLiteral("aus"))
                   .arg(s.amount);
    return out.join(u'\n');
}

} // namespace

// Makes the list usable as a column type in the test tables. The macro has to stand at global
// scope, outside the namespace above.
Q_DECLARE_METATYPE(Services)

class TestDutyListFile : public QObject
{
    Q_OBJECT

private slots:
    // Pins the names, their order and the starting values, since every fallback in the file tests
    // is compared with this list.
    void defaults()
    {
        QCOMPARE(default_service_names(),
                 (QStringList{"Kehrdienst", "Austeildienst", "Tabletdienst", "Tafeldienst", "Botendienst"}));
        QCOMPARE(describe(default_services()),
                 QStringLiteral("Kehrdienst|an|2\nAusteildienst|an|2\nTabletdienst|an|2\nTafeldienst|an|2\n"
                                "Botendienst|an|2"));
    }

    // Each row is valid JSON with the services expected from it. Text that does not parse belongs
    // to the file tests, because the parser would throw here.
    void read_json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Services>("expected"); // empty: nothing usable

        QTest::newRow("object form") << QByteArray(
                                            R"({"dienste": [{"name": "Blumendienst", "active": false, )"
                                            R"("amount": 3}, {"name": "Tafeldienst", "active": true, "amount": 1}]})")
                                     << Services{entry("Blumendienst", false, 3), entry("Tafeldienst", true, 1)};
        QTest::newRow("empty dienste") << QByteArray(R"({"dienste": []})") << Services{};
        // Only the member "dienste" counts; a list under another key is not picked up.
        QTest::newRow("object without dienste") << QByteArray(R"({"services": ["Tafeldienst"]})") << Services{};
        QTest::newRow("dienste not an array") << QByteArray(R"({"dienste": "Tafeldienst"})") << Services{};
        QTest::newRow("text") << QByteArray(R"("Tafeldienst")") << Services{};
        QTest::newRow("number") << QByteArray("5") << Services{};
        // A bare array without the enclosing object is read as well, and its elements may be plain
        // names or objects. The blank name is dropped without spoiling its neighbours.
        QTest::newRow("older bare array")
            << QByteArray(R"(["Tafeldienst", "   ", {"name": "Fensterdienst", "active": false, "amount": 1}])")
            << Services{entry("Tafeldienst"), entry("Fensterdienst", false, 1)};
        // Numbers become names by their text. Null, true and a nested array are skipped, and
        // blanks are trimmed only at the ends, so "Boten dienst" keeps its inner one.
        QTest::newRow("bare elements of other kinds")
            << QByteArray(R"([7, 2.5, null, true, ["Tafeldienst"], " Boten dienst "])")
            << Services{entry("7"), entry("2.5"), entry("Boten dienst")};
        // The same rules apply to the member "name": 12 becomes "12", while an entry whose name is
        // missing, blank or of another kind is left out entirely.
        QTest::newRow("names: trimmed, numbers, missing, empty, other kinds")
            << QByteArray(R"([{"name": "  Kehrdienst  "}, {"name": 12}, {"active": true}, {"name": " "}, )"
                          R"({"name": null}, {"name": false}, {"name": ["A"]}, {"name": {"de": "A"}}])")
            << Services{entry("Kehrdienst"), entry("12")};
        // Whole numbers are kept even when they make little sense, such as 0, -1 and 7. Fractions
        // are cut towards zero: 4.5 gives 4 and -2.9 gives -2, not -3. Text counts only if all of
        // it, once trimmed, is a whole number, so "  3  " gives 3 but "4.5" does not. All the
        // rest, including 99999999999, which exceeds an int, falls back to 2.
        QTest::newRow("amounts")
            << QByteArray(
                   R"([{"name": "a", "amount": 7}, {"name": "b", "amount": 0}, {"name": "c", "amount": -1}, )"
                   R"({"name": "d", "amount": "3"}, {"name": "e", "amount": 4.5}, {"name": "f", "amount": "drei"}, )"
                   R"({"name": "g", "amount": "  3  "}, {"name": "h", "amount": 1e20}, {"name": "i", "amount": true}, )"
                   R"({"name": "j", "amount": null}, {"name": "k", "amount": [3]}, {"name": "l", "amount": "4.5"}, )"
                   R"({"name": "m"}, {"name": "n", "amount": -2.9}, {"name": "o", "amount": 99999999999}])")
            << Services{entry("a", true, 7), entry("b", true, 0),  entry("c", true, -1), entry("d", true, 3),
                        entry("e", true, 4), entry("f", true, 2),  entry("g", true, 3),  entry("h", true, 2),
                        entry("i", true, 2), entry("j", true, 2),  entry("k", true, 2),  entry("l", true, 2),
                        entry("m", true, 2), entry("n", true, -2), entry("o", true, 2)};
        // A missing member means active. Null, zero, empty text, an empty array and an empty
        // object mean inactive; everything else is active, so the texts "false" and "0" and the
        // array [0] switch a service on.
        QTest::newRow("truth of active")
            << QByteArray(
                   R"([{"name": "a"}, {"name": "b", "active": false}, {"name": "c", "active": null}, )"
                   R"({"name": "d", "active": 0}, {"name": "e", "active": ""}, {"name": "f", "active": []}, )"
                   R"({"name": "g", "active": {}}, {"name": "h", "active": 0.0}, {"name": "i", "active": "false"}, )"
                   R"({"name": "j", "active": "0"}, {"name": "k", "active": 2}, {"name": "l", "active": [0]}, )"
                   R"({"name": "m", "active": -0.5}])")
            << Services{entry("a", true),  entry("b", false), entry("c", false), entry("d", false), entry("e", false),
                        entry("f", false), entry("g", false), entry("h", false), entry("i", true),  entry("j", true),
                        entry("k", true),  entry("l", true),  entry("m", true)};
        // Entries with the same name are not merged: both remain in their order, each with its own
        // amount.
        QTest::newRow("duplicates stay") << QByteArray(
                                                R"({"dienste": ["Tafeldienst", {"name": "Tafeldienst", "amount": 3}]})")
                                         << Services{entry("Tafeldienst"), entry("Tafeldienst", true, 3)};
    }
    void read_json()
    {
        QFETCH(QByteArray, json);
        QFETCH(Services, expected);
        QCOMPARE(describe(services_from_json(ordered_json::parse(json.constData()))), describe(expected));
    }

    // The range offered is 1 to 5, and whatever lies outside shows as 2. This is separate from
    // reading, which leaves a stored 7 untouched.
    void shown_amounts()
    {
        const QList<std::pair<int, int>> cases{{1, 1}, {3, 3}, {5, 5}, {0, 2}, {-1, 2}, {6, 2}, {7, 2}};
        for (const auto &[amount, shown] : cases)
            QCOMPARE(shown_amount(amount), shown);
    }

    void load_file_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<bool>("set_aside");
        QTest::newRow("missing") << QByteArray() << true << false;
        // An empty but existing file, told from the missing one by isNull(). It holds nothing
        // worth keeping, so the defaults load without a copy being made.
        QTest::newRow("empty file") << QByteArray("") << true << false;
        QTest::newRow("not JSON") << QByteArray("Kehrdienst, Tafeldienst") << true << true;
        QTest::newRow("cut off") << QByteArray("{\"dienste\": [{\"name\": \"Blumen") << true << true;
        // This parses without error, but no name survives the trimming; it is treated like broken
        // text and put aside.
        QTest::newRow("nothing usable") << QByteArray(R"({"dienste": [" ", {"name": ""}]})") << true << true;
        QTest::newRow("usable") << QByteArray(R"({"dienste": ["Blumendienst"]})") << false << false;
    }
    void load_file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, defaults);
        QFETCH(bool, set_aside);
        // Has to come before the path is asked for, so that the file lies in the temporary folder.
        // The comparison below makes sure of that before anything is written.
        TempBase base;
        const QString path = services_config_file();
        QCOMPARE(path, base.data(QStringLiteral("dienste_config.json")));
        if (!bytes.isNull())
            QVERIFY(write_bytes(path, bytes));
        Services loaded;
        const QString printed = capture_stdout([&loaded] { loaded = load_services_list(); });
        QCOMPARE(describe(loaded), describe(defaults ? default_services() : Services{entry("Blumendienst")}));
        QCOMPARE(QFileInfo::exists(path + QStringLiteral(".defekt")), set_aside);
        // Putting aside is a move: the old path is gone, the copy holds the same bytes and the
        // message names both files. Its %1 occurs twice and is filled by a single arg() call.
        if (set_aside) {
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), bytes);
            QCOMPARE(printed, QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach "
                                             "%1.defekt verschoben.\n")
                                  .arg(QDir::toNativeSeparators(path)));
        } else {
            // Otherwise the file is untouched and nothing is printed. The row without a file fits
            // in too, since a null and an empty QByteArray compare equal.
            QCOMPARE(read_bytes(path), bytes);
            QVERIFY(printed.isEmpty());
        }
    }

    // Each unreadable list is kept beside the earlier ones, never over them.
    void second_unreadable_list_keeps_the_first_copy()
    {
        TempBase base;
        const QString path = services_config_file();
        QVERIFY(write_bytes(path, "erste kaputte Liste"));
        capture_stdout([] { load_services_list(); });
        // The first load has moved its file away, so the path is free for a second broken one. As
        // ".defekt" is taken by then, this one must go to ".defekt.1".
        QVERIFY(write_bytes(path, "{\"dienste\": [\"zweite"));
        const QString printed = capture_stdout([] { load_services_list(); });
        QCOMPARE(printed, QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach "
                                         "%1.defekt.1 verschoben.\n")
                              .arg(QDir::toNativeSeparators(path)));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), QByteArray("erste kaputte Liste"));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt.1")), QByteArray("{\"dienste\": [\"zweite"));
    }

    // A list longer than any class could use is not turned into a table;
    // a very long name is kept as it is.
    void large_files()
    {
        TempBase base;
        const QString path = services_config_file();
        ordered_json list = ordered_json::array();
        // The loop includes MAX_SERVICES itself and so builds one entry more than allowed. That is
        // enough to reject the whole list rather than cut it.
        for (int i = 0; i <= MAX_SERVICES; ++i)
            list.push_back("Dienst " + std::to_string(i));
        QVERIFY(write_bytes(path, dump_json(list, 2)));
        QCOMPARE(describe(load_services_list()), describe(default_services()));
        QVERIFY(QFileInfo::exists(path + QStringLiteral(".defekt")));

        // One entry fewer puts the list exactly at the limit, which is still accepted. The last
        // name is then made 10000 characters long to show that the length of a name has no such
        // limit.
        list.erase(list.size() - 1);
        list.back() = std::string(10000, 'x');
        QVERIFY(write_bytes(path, dump_json(list, 2)));
        const Services loaded = load_services_list();
        QCOMPARE(loaded.size(), qsizetype(MAX_SERVICES));
        QCOMPARE(loaded.last().name, QString(10000, u'x'));
    }

    void written_bytes()
    {
        TempBase base;
        QString error;
        // Includes a switched-off service, an umlaut and two services of the same name, so the
        // comparison also covers order and duplicates.
        QVERIFY2(save_services_list({entry("Blumendienst", false, 3), entry("Türdienst", true, 1),
                                     entry("Tafeldienst", true, 2), entry("Tafeldienst", false, 5)},
                                    &error),
                 qPrintable(error));
        const QByteArray expected("{\n"
                                  "  \"dienste\": [\n"
                                  "    {\n"
                                  "      \"name\": \"Blumendienst\",\n"
                                  "      \"active\": false,\n"
                                  "      \"amount\": 3\n"
                                  "    },\n"
                                  "    {\n"
                                  "      \"name\": \"T\xC3\xBCrdienst\",\n"
                                  "      \"active\": true,\n"
                                  "      \"amount\": 1\n"
                                  "    },\n"
                                  "    {\n"
                                  "      \"name\": \"Tafeldienst\",\n"
                                  "      \"active\": true,\n"
                                  "      \"amount\": 2\n"
                                  "    },\n"
                                  "    {\n"
                                  "      \"name\": \"Tafeldienst\",\n"
                                  "      \"active\": false,\n"
                                  "      \"amount\": 5\n"
                                  "    }\n"
                                  "  ]\n"
                                  "}");
        QCOMPARE(read_bytes(services_config_file()), expected);
        // What was written reads back the same.
        QCOMPARE(describe(load_services_list()),
                 describe({entry("Blumendienst", false, 3), entry("Türdienst", true, 1), entry("Tafeldienst", true, 2),
                           entry("Tafeldienst", false, 5)}));
    }

    // Both duty files: whatever the program could not use is copied aside
    // before anything replaces it, byte for byte.
    void unusable_file_kept_before_replacing_data()
    {
        // Chooses which of the two files a row is about, and with it the pair of load and save
        // functions.
        QTest::addColumn<bool>("rotation"); // else the duty list
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("list: not JSON") << false << QByteArray("Kehrdienst; Tafeldienst");
        QTest::newRow("list: another member") << false << QByteArray(R"({"services":[{"name":"A"}]})");
        QTest::newRow("list: null") << false << QByteArray("null");
        // Well-formed, but without a single service. This too counts as unusable and is kept
        // before the defaults replace it.
        QTest::newRow("list: empty list") << false << QByteArray(R"({"dienste": []})");
        QTest::newRow("list: names all blank") << false << QByteArray(R"(["  ", {"name": ""}])");
        QTest::newRow("rotation: not JSON") << true << QByteArray("7b: A=1");
        QTest::newRow("rotation: null") << true << QByteArray("null");
        QTest::newRow("rotation: a list") << true << QByteArray("[[0, 1]]");
        // Neither value has the shape expected for a class, so no class remains and the file as a
        // whole counts as unusable.
        QTest::newRow("rotation: classes of the wrong shape") << true << QByteArray(R"({"7b": [0, 1], "8c": 3})");
    }
    void unusable_file_kept_before_replacing()
    {
        QFETCH(bool, rotation);
        QFETCH(QByteArray, bytes);
        TempBase base;
        const QString path = rotation ? rotation_file() : services_config_file();
        QVERIFY(write_bytes(path, bytes));
        QString error;
        // Loads first and saves afterwards, as one capture, so the message about the moved file
        // does not end up in the test output.
        capture_stdout([&] {
            if (rotation) {
                RotationState state = load_rotation_state();
                QVERIFY(state.classes.empty());
                // Puts one class with one duty into the state, so there is real content to save
                // after the unusable file.
                state.find_or_add(QStringLiteral("7b")).duties.emplace_back(QStringLiteral("A"), DutyQueue{0});
                QVERIFY2(save_rotation_state(state, &error), qPrintable(error));
            } else {
                QCOMPARE(describe(load_services_list()), describe(default_services()));
                QVERIFY2(save_services_list(default_services(), &error), qPrintable(error));
            }
        });
        // The copy must equal the original even after the save, and the path must hold something
        // new, which shows that the save really took place.
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), bytes);
        QVERIFY(read_bytes(path) != bytes);
    }

    // When the unusable file cannot be moved aside (here: a thousand earlier
    // copies take every name), nothing is written over it: saving fails
    // with the reason, until moving aside works again.
    void never_written_over_unmoved()
    {
        for (const bool rotation : {false, true}) {
            TempBase base;
            const QString path = rotation ? rotation_file() : services_config_file();
            // Both texts are valid JSON of the wrong shape: an array for the rotation and a number
            // where the duties should be a list.
            const QByteArray unusable = rotation ? QByteArray("[\"7b\"]") : QByteArray("{\"dienste\": 3}");
            QVERIFY(write_bytes(path, unusable));
            QVERIFY(write_bytes(path + QStringLiteral(".defekt"), "alt"));
            // Together with the plain ".defekt" above, the numbers 1 to 999 take up all 1000
            // names.
            for (int i = 1; i < 1000; ++i)
                QVERIFY(write_bytes(path + QStringLiteral(".defekt.%1").arg(i), "alt"));
            // Gives both files one way to save, so the checks below need no branch of their own.
            const auto save = [rotation](QString *error) {
                return rotation ? save_rotation_state(RotationState(), error)
                                : save_services_list(default_services(), error);
            };
            const QString printed = capture_stdout([rotation] {
                if (rotation)
                    load_rotation_state();
                else
                    load_services_list();
            });
            const QString reason = QStringLiteral("Die unlesbare Datei %1 konnte nicht beiseitegelegt werden: Es gibt "
                                                  "schon 1000 beiseitegelegte Fassungen.")
                                       .arg(QDir::toNativeSeparators(path));
            // Loading already reports the reason, followed by a line break; the failed save then
            // returns the same text without one.
            QCOMPARE(printed, reason + u'\n');
            QString error;
            QVERIFY(!save(&error));
            QCOMPARE(error, reason);
            // Neither the load nor the failed save may have changed a byte of the unusable file.
            QCOMPARE(read_bytes(path), unusable);

            // Frees one name in the middle. The save tries again to move the file aside, without
            // another load in between, takes number 500 and only then writes the new content.
            QVERIFY(QFile::remove(path + QStringLiteral(".defekt.500")));
            capture_stdout([&] { QVERIFY2(save(&error), qPrintable(error)); });
            QCOMPARE(read_bytes(path + QStringLiteral(".defekt.500")), unusable);
            QVERIFY(read_bytes(path) != unusable);
        }
    }

    // A failed write reports the system's reason.
    void failed_write()
    {
        TempBase base;
        const QString path = services_config_file();
        // Creates a folder where the file should be, so that writing there must fail.
        QVERIFY(QDir().mkpath(path));
        QString error;
        QVERIFY(!save_services_list({entry("Neu")}, &error));
        QVERIFY(!error.isEmpty());
        // The folder has to be still there: a failed save does not clear away what is in its
        // place.
        QVERIFY(QFileInfo(path).isDir());
    }
};

// Generates the main function that runs the tests above, once for each row where a table exists.
QTEST_MAIN(TestDutyListFile)
#include "test_duty_list_file.moc"
