/*
 * Feeds a corpus of awkward files to the settings store, the class store, the CSV import and the
 * update check. initTestCase collects the committed files and generates the large ones; add_files
 * then turns the list into one row per file for each data-driven test. The two store tests copy a
 * file to where the program keeps its own, use the public functions on it and look at what lies on
 * disk afterwards. Their expectations are not listed per file but worked out from read_json_file
 * on the original. named_outcomes pins exact results for chosen files.
 */
#include "hostile_files.h"
#include "logic/file_manager.h"
#include "logic/settings_manager.h"
#include "logic/update_checker.h"
#include "tabs/lists/list_import.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <unordered_map>

// Every file in the hostile corpus goes through every reader: none may crash
// or hang, and each ends in the fallback its feature defines.
class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs this before the first _data function, so files_ is filled when add_files makes its
    // rows. The two counts guard against a corpus that is missing and would let the tests pass on
    // nothing.
    void initTestCase()
    {
        QVERIFY(generated_.isValid());
        files_ = committed_test_files();
        const QStringList large = write_large_hostile_files(generated_.path());
        QCOMPARE(large.size(), 13);
        files_ << large;
        QVERIFY(files_.size() > 60);
    }

    void settings_store_data() { add_files(); }
    void settings_store()
    {
        QFETCH(QString, file);
        TempBase base;
        const Copy original = copy_to(file, settings_file());
        // Reads the corpus file itself, not the copy, which the calls below may move or rewrite.
        // Valid JSON whose root is no object counts as unusable here.
        const auto read = read_json_file(file);
        const bool usable = read && read->is_object();

        const ordered_json mode = get_setting("name_display_mode");
        if (!usable)
            QCOMPARE(mode, ordered_json("first_initial"));
        QString printed = capture_stdout([] { set_setting("last_tab_index", 3); });
        // A file can be within the bound as read and beyond it once indented: in a list directly
        // under the root, the two bytes of "1," become seven with four spaces and a line break.
        // Such a write must be refused and the original stay.
        if (dump_json(load_settings(), 2).size() > STORED_JSON_LIMITS.max_bytes) {
            // Settings the store could not read back are not written at all.
            QVERIFY(original.same_as(settings_file()));
            return;
        }

        const auto written = read_json_file(settings_file());
        QVERIFY(written && written->is_object());
        QCOMPARE((*written)["last_tab_index"], ordered_json(3));
        QVERIFY(written->contains("name_display_mode"));
        const QString kept = settings_file() + QStringLiteral(".defekt");
        if (usable) {
            // Nothing the file held is lost.
            std::unordered_map<std::string, const ordered_json *> now;
            for (const auto &[key, value] : written->items())
                now.emplace(key, &value);
            for (const auto &[key, value] : read->items())
                QVERIFY2(key == "last_tab_index" || *now.at(key) == value, key.c_str());
            QVERIFY(!QFileInfo::exists(kept));
        } else if (original.is_empty()) {
            // An empty file holds nothing worth keeping, so no .defekt copy is made.
            QVERIFY(!QFileInfo::exists(kept));
        } else {
            QVERIFY(original.same_as(kept));
            QVERIFY(printed.endsWith(QStringLiteral(" verschoben.\n")));
        }
    }

    void class_store_data() { add_files(); }
    void class_store()
    {
        QFETCH(QString, file);
        TempBase base;
        const QString path = get_class_file_path(QStringLiteral("fremd"));
        const Copy original = copy_to(file, path);
        QString read_error;
        const auto read = read_json_file(file, &read_error);

        QList<ClassRecord> records;
        const QString printed = capture_stdout([&records] { records = load_saved_classes(); });
        // Three outcomes: unreadable text gives a message with the reader's own reason, valid JSON
        // that is no object is passed over silently, and an object gives one record however odd
        // its members are.
        if (!read) {
            QCOMPARE(records.size(), 0);
            QCOMPARE(printed, QStringLiteral("Fehler beim Laden von %1: %2\n").arg(path, read_error));
        } else if (!read->is_object()) {
            QCOMPARE(records.size(), 0);
            QCOMPARE(printed, QString());
        } else {
            QCOMPARE(records.size(), 1);
            QVERIFY(!records[0].display_name().isNull());
            // Sends each pupil, whatever values it was read with, through the comparison once; it
            // must neither crash nor differ from itself.
            for (const Student &student : records[0].students())
                QVERIFY(student == student);
        }

        PresetMap presets;
        // The presets come before save_class because a file that is no object must still lie
        // untouched at path to be checked; save_class then moves it aside.
        capture_stdout([&presets] {
            presets = load_presets_for_class(QStringLiteral("fremd"));
            save_presets_for_class(QStringLiteral("fremd"), presets);
        });
        if (read && read->is_object()) {
            // Saving the offered presets again changes no preset at all.
            const auto again = read_json_file(path);
            QVERIFY(again);
            const auto stored = read->find("presets");
            if (stored != read->end() && stored->is_object())
                QCOMPARE((*again)["presets"], *stored);
        } else {
            QVERIFY(original.same_as(path));
        }

        bool saved = false;
        QString error;
        capture_stdout([&] { saved = save_class(QStringLiteral("fremd"), {Student("Ida", "Berg")}, &error); });
        QVERIFY2(saved, qPrintable(error));
        if (!(read && read->is_object()) && !original.is_empty())
            QVERIFY(original.same_as(path + QStringLiteral(".defekt")));
    }

    void csv_import_data() { add_files(); }
    void csv_import()
    {
        QFETCH(QString, file);
        StudentList students;
        QString error;
        if (!load_class_list(file, students, &error)) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY(error.isEmpty());
        // Binary or UTF-16 files never become pupils with NUL characters.
        for (const Student &student : students) {
            for (const QString &field : {student.firstname(), student.lastname(), student.gender()})
                QVERIFY(!field.contains(QChar(0)));
        }
    }

    void update_file_data() { add_files(); }
    void update_file()
    {
        QFETCH(QString, file);
        // The fetcher gives up on a longer answer before anything is parsed.
        if (QFileInfo(file).size() > UPDATE_BODY_LIMIT)
            return;
        const std::optional<UpdateInfo> info = parse_update_body(read_bytes(file));
        if (!info)
            return;
        // The result does not matter. Whatever text the file gave as its version, the comparison
        // must simply come to an end.
        is_newer_version(info->version, QStringLiteral("1.7.0"));
        const QUrl url = download_page_url(info->download_url);
        if (!url.isEmpty()) {
            QVERIFY(url.scheme() == u"https" || url.scheme() == u"http");
            QVERIFY(!url.host().isEmpty());
        }
    }

    // The documented outcome of the files a teacher could really meet.
    void named_outcomes()
    {
        const auto fails_with = [this](const QString &name, const QString &expected) {
            StudentList students;
            QString error;
            const bool ok = load_class_list(path_of(name), students, &error);
            return !ok && error.startsWith(expected);
        };
        QVERIFY(fails_with(QStringLiteral("sparse_100mb.csv"), QStringLiteral("Die Datei ist größer als 20 MB")));
        QVERIFY(
            fails_with(QStringLiteral("lines_150000.csv"), QStringLiteral("Die Datei hat mehr als 100.000 Zeilen")));
        QVERIFY(fails_with(QStringLiteral("utf16le_no_bom.csv"), QStringLiteral("Die Datei enthält Nullbytes")));
        QVERIFY(fails_with(QStringLiteral("line_5mb.csv"), QStringLiteral("In Zeile 1 steht ein Eintrag mit mehr")));

        // Lists that are not UTF-8 but what spreadsheets write are read.
        StudentList students;
        QVERIFY(load_class_list(path_of(QStringLiteral("latin1.csv")), students, nullptr));
        // value(0) gives an empty pupil for an empty list, so a failed import shows as a mismatch
        // and not as a crash.
        QCOMPARE(students.value(0), Student(QStringLiteral("Jan"), QStringLiteral("Müller"), QStringLiteral("m")));
        QVERIFY(load_class_list(path_of(QStringLiteral("utf16_bom.csv")), students, nullptr));
        QCOMPARE(students.value(0), Student(QStringLiteral("Ida"), QStringLiteral("Berg"), QStringLiteral("w")));

        QVERIFY(load_class_list(path_of(QStringLiteral("pupils_90000.csv")), students, nullptr));
        // students still held the list of the file before; exactly 90,000 shows that a load
        // replaces the contents instead of adding to them.
        QCOMPARE(students.size(), 90000);

        QString error;
        QVERIFY(!read_json_file(path_of(QStringLiteral("deep_10000_closed.json")), &error));
        QCOMPARE(error, QStringLiteral("Die Datei ist tiefer verschachtelt als erlaubt (höchstens 32 Ebenen)."));
        QVERIFY(!read_json_file(path_of(QStringLiteral("string_5mb.json")), &error));
        QCOMPARE(error, QStringLiteral("Die Datei ist größer als erlaubt (höchstens 4 MB)."));
        QVERIFY(read_json_file(path_of(QStringLiteral("deep_32_ok.json"))));
        QVERIFY(read_json_file(path_of(QStringLiteral("keys_100000.json"))));
        const auto pupils = read_json_file(path_of(QStringLiteral("pupils_50000.json")));
        QVERIFY(pupils);
        QCOMPARE(ClassRecord(*pupils).students().size(), 50000);
    }

