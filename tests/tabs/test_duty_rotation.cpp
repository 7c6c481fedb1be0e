#include "logic/random_source.h"
#include "scripted_shuffle.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_rotation.h"
#include "test_env.h"

#include <QFileInfo>
#include <QQueue>
#include <QSet>
#include <QtTest>
#include <limits>

namespace {

DutyRow duty(const QString &name, int target, bool active = true)
{
    return DutyRow{true, name, active, target};
}

using Picks = std::vector<std::optional<QList<int>>>;

Picks picks(std::initializer_list<std::optional<QList<int>>> rows)
{
    return Picks(rows);
}

ClassMap class_of_size(const QString &name, int n)
{
    ClassMap classes;
    StudentList students;
    for (int i = 0; i < n; ++i)
        students.append(Student(QStringLiteral("Kind%1").arg(i), QStringLiteral("Nachname")));
    classes.insert(name, students);
    return classes;
}

RotationState parse_state(const char *json)
{
    return rotation_from_json(ordered_json::parse(json));
}

QString state_text(const RotationState &state)
{
    return QString::fromUtf8(rotation_to_json(state).dump());
}

} // namespace

class TestDutyRotation : public QObject
{
    Q_OBJECT

private slots:
    // Three pupils, duties A above B, amount 2 each, queues A = 1 2 0 and
    // B = 2 0 1: the passed-over pupil keeps the head of B's queue, and no
    // queue is refilled during a draw.
    void worked_example()
    {
        ScriptedShuffle shuffle;
        RotationState state;
        const QList<DutyRow> rows{duty("A", 2), duty("B", 2)};
        const QString cls = QStringLiteral("7b");

        shuffle.orders << QList<int>{1, 2, 0} << QList<int>{2, 0, 1};
        QCOMPARE(assign_duties(&state, cls, 3, rows, shuffle.fn()), picks({QList<int>{1, 2}, QList<int>{0}}));
        QCOMPARE(state_text(state), QStringLiteral(R"({"7b":{"A":[0],"B":[2,1]}})"));

        QCOMPARE(assign_duties(&state, cls, 3, rows, shuffle.fn()), picks({QList<int>{0}, QList<int>{2, 1}}));
        QCOMPARE(state_text(state), QStringLiteral(R"({"7b":{"A":[],"B":[]}})"));
        QVERIFY(shuffle.orders.isEmpty());

        shuffle.orders << QList<int>{2, 0, 1} << QList<int>{1, 2, 0};
        QCOMPARE(assign_duties(&state, cls, 3, rows, shuffle.fn()), picks({QList<int>{2, 0}, QList<int>{1}}));
        QCOMPARE(state_text(state), QStringLiteral(R"({"7b":{"A":[1],"B":[2,0]}})"));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
        QVERIFY(shuffle.orders.isEmpty());
    }

    // Without memory each duty draws from a fresh shuffle among the pupils
    // still free; nothing is kept.
    void memory_off_four_pupils_five_duties()
    {
        ScriptedShuffle shuffle;
        shuffle.orders << QList<int>{3, 1, 0, 2} << QList<int>{3, 2, 1, 0} << QList<int>{3, 1, 0, 2}
                       << QList<int>{0, 1, 2, 3} << QList<int>{2, 3, 1, 0};
        const QList<DutyRow> rows{duty("A", 1), duty("B", 1), duty("C", 1), duty("D", 1), duty("E", 1)};
        QCOMPARE(assign_duties(nullptr, QStringLiteral("7b"), 4, rows, shuffle.fn()),
                 picks({QList<int>{3}, QList<int>{2}, QList<int>{1}, QList<int>{0}, QList<int>{}}));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
    }

    // Rows left alone, emptied, and drawn; two rows of one name share a queue.
    void rows_of_every_kind()
    {
        ScriptedShuffle shuffle;
        RotationState state;
        shuffle.orders << QList<int>{4, 3, 2, 1, 0};
        const QList<DutyRow> rows{DutyRow{false, QString(), true, 2}, // no name cell
                                  duty(QString(), 2),                 // empty name
                                  duty("Tafeldienst", 2, false),      // inactive
                                  duty("Botendienst", 0),             // nothing wanted
                                  duty("Tafeldienst", 2),
                                  duty("Tafeldienst", 5)};
        QCOMPARE(
            assign_duties(&state, QStringLiteral("7b"), 5, rows, shuffle.fn()),
            picks({std::nullopt, QList<int>{}, QList<int>{}, QList<int>{}, QList<int>{4, 3}, QList<int>{2, 1, 0}}));
        QCOMPARE(state_text(state), QStringLiteral(R"({"7b":{"Tafeldienst":[]}})"));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
    }

