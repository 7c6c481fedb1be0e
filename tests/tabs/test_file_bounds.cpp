#include "logic/file_manager.h"
#include "logic/settings_manager.h"
#include "tabs/seating/seating_plan_file.h"
#include "test_env.h"

#include <QFileInfo>
#include <QtTest>
#include <functional>

// Every kind of stored file is read and written within one bound: a file of
// exactly the bound is written and read back; one byte more is refused by
// the writer with the message the teacher is shown, the file on disk stays
// as it was, and the reader refuses such a file as well.
namespace {

const QString CLASS = QStringLiteral("5a");

struct Kind
{
    qint64 bound;
    QString path;
    // Writes the kind's document with `pad` in it, through the program's own writer.
    std::function<bool(const QString &pad, QString *error)> write;
    // Whether the program's own reader takes the file on disk.
    std::function<bool()> readable;
};

SeatingPlan one_desk()
{
    SeatingPlan plan;
    plan.desks << make_double_desk();
    return plan;
}

Kind kind_named(const QString &name, const TempBase &base)
{
    constexpr qint64 MB = 1024 * 1024;
    if (name == QStringLiteral("Einstellungen")) {
        return {4 * MB, settings_file(),
                [](const QString &pad, QString *error) { return set_settings({{"pad", to_std(pad)}}, error); },
                [&base] {
                    set_base_dir(base.path()); // reads the file anew
                    return get_setting("pad").is_string();
                }};
    }
    if (name == QStringLiteral("Klassendatei")) {
        return {4 * MB, get_class_file_path(CLASS),
                [](const QString &pad, QString *error) { return save_class(CLASS, {Student(pad, "Berg")}, error); },
                [] {
                    bool found = false;
                    capture_stdout([&] {
                        for (const ClassRecord &record : load_saved_classes())
                            found = found || record.class_name() == CLASS;
                    });
                    return found;
                }};
    }
    if (name == QStringLiteral("Favoriten")) {
        save_class(CLASS, {Student("Ida", "Berg")}, nullptr);
        return {4 * MB, get_class_file_path(CLASS),
                [](const QString &pad, QString *error) {
                    bool saved = false;
                    capture_stdout([&] {
                        saved = save_presets_for_class(CLASS, {{QStringLiteral("Chor"), {Student(pad, "Berg")}}},
                                                       error);
                    });
                    return saved;
                },
                [] {
                    PresetMap presets;
                    capture_stdout([&] { presets = load_presets_for_class(CLASS); });
                    return !presets.empty();
                }};
    }
    if (name == QStringLiteral("gespeicherter Sitzplan")) {
        return {10 * MB, stored_plan_path(CLASS),
                [](const QString &pad, QString *error) {
                    return store_class_plan(CLASS, {Student(pad, "Berg")}, one_desk(), error);
                },
                [] {
                    StoredPlan stored;
                    capture_stdout([&] { stored = load_class_plan(CLASS); });
                    return stored.state == StoredPlan::State::Loaded;
                }};
    }
    const QString path = base.path() + QStringLiteral("/plan.json");
    return {10 * MB, path,
            [path](const QString &pad, QString *error) {
                return write_plan_file(path, plan_document(CLASS, {Student(pad, "Berg")}, one_desk()), error);
            },
            [path] { return read_plan_file(path, nullptr).has_value(); }};
}

} // namespace

class TestFileBounds : public QObject
{
    Q_OBJECT

private slots:
    void one_bound_per_kind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refused");
        const QString four = QStringLiteral("Die Daten sind zu umfangreich für eine Datei (höchstens 4 MB).");
        const QString ten = QStringLiteral("Die Daten sind zu umfangreich für eine Datei (höchstens 10 MB).");
        QTest::newRow("settings") << QStringLiteral("Einstellungen") << four;
        QTest::newRow("class file") << QStringLiteral("Klassendatei") << four;
        QTest::newRow("presets in the class file") << QStringLiteral("Favoriten") << four;
        // A class's own plan is read like a plan file, so it must be written
        // like one: plans of 4 to 10 MB were read but never stored again.
        QTest::newRow("stored seating plan") << QStringLiteral("gespeicherter Sitzplan") << ten;
        QTest::newRow("seating plan file") << QStringLiteral("Sitzplandatei") << ten;
    }
    void one_bound_per_kind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refused);
        TempBase base;
        const Kind k = kind_named(kind, base);
        QString error;
        QVERIFY2(k.write(QString(), &error), qPrintable(error));
        const qint64 frame = QFileInfo(k.path).size();

        const QString fits(int(k.bound - frame), u'x');
        QVERIFY2(k.write(fits, &error), qPrintable(error));
        QCOMPARE(QFileInfo(k.path).size(), k.bound);
        QVERIFY(k.readable());
        const QByteArray at_bound = read_bytes(k.path);

        QVERIFY(!k.write(fits + u'x', &error));
        QCOMPARE(error, refused);
        QCOMPARE(read_bytes(k.path), at_bound);

        // One byte more on disk (a blank after the document) is refused by the reader too.
        QVERIFY(write_bytes(k.path, at_bound + ' '));
        QVERIFY(!k.readable());
    }
};

QTEST_GUILESS_MAIN(TestFileBounds)
#include "test_file_bounds.moc"