private:
    void add_files()
    {
        QTest::addColumn<QString>("file");
        const QDir data(QStringLiteral(TEST_DATA_DIR));
        for (const QString &file : files_) {
            // Committed files are named by their path below the data folder, the others by
            // generated/ and the file name, so a failing row tells where its file comes from.
            const QString tag = file.startsWith(data.path())
                                    ? data.relativeFilePath(file)
                                    : QStringLiteral("generated/") + QFileInfo(file).fileName();
            QTest::newRow(qPrintable(tag)) << file;
        }
    }

    QString path_of(const QString &name) const
    {
        for (const QString &file : files_) {
            if (QFileInfo(file).fileName() == name)
                return file;
        }
        return QString();
    }

    struct Copy
    {
        qint64 size = 0;
        QByteArray bytes; // empty for the sparse giants, which are all zeros
        bool is_empty() const { return size == 0; }
        // The size is compared first. Where the bytes were not kept, as for a 100 MB original,
        // bytes.size() is 0 and differs from size, so the matching size has to do; otherwise the
        // contents decide.
        bool same_as(const QString &path) const
        {
            if (QFileInfo(path).size() != size)
                return false;
            return bytes.size() != size || read_bytes(path) == bytes;
        }
    };

    // Copies a corpus file to where a reader looks for it; sparse files stay sparse.
    static Copy copy_to(const QString &from, const QString &to)
    {
        QDir().mkpath(QFileInfo(to).absolutePath());
        Copy copy;
        copy.size = QFileInfo(from).size();
        // Above 64 MiB the content is not read. resize() sets the length without writing data, so
        // the copy costs hardly any time or disk space.
        if (copy.size > 64 * 1024 * 1024) {
            QFile file(to);
            if (file.open(QIODevice::WriteOnly))
                file.resize(copy.size);
            return copy;
        }
        copy.bytes = read_bytes(from);
        write_bytes(to, copy.bytes);
        return copy;
    }

    QTemporaryDir generated_;
    QStringList files_;
};

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "test_hostile_files.moc"