    // A stored queue that points beyond the class is replaced whole; one with
    // only positions inside is used as it is, even when shorter than wanted.
    void stored_queue_replaced_only_when_it_points_outside()
    {
        ScriptedShuffle shuffle;
        RotationState state = parse_state(R"({"7b": {"A": [1, 5], "B": [2], "C": [-1, 0]}})");
        shuffle.orders << QList<int>{0, 2, 4, 1, 3};
        const QList<DutyRow> rows{duty("A", 1), duty("B", 2), duty("C", 2)};
        // C finds nobody: -1 is never drawn and 0 has a duty already.
        QCOMPARE(assign_duties(&state, QStringLiteral("7b"), 5, rows, shuffle.fn()),
                 picks({QList<int>{0}, QList<int>{2}, QList<int>{}}));
        QCOMPARE(state_text(state), QStringLiteral(R"({"7b":{"A":[2,4,1,3],"B":[],"C":[-1,0]}})"));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
    }

    // Memory on, an unchanged class, several duties and many runs: within each
    // cycle of a duty's queue every pupil has that duty exactly once, and no
    // run gives a pupil two duties.
    void fairness()
    {
        reseed_random(77);
        const int n = 7;
        const QList<DutyRow> rows{duty("Kehrdienst", 2), duty("Austeildienst", 1), duty("Tafeldienst", 3),
                                  duty("Botendienst", 1)};
        const QStringList names{"Kehrdienst", "Austeildienst", "Tafeldienst", "Botendienst"};
        RotationState state;
        QMap<QString, QList<int>> cycle; // the pupils of each duty's running cycle
        QMap<QString, int> completed;
        for (int run = 0; run < 300; ++run) {
            for (const QString &name : names) {
                ClassQueues *entry = state.find(QStringLiteral("7b"));
                DutyQueue *queue = entry ? entry->find(name) : nullptr;
                if (!queue || queue->isEmpty()) {
                    // A new cycle starts; the one before must be whole.
                    if (cycle.contains(name)) {
                        QList<int> had = cycle.value(name);
                        std::sort(had.begin(), had.end());
                        QCOMPARE(had, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
                        ++completed[name];
                    }
                    cycle[name].clear();
                }
            }
            const Picks result = assign_duties(&state, QStringLiteral("7b"), n, rows, random_shuffle);
            QSet<int> this_run;
            for (int row = 0; row < rows.size(); ++row) {
                for (const int position : *result[size_t(row)]) {
                    QVERIFY(position >= 0 && position < n);
                    QVERIFY2(!this_run.contains(position), "a pupil got two duties in one run");
                    this_run.insert(position);
                    QList<int> &had = cycle[rows[row].name];
                    QVERIFY2(!had.contains(position), "a pupil got a duty twice in one cycle");
                    had.append(position);
                }
            }
        }
        for (const QString &name : names)
            QVERIFY2(completed.value(name) >= 10, qPrintable(name));
    }

    void read_rotation_json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("state"); // compact JSON of what is kept
        QTest::newRow("array") << QByteArray("[1, 2]") << "{}";
        QTest::newRow("text") << QByteArray(R"("7b")") << "{}";
        QTest::newRow("null") << QByteArray("null") << "{}";
        QTest::newRow("class not an object")
            << QByteArray(R"({"5a": [1, 2], "5b": "x", "7b": {"A": [0]}})") << R"({"7b":{"A":[0]}})";
        QTest::newRow("class whose duties are all no arrays")
            << QByteArray(R"({"5a": {"A": 1, "B": "0 1", "C": null, "D": {}}, "7b": {"A": [0]}})")
            << R"({"7b":{"A":[0]}})";
        QTest::newRow("class without duties") << QByteArray(R"({"5a": {}})") << "{}";
        QTest::newRow("text, fraction and whole number")
            << QByteArray(R"({"7b": {"A": ["3", 2.5, 4]}})") << R"({"7b":{"A":[4]}})";
        QTest::newRow("entries of every other kind")
            << QByteArray(R"({"7b": {"A": [true, false, null, [1], {"p": 1}, 1e30, 3.0, -0.5, 2]}})")
            << R"({"7b":{"A":[2]}})";
        QTest::newRow("negatives and duplicates stay for tidying")
            << QByteArray(R"({"7b": {"A": [-1, 1, 1, 0]}})") << R"({"7b":{"A":[-1,1,1,0]}})";
        QTest::newRow("numbers beyond any class")
            << QByteArray(R"({"7b": {"A": [99999999999, 18446744073709551615, -99999999999]}})")
            << QStringLiteral(R"({"7b":{"A":[%1,%1,%2]}})")
                   .arg(std::numeric_limits<int>::max())
                   .arg(std::numeric_limits<int>::min());
        QTest::newRow("empty queue stays") << QByteArray(R"({"7b": {"A": [], "B": "x"}})") << R"({"7b":{"A":[]}})";
        QTest::newRow("order kept, umlauts")
            << QByteArray(R"({"Kläßchen": {"Tür": [2, 0]}, "5a": {"B": [1], "A": [0]}})")
            << R"({"Kläßchen":{"Tür":[2,0]},"5a":{"B":[1],"A":[0]}})";
    }
    void read_rotation_json()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, state);
        QCOMPARE(state_text(rotation_from_json(ordered_json::parse(json.constData()))), state);
    }

    void tidy_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("class_size"); // of "7b"; -1: no classes loaded at all
        QTest::addColumn<QString>("tidied");
        const QByteArray queue_of_25 = R"({"7b": {"A": [24, 3, 20, 19, 0, 22], "B": [21, 23]}})";
        QTest::newRow("shrunk from 25 to 20") << queue_of_25 << 20 << R"({"7b":{"A":[3,19,0],"B":[]}})";
        QTest::newRow("grown from 20 to 25")
            << QByteArray(R"({"7b": {"A": [19, 3, 0]}})") << 25 << R"({"7b":{"A":[19,3,0]}})";
        QTest::newRow("class gone, negatives dropped")
            << QByteArray(R"({"9x": {"A": [0]}, "7b": {"A": [-1, 2, 1]}})") << 3 << R"({"7b":{"A":[2,1]}})";
        QTest::newRow("class without pupils") << QByteArray(R"({"7b": {"A": [0]}})") << 0 << "{}";
        QTest::newRow("nothing loaded: unchanged")
            << QByteArray(R"({"9x": {"A": [0, 99]}})") << -1 << R"({"9x":{"A":[0,99]}})";
    }
    void tidy()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, class_size);
        QFETCH(QString, tidied);
        RotationState state = parse_state(stored.constData());
        ClassMap classes;
        if (class_size >= 0) {
            classes = class_of_size(QStringLiteral("7b"), class_size);
            classes.insert(QStringLiteral("5a"), class_of_size(QStringLiteral("5a"), 2).value(QStringLiteral("5a")));
        }
        cleanup_rotation_state(state, classes);
        QCOMPARE(state_text(state), tidied);
    }

    // A grown class keeps its queue; the new pupils join at the next refill.
    void grown_class_joins_at_refill()
    {
        ScriptedShuffle shuffle;
        RotationState state = parse_state(R"({"7b": {"A": [1]}})");
        cleanup_rotation_state(state, class_of_size(QStringLiteral("7b"), 4));
        QCOMPARE(assign_duties(&state, QStringLiteral("7b"), 4, {duty("A", 2)}, shuffle.fn()), picks({QList<int>{1}}));
        shuffle.orders << QList<int>{3, 2, 0, 1};
        QCOMPARE(assign_duties(&state, QStringLiteral("7b"), 4, {duty("A", 2)}, shuffle.fn()),
                 picks({QList<int>{3, 2}}));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
    }

    void file_bytes()
    {
        TempBase base;
        RotationState state = parse_state(R"({"5ä": {"Tafeldienst": [2, 0], "Tür": []}, "7b": {"A": [1]}})");
        QVERIFY(save_rotation_state(state));
        QCOMPARE(read_bytes(base.data(QStringLiteral("dienste_rotation.json"))), QByteArray("{\n"
                                                                                            "  \"5\xC3\xA4\": {\n"
                                                                                            "    \"Tafeldienst\": [\n"
                                                                                            "      2,\n"
                                                                                            "      0\n"
                                                                                            "    ],\n"
                                                                                            "    \"T\xC3\xBCr\": []\n"
                                                                                            "  },\n"
                                                                                            "  \"7b\": {\n"
                                                                                            "    \"A\": [\n"
                                                                                            "      1\n"
                                                                                            "    ]\n"
                                                                                            "  }\n"
                                                                                            "}"));
        QCOMPARE(load_rotation_state(), state);
        QVERIFY(save_rotation_state(RotationState()));
        QCOMPARE(read_bytes(rotation_file()), QByteArray("{}"));
    }

    void file_unreadable_or_unusable_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<bool>("set_aside");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("not JSON") << QByteArray("7b: A=1,2") << true;
        QTest::newRow("cut off") << QByteArray(R"({"7b": {"A": [1, )") << true;
        QTest::newRow("array") << QByteArray("[[0, 1]]") << false;
        QTest::newRow("object of the wrong shape") << QByteArray(R"({"7b": [0, 1]})") << false;
    }
    void file_unreadable_or_unusable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, set_aside);
        TempBase base;
        const QString path = rotation_file();
        if (!bytes.isNull())
            QVERIFY(write_bytes(path, bytes));
        RotationState state;
        state.find_or_add(QStringLiteral("x"));
        const QString printed = capture_stdout([&state] { state = load_rotation_state(); });
        QVERIFY(state.classes.empty());
        QCOMPARE(QFileInfo::exists(path + QStringLiteral(".defekt")), set_aside);
        if (set_aside) {
            // The damaged file is kept aside whole and named on standard output.
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), bytes);
            QCOMPARE(printed, QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach "
                                             "%1.defekt verschoben.\n")
                                  .arg(QDir::toNativeSeparators(path)));
        } else {
            QCOMPARE(QFileInfo::exists(path), !bytes.isNull());
            QVERIFY(printed.isEmpty());
        }
    }
};

QTEST_MAIN(TestDutyRotation)
#include "test_duty_rotation.moc"
