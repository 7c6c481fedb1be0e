/*
 * Tests the settings store against a real settings.json below a temporary base folder. The first
 * read loads the file over the built-in defaults, later reads are served from memory, and a change
 * outside a batch writes the whole object back; so the tests check the value returned and the
 * bytes on disk separately. Because that memory outlives a test function, every test begins with a
 * TempBase and must find the store unloaded. Several tests make parsing or writing fail and check
 * that neither the value in memory nor the old content is lost.
 */
#include "logic/settings_manager.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

class TestSettingsManager : public QObject
{
    Q_OBJECT
private slots:
    void defaults_without_file_write_nothing()
    {
        TempBase base;
        // This key has a built-in default; teacher_name has none, so it gives the text passed in,
        // and get_setting() gives null for a key that is absent.
        QCOMPARE(setting_text("name_display_mode"), QStringLiteral("first_initial"));
        QCOMPARE(setting_text("teacher_name", QString()), QString());
        QVERIFY(get_setting("last_tab_index").is_null());
        QVERIFY(!QFileInfo::exists(settings_file()));
        QVERIFY(!QFileInfo::exists(data_dir()));
    }

    void unusable_files_give_defaults_and_are_replaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[1, 2, 3]");
        QTest::newRow("invalid json") << QByteArray("{\"name_display_mode\": ");
        // Valid JSON, but as with the array the top level is no object, so there are no members to
        // take.
        QTest::newRow("string") << QByteArray("\"full\"");
        // 0xff and 0xfe occur nowhere in UTF-8, so the JSON syntax is right and the encoding alone
        // makes the file unusable.
        QTest::newRow("not utf-8") << QByteArray("{\"teacher_name\": \"\xff\xfe\"}");
    }
    void unusable_files_give_defaults_and_are_replaced()
    {
        QFETCH(QByteArray, content);
        TempBase base;
        QVERIFY(write_bytes(settings_file(), content));
        QCOMPARE(setting_text("name_display_mode"), QStringLiteral("first_initial"));
        // Reading alone changes nothing on disk.
        QCOMPARE(read_bytes(settings_file()), content);
        const QString printed = capture_stdout([] { set_setting("last_tab_index", 2); });
        QCOMPARE(read_bytes(settings_file()),
                 QByteArray("{\n  \"name_display_mode\": \"first_initial\",\n  \"last_tab_index\": 2\n}"));
        // What could not be read is kept beside it; an empty file held nothing.
        const QString kept = settings_file() + QStringLiteral(".defekt");
        if (content.isEmpty()) {
            QVERIFY(!QFileInfo::exists(kept));
            QCOMPARE(printed, QString());
        } else {
            QCOMPARE(read_bytes(kept), content);
            QCOMPARE(printed, QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach %2 "
                                             "verschoben.\n")
                                  .arg(settings_file(), kept));
        }
    }

    void unreadable_file_is_moved_aside_once_never_over_an_earlier_one_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("one bad byte") << QByteArray("{\"teacher_name\": \"Frau K\xf6hler\"}");
        // 1e400 lies beyond the largest double, about 1.8e308. One such number makes the whole
        // file count as unreadable, including the valid teacher_name before it.
        QTest::newRow("number out of range") << QByteArray("{\"teacher_name\": \"A\", \"x\": 1e400}");
        QTest::newRow("trailing comma") << QByteArray("{\"teacher_name\": \"A\",}");
        // Opens 100000 arrays and closes none; a recursive descent would need as many stack frames
        // before it met the error.
        QTest::newRow("100000 levels deep") << QByteArray("{\"deep\":") + QByteArray(100000, '[');
        // Valid JSON that fails on size alone: 4 * 1024 * 1024 = 4194304 letters and 20 bytes
        // around them make 4194324 bytes.
        QTest::newRow("larger than 4 MB")
            << QByteArray("{\"teacher_name\": \"") + QByteArray(4 * 1024 * 1024, 'a') + QByteArray("\"}");
    }
    void unreadable_file_is_moved_aside_once_never_over_an_earlier_one()
    {
        QFETCH(QByteArray, content);
        TempBase base;
        QVERIFY(write_bytes(settings_file(), content));
        // The plain .defekt name is taken, so the next one, .defekt.1, must be used and this
        // content must survive.
        QVERIFY(write_bytes(settings_file() + QStringLiteral(".defekt"), "von früher"));
        QCOMPARE(setting_text("teacher_name"), QString());
        QString printed = capture_stdout([] { set_setting("teacher_name", "Herr Kaya"); });
        QCOMPARE(printed,
                 QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach %1.defekt.1 "
                                "verschoben.\n")
                     .arg(settings_file()));
        QCOMPARE(read_bytes(settings_file() + QStringLiteral(".defekt")), QByteArray("von früher"));
        QCOMPARE(read_bytes(settings_file() + QStringLiteral(".defekt.1")), content);
        // The new file is the store's own: later changes write over it quietly.
        printed = capture_stdout([] { set_setting("last_tab_index", 1); });
        QCOMPARE(printed, QString());
        QCOMPARE(read_bytes(settings_file()),
                 QByteArray("{\n  \"name_display_mode\": \"first_initial\",\n"
                            "  \"teacher_name\": \"Herr Kaya\",\n  \"last_tab_index\": 1\n}"));
        // settings.json, .defekt and .defekt.1: the second change moved nothing aside, and no
        // temporary file stayed behind.
        QCOMPARE(QDir(data_dir()).entryList(QDir::Files).size(), 3);
    }

    void many_keys_load_completely_in_order()
    {
        TempBase base;
        // 100000 numbered keys and, last in the file, one that also has a default: 100001 members,
        // since the default and the file's value share an entry.
        QByteArray text = "{\"k0\": 0";
        for (int i = 1; i < 100000; ++i)
            text += ", \"k" + QByteArray::number(i) + "\": " + QByteArray::number(i);
        text += ", \"name_display_mode\": \"full\"}";
        QVERIFY(write_bytes(settings_file(), text));
        // ordered_json finds a key by searching from the front, so looking up each of 100000 keys
        // during loading would take about 5 billion comparisons.
        const ordered_json &settings = load_settings();
        QCOMPARE(settings.size(), size_t(100001));
        // The default keeps its first place and takes the file's value.
        const auto &members = settings.get_ref<const ordered_json::object_t &>();
        QCOMPARE(members.front().first, std::string("name_display_mode"));
        QCOMPARE(setting_text("name_display_mode"), QStringLiteral("full"));
        QCOMPARE((members.begin() + 1)->first, std::string("k0"));
        QCOMPARE(members.back().first, std::string("k99999"));
        QCOMPARE(get_setting("k54321"), ordered_json(54321));
    }

    void full_disk_keeps_the_file_and_the_value_in_memory()
    {
        TempBase base;
        set_setting("teacher_name", "Frau Ähnlich");
        const QByteArray before = read_bytes(settings_file());
        {
            // The 2000 letters cannot fit into 1024 bytes, so the write fails part-way. The
            // earlier change has already created a file that can be compared.
            FileSizeLimit limit(1024);
            set_setting("school_name", std::string(2000, 's'));
        }
        QCOMPARE(read_bytes(settings_file()), before);
        QCOMPARE(setting_text("school_name").size(), 2000);
        QCOMPARE(QDir(data_dir()).entryList(QDir::Files), QStringList{"settings.json"});
    }

    void stored_values_win_and_member_order_is_kept()
    {
        TempBase base;
        QVERIFY(write_bytes(settings_file(), "{\"teacher_name\": \"Frau Ähnlich\", "
                                             "\"name_display_mode\": \"lastname_firstname\", \"last_tab_index\": 1}"));
        QCOMPARE(setting_text("name_display_mode"), QStringLiteral("lastname_firstname"));
        // A new key goes to the end, while last_tab_index, changed after it, keeps the place it
        // had in the file.
        set_setting("school_name", "Grundschule Süd");
        set_setting("last_tab_index", 3);
        // Defaults first, then the file's members in file order, then new keys.
        QCOMPARE(read_bytes(settings_file()), QByteArray("{\n"
                                                         "  \"name_display_mode\": \"lastname_firstname\",\n"
                                                         "  \"teacher_name\": \"Frau Ähnlich\",\n"
                                                         "  \"last_tab_index\": 3,\n"
                                                         "  \"school_name\": \"Grundschule Süd\"\n"
                                                         "}"));
    }

    void wrong_types_fall_back_to_reader_defaults()
    {
        TempBase base;
        QVERIFY(write_bytes(settings_file(), "{\"name_display_mode\": 5, \"teacher_name\": [\"x\"], \"school_name\": null}"));
        // A stored value of the wrong type is treated by setting_text() like a missing one, so the
        // caller's fallback is returned.
        QCOMPARE(setting_text("name_display_mode", QStringLiteral("first_initial")), QStringLiteral("first_initial"));
        QCOMPARE(setting_text("teacher_name"), QString());
        // A present null wins over the default of get_setting itself.
        QVERIFY(get_setting("school_name", "x").is_null());
    }

    void file_is_read_once()
    {
        TempBase base;
        QVERIFY(write_bytes(settings_file(), "{\"teacher_name\": \"A\"}"));
        QCOMPARE(setting_text("teacher_name"), QStringLiteral("A"));
        // Written behind the store's back: the answer below must still come from memory.
        QVERIFY(write_bytes(settings_file(), "{\"teacher_name\": \"B\"}"));
        QCOMPARE(setting_text("teacher_name"), QStringLiteral("A"));
    }

    void failed_write_keeps_value_in_memory()
    {
        TempBase base;
        // A plain file where the data folder should be: nothing can be written.
        QVERIFY(write_bytes(base.path() + QStringLiteral("/data"), "not a folder"));
        set_setting("teacher_name", "Herr Kaya");
        QCOMPARE(setting_text("teacher_name"), QStringLiteral("Herr Kaya"));
        QCOMPARE(read_bytes(base.path() + QStringLiteral("/data")), QByteArray("not a folder"));
    }

    void batch_writes_once_when_it_ends()
    {
        TempBase base;
        set_setting("teacher_name", "A");
        {
            // The batch lasts as long as the named object; without a name it would be destroyed at
            // the end of this statement.
            const SettingsBatch outer;
            set_setting("teacher_name", "B");
            {
                const SettingsBatch inner;
                set_setting("last_tab_index", 2);
            }
            // The inner batch has ended, yet the file still holds A: writing waits for the
            // outermost one, while reads already see B.
            QCOMPARE(setting_text("teacher_name"), QStringLiteral("B"));
            QCOMPARE(read_bytes(settings_file()),
                     QByteArray("{\n  \"name_display_mode\": \"first_initial\",\n  \"teacher_name\": \"A\"\n}"));
        }
        QCOMPARE(read_bytes(settings_file()), QByteArray("{\n  \"name_display_mode\": \"first_initial\",\n"
                                                         "  \"teacher_name\": \"B\",\n  \"last_tab_index\": 2\n}"));
        // A batch that changes no value writes nothing.
        QVERIFY(QFile::remove(settings_file()));
        {
            const SettingsBatch same;
            set_setting("teacher_name", "B");
            set_setting("last_tab_index", 2);
        }
        QVERIFY(!QFileInfo::exists(settings_file()));
        {
            const SettingsBatch changed;
            set_setting("last_tab_index", 3);
        }
        QVERIFY(read_bytes(settings_file()).contains("\"last_tab_index\": 3"));
    }

    void resource_path_joins_parts_under_base()
    {
        TempBase base;
        QCOMPARE(resource_path({QStringLiteral("assets"), QStringLiteral("splash.png")}),
                 base.path() + QStringLiteral("/assets/splash.png"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsManager)
#include "test_settings_manager.moc"
