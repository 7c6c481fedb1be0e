#include "logic/random_source.h"
#include "scripted_shuffle.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_rotation.h"
#include "test_env.h"

#include <QFileInfo>
#include <QQueue>
#include <QSet>
#include <QtTest>
#include <algorithm>
#include <limits>
#include <random>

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

StudentList kids(int n)
{
    StudentList students;
    for (int i = 0; i < n; ++i)
        students.append(Student(QStringLiteral("Kind%1").arg(i), QStringLiteral("Nachname")));
    return students;
}

ClassMap class_of_size(const QString &name, int n)
{
    return ClassMap{{name, kids(n)}};
}

RotationState parse_state(const char *json)
{
    return rotation_from_json(ordered_json::parse(json));
}

QString state_text(const RotationState &state)
{
    return QString::fromUtf8(rotation_to_json(state).dump());
}

// The queues alone, without who they mean, the round and the last run.
QString queues_text(const RotationState &state)
{
    ordered_json json = rotation_to_json(state);
    for (auto &[name, queues] : json.items())
        queues.erase("");
    return QString::fromUtf8(json.dump());
}

std::string positions_json(const QList<int> &positions)
{
    ordered_json array = ordered_json::array();
    for (const int p : positions)
        array.push_back(p);
    return array.dump();
}

// The details member of one class, compact.
QString details_text(const RotationState &state, const char *class_name)
{
    const ordered_json json = rotation_to_json(state);
    return QString::fromUtf8(json.at(class_name).at("").dump());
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
        QCOMPARE(assign_duties(&state, cls, kids(3), rows, shuffle.fn()), picks({QList<int>{1, 2}, QList<int>{0}}));
        QCOMPARE(queues_text(state), QStringLiteral(R"({"7b":{"A":[0],"B":[2,1]}})"));

        QCOMPARE(assign_duties(&state, cls, kids(3), rows, shuffle.fn()), picks({QList<int>{0}, QList<int>{2, 1}}));
        QCOMPARE(queues_text(state), QStringLiteral(R"({"7b":{"A":[],"B":[]}})"));
        QVERIFY(shuffle.orders.isEmpty());

        shuffle.orders << QList<int>{2, 0, 1} << QList<int>{1, 2, 0};
        QCOMPARE(assign_duties(&state, cls, kids(3), rows, shuffle.fn()), picks({QList<int>{2, 0}, QList<int>{1}}));
        QCOMPARE(queues_text(state), QStringLiteral(R"({"7b":{"A":[1],"B":[2,0]}})"));
        // Everybody had a duty in each run, so each round ended with it.
        QCOMPARE(details_text(state, "7b"),
                 QStringLiteral(R"({"students":[{"firstname":"Kind0","lastname":"Nachname","gender":""},)"
                                R"({"firstname":"Kind1","lastname":"Nachname","gender":""},)"
                                R"({"firstname":"Kind2","lastname":"Nachname","gender":""}],"round":[0,0,0],)"
                                R"("last_run":[{"duty":"A","students":[2,0]},{"duty":"B","students":[1]}]})"));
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
        QCOMPARE(assign_duties(nullptr, QStringLiteral("7b"), kids(4), rows, shuffle.fn()),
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
            assign_duties(&state, QStringLiteral("7b"), kids(5), rows, shuffle.fn()),
            picks({std::nullopt, QList<int>{}, QList<int>{}, QList<int>{}, QList<int>{4, 3}, QList<int>{2, 1, 0}}));
        QCOMPARE(queues_text(state), QStringLiteral(R"({"7b":{"Tafeldienst":[]}})"));
        // Every named row is the last run, the empty one and the inactive
        // one with nobody.
        QCOMPARE(QString::fromUtf8(rotation_to_json(state).at("7b").at("").at("last_run").dump()),
                 QStringLiteral(R"([{"duty":"Tafeldienst","students":[]},{"duty":"Botendienst","students":[]},)"
                                R"({"duty":"Tafeldienst","students":[4,3]},{"duty":"Tafeldienst","students":[2,1,0]}])"));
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
        QCOMPARE(assign_duties(&state, QStringLiteral("7b"), kids(5), rows, shuffle.fn()),
                 picks({QList<int>{0}, QList<int>{2}, QList<int>{}}));
        QCOMPARE(queues_text(state), QStringLiteral(R"({"7b":{"A":[2,4,1,3],"B":[],"C":[-1,0]}})"));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
    }

    // Fair across duties, over many classes, duty lists and runs, with the
    // amounts and ticks changed between runs and restarts through the file:
    // nobody gets two duties in one run; after every run the numbers of
    // duties two pupils have had differ by at most one; each duty goes round
    // its own queue, so the numbers of times two pupils have had one duty
    // differ by at most two; and a place stays empty only when its queue had
    // nobody free left or held two cycles already.
    void fair_across_duties()
    {
        TempBase base;
        reseed_random(77);
        std::mt19937 pick(2024);
        const auto below = [&pick](int n) { return int(pick() % unsigned(n)); };
        const QString cls = QStringLiteral("7b");
        int filled = 0, places = 0;
        for (int scenario = 0; scenario < 200; ++scenario) {
            const int n = 1 + below(35);
            const StudentList pupils = kids(n);
            QList<DutyRow> rows;
            for (int d = 0, count = 1 + below(7); d < count; ++d)
                rows.append(duty(QStringLiteral("Dienst %1").arg(d), 1 + below(5)));
            RotationState state;
            QList<int> total(n, 0);
            std::vector<QList<int>> per_duty(size_t(rows.size()), QList<int>(n, 0));
            for (int run = 0, runs = 40 + below(80); run < runs; ++run) {
                if (below(4) == 0)
                    rows[below(int(rows.size()))].target = 1 + below(5);
                if (below(10) == 0)
                    rows[below(int(rows.size()))].active ^= true;
                if (below(8) == 0) {
                    // A restart: through the file now and then (writing it
                    // waits for the disk), through its text otherwise.
                    if (below(8) == 0) {
                        QVERIFY(save_rotation_state(state));
                        QCOMPARE(read_bytes(rotation_file()), dump_json(rotation_to_json(state), 2));
                        state = load_rotation_state();
                    } else {
                        state = rotation_from_json(ordered_json::parse(dump_json(rotation_to_json(state), 2)));
                    }
                    cleanup_rotation_state(state, ClassMap{{cls, pupils}});
                }
                const Picks result = assign_duties(&state, cls, pupils, rows, random_shuffle);
                QSet<int> this_run;
                for (qsizetype row = 0; row < rows.size(); ++row) {
                    for (const int p : *result[size_t(row)]) {
                        QVERIFY(p >= 0 && p < n);
                        QVERIFY2(!this_run.contains(p), "a pupil got two duties in one run");
                        this_run.insert(p);
                        ++total[p];
                        ++per_duty[size_t(row)][p];
                    }
                }
                for (qsizetype row = 0; row < rows.size(); ++row) {
                    if (!rows[row].active)
                        continue;
                    const qsizetype got = result[size_t(row)]->size();
                    places += rows[row].target;
                    filled += int(got);
                    if (got == rows[row].target)
                        continue;
                    const DutyQueue queue = *state.find(cls)->find(rows[row].name);
                    const bool nobody_free =
                        std::all_of(queue.cbegin(), queue.cend(), [&](int p) { return this_run.contains(p); });
                    const bool two_cycles = QSet<int>(queue.cbegin(), queue.cend()).size() < queue.size();
                    QVERIFY2(nobody_free || two_cycles, "a place stayed empty while its queue had a free pupil");
                }
                const auto [fewest, most] = std::minmax_element(total.cbegin(), total.cend());
                QVERIFY2(*most - *fewest <= 1,
                         qPrintable(QStringLiteral("run %1 of %2 pupils: %3 and %4 duties")
                                        .arg(run)
                                        .arg(n)
                                        .arg(*fewest)
                                        .arg(*most)));
                for (const QList<int> &counts : per_duty) {
                    const auto [less, more] = std::minmax_element(counts.cbegin(), counts.cend());
                    QVERIFY2(*more - *less <= 2, "one duty came round unevenly");
                }
            }
        }
        // Places stay empty rarely: at the end of a queue's cycle, or where
        // the duties outnumber the pupils.
        QVERIFY2(filled > places * 3 / 4, qPrintable(QStringLiteral("%1 of %2").arg(filled).arg(places)));
    }

    // Pupils who are away get no duty and keep their place at the head of
    // every queue; the others go on meanwhile, and back, the pupil who missed
    // out comes first.
    void skipped_pupils_keep_their_place()
    {
        ScriptedShuffle shuffle;
        RotationState state;
        const QString cls = QStringLiteral("7b");
        const QList<DutyRow> rows{duty("A", 1), duty("B", 1)};
        shuffle.orders << QList<int>{2, 0, 1, 3} << QList<int>{2, 3, 1, 0};
        QCOMPARE(assign_duties(&state, cls, kids(4), rows, shuffle.fn(), {2}), picks({QList<int>{0}, QList<int>{3}}));
        QCOMPARE(queues_text(state), QStringLiteral(R"({"7b":{"A":[2,1,3],"B":[2,1,0]}})"));
        QCOMPARE(assign_duties(&state, cls, kids(4), rows, shuffle.fn(), {2}), picks({QList<int>{1}, QList<int>{0}}));
        // Back: first in both queues, and the only one without a duty.
        QCOMPARE(assign_duties(&state, cls, kids(4), rows, shuffle.fn()), picks({QList<int>{2}, QList<int>{1}}));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
    }

    // Pupils away on random days, for a day or a few, with restarts in
    // between. Nobody away gets a duty, and nobody gets one while a pupil
    // who is there and still without one today has had fewer: an absent
    // pupil falls behind only by the turns he missed, and once back he is
    // served before anyone who has had more. The places are filled as in a
    // class where all are there. After some days with everybody there,
    // every pupil's count of duties is within one of the others' (where
    // the places of a run leave room for catching up at all: a class whose
    // duties take every pupil every day keeps its gaps).
    void fair_with_absences_across_restarts()
    {
        TempBase base;
        reseed_random(1919);
        std::mt19937 pick(19);
        const auto below = [&pick](int n) { return int(pick() % unsigned(n)); };
        const QString cls = QStringLiteral("7b");
        int filled = 0, places = 0, caught_up = 0;
        for (int scenario = 0; scenario < 150; ++scenario) {
            const int n = 2 + below(34);
            const StudentList pupils = kids(n);
            QList<DutyRow> rows;
            int per_run = 0;
            for (int d = 0, count = 1 + below(6); d < count; ++d) {
                rows.append(duty(QStringLiteral("Dienst %1").arg(d), 1 + below(3)));
                per_run += rows.last().target;
            }
            RotationState state;
            QList<int> total(n, 0);
            std::vector<bool> away(size_t(n), false);
            const int absent_runs = 30 + below(60);
            for (int run = 0; run < absent_runs + 60; ++run) {
                QSet<int> absent;
                for (int p = 0; p < n; ++p) {
                    // Spells of a few days; nobody away in the last 60 runs.
                    away[size_t(p)] = run < absent_runs && (away[size_t(p)] ? below(10) < 6 : below(10) == 0);
                    if (away[size_t(p)])
                        absent.insert(p);
                }
                if (below(6) == 0) {
                    // Now and then through the file (which waits for the disk).
                    if (below(30) == 0) {
                        QVERIFY(save_rotation_state(state));
                        state = load_rotation_state();
                    } else {
                        state = rotation_from_json(ordered_json::parse(dump_json(rotation_to_json(state), 2)));
                    }
                    cleanup_rotation_state(state, ClassMap{{cls, pupils}});
                }
                const QList<int> before = total;
                const Picks result = assign_duties(&state, cls, pupils, rows, random_shuffle, absent);
                QSet<int> served;
                for (qsizetype row = 0; row < rows.size(); ++row) {
                    for (const int p : *result[size_t(row)]) {
                        QVERIFY2(!absent.contains(p), "an absent pupil got a duty");
                        QVERIFY2(!served.contains(p), "a pupil got two duties in one run");
                        served.insert(p);
                        ++total[p];
                    }
                }
                for (const int q : served) {
                    for (int p = 0; p < n; ++p) {
                        if (absent.contains(p) || served.contains(p))
                            continue;
                        QVERIFY2(before[q] <= before[p],
                                 qPrintable(QStringLiteral("run %1: a pupil with %2 duties got one, one with %3 there "
                                                           "went without")
                                                .arg(run)
                                                .arg(before[q])
                                                .arg(before[p])));
                    }
                }
                for (qsizetype row = 0; row < rows.size(); ++row) {
                    const qsizetype got = result[size_t(row)]->size();
                    places += rows[row].target;
                    filled += int(got);
                    if (got == rows[row].target)
                        continue;
                    const DutyQueue queue = *state.find(cls)->find(rows[row].name);
                    const bool nobody_free = std::all_of(queue.cbegin(), queue.cend(), [&](int p) {
                        return served.contains(p) || absent.contains(p);
                    });
                    const bool two_cycles = QSet<int>(queue.cbegin(), queue.cend()).size() < queue.size();
                    QVERIFY2(nobody_free || two_cycles,
                             qPrintable(QStringLiteral("run %1: a place stayed empty while its queue had a pupil "
                                                       "who was there and free")
                                            .arg(run)));
                }
            }
            if (per_run * 2 > n)
                continue;
            const auto [fewest, most] = std::minmax_element(total.cbegin(), total.cend());
            QVERIFY2(*most - *fewest <= 1, qPrintable(QStringLiteral("%1 pupils, %2 places: %3 and %4 duties")
                                                          .arg(n)
                                                          .arg(per_run)
                                                          .arg(*fewest)
                                                          .arg(*most)));
            ++caught_up;
        }
        QVERIFY2(filled > places * 3 / 4, qPrintable(QStringLiteral("%1 of %2").arg(filled).arg(places)));
        QVERIFY2(caught_up > 30, qPrintable(QString::number(caught_up)));
    }

    // 27 pupils, five duties for two each, a run a week with the program
    // closed in between: after three weeks every pupil has had a duty, and
    // three have had a second one.
    void three_weeks_of_a_class()
    {
        TempBase base;
        const QString cls = QStringLiteral("4c");
        const StudentList pupils = kids(27);
        const QList<DutyRow> rows{duty("Kehrdienst", 2), duty("Austeildienst", 2), duty("Tabletdienst", 2),
                                  duty("Tafeldienst", 2), duty("Botendienst", 2)};
        for (int seed = 0; seed < 20; ++seed) {
            reseed_random(std::uint64_t(seed));
            QVERIFY(save_rotation_state(RotationState()));
            QList<int> total(27, 0);
            for (int week = 0; week < 3; ++week) {
                RotationState state = load_rotation_state();
                cleanup_rotation_state(state, ClassMap{{cls, pupils}});
                for (const auto &picked : assign_duties(&state, cls, pupils, rows, random_shuffle)) {
                    QCOMPARE(picked->size(), 2);
                    for (const int p : *picked)
                        ++total[p];
                }
                QVERIFY(save_rotation_state(state));
            }
            QCOMPARE(total.count(0), 0);
            QCOMPARE(total.count(2), 3);
        }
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
        // Who the positions mean, the round and the last run.
        QTest::newRow("details kept, written after the queues")
            << QByteArray(R"({"7b": {"": {"last_run": [{"duty": "A", "students": [1]}], "round": [1, 0],)"
                          R"( "students": [{"firstname": "Ida", "x": [1]}, {"lastname": "Abel"}]}, "A": [0]}})")
            << R"({"7b":{"A":[0],"":{"students":[{"firstname":"Ida","x":[1]},{"lastname":"Abel"}],"round":[1,0],)"
               R"("last_run":[{"duty":"A","students":[1]}]}}})";
        QTest::newRow("pupils with something else among them")
            << QByteArray(R"({"7b": {"A": [0], "": {"students": [{"firstname": "Ida"}, "Tom"], "round": [0, 0]}}})")
            << R"({"7b":{"A":[0]}})";
        QTest::newRow("round of another length, or with no number")
            << QByteArray(R"({"7b": {"": {"students": [{}], "round": [0, 1]}}, "8c": {"": {"students": [{}],)"
                          R"( "round": ["1"]}}})")
            << R"({"7b":{"":{"students":[{}]}},"8c":{"":{"students":[{}]}}})";
        QTest::newRow("round below zero or beyond use")
            << QByteArray(R"({"7b": {"": {"students": [{}, {}], "round": [-3, 99999999999]}}})")
            << R"({"7b":{"":{"students":[{},{}],"round":[0,1000000]}}})";
        QTest::newRow("last run rows of the wrong shape")
            << QByteArray(R"({"7b": {"A": [], "": {"last_run": [{"duty": 1, "students": []}, {"duty": "A"}, 3,)"
                          R"( {"duty": "B", "students": [2, "x", 0]}]}}})")
            << R"({"7b":{"A":[],"":{"last_run":[{"duty":"B","students":[2,0]}]}}})";
        QTest::newRow("queue under the empty name, details of nothing")
            << QByteArray(R"({"7b": {"": [1], "A": [0]}, "8c": {"": {"round": [1]}}, "9d": {"": 5}})")
            << R"({"7b":{"A":[0]}})";
    }
    void read_rotation_json()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, state);
        const RotationState read = rotation_from_json(ordered_json::parse(json.constData()));
        QCOMPARE(state_text(read), state);
        // The file's text is written straight from the state, as the JSON
        // writer would.
        QCOMPARE(rotation_to_bytes(read), dump_json(rotation_to_json(read), 2));
    }

    // Texts that need escaping, and pupils with members of every kind.
    void text_writer_matches_the_json_writer()
    {
        const QString odd = QStringLiteral("Tab\t \"Zitat\" \\ Zeile\nneu \u0001 Ä ß 😀 \u007f");
        ordered_json pupil = {{"firstname", to_std(odd)},
                              {"lastname", "Öz"},
                              {"gender", nullptr},
                              {"tags", {1, 2.5, true, "x", ordered_json::array(), ordered_json::object()}},
                              {"mehr", {{"a", {{"b", {1}}}}, {"leer", ordered_json::object()}}}};
        RotationState state;
        ClassQueues &entry = state.find_or_add(odd);
        entry.duties.emplace_back(odd, DutyQueue{-1, 0, std::numeric_limits<int>::max()});
        entry.duties.emplace_back(QStringLiteral("leer"), DutyQueue{});
        entry.pupils = StudentList{*Student::from_json(pupil), *Student::from_json(ordered_json::object()),
                                   Student(QStringLiteral("Ida"), QStringLiteral("Berg"))};
        entry.round = {0, 1, 2};
        entry.last_run = {{odd, {2, 0}}, {QStringLiteral("leer"), {}}};
        ClassQueues &bare = state.find_or_add(QStringLiteral("ohne alles"));
        bare.pupils = StudentList{};
        state.find_or_add(QStringLiteral("nur letzter Lauf")).last_run = {{QStringLiteral("A"), {1}}};
        state.find_or_add(QStringLiteral("gar nichts"));
        QCOMPARE(rotation_to_bytes(state), dump_json(rotation_to_json(state), 2));
        QCOMPARE(rotation_to_bytes(RotationState()), QByteArray("{}"));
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
        QCOMPARE(queues_text(state), tidied);
    }

    // A changed class list is followed pupil by pupil (stored lists of first
    // names here, last name "Berg" for all).
    void follow_changed_list_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("queues"); // duty -> queue, as JSON
        QTest::addColumn<QString>("round");  // JSON array, empty: none stored
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("followed_queues");
        QTest::addColumn<QString>("followed_round");
        QTest::addColumn<QString>("followed_last"); // positions of the last run's one row
        const QStringList five{"Anna", "Ben", "Cem", "Dora", "Emil"};
        QTest::newRow("unchanged") << five << R"({"A":[4,2,0],"B":[]})" << "[1,0,1,0,1]" << five
                                   << R"({"A":[4,2,0],"B":[]})" << "[1,0,1,0,1]" << "[3]";
        QTest::newRow("one sorted into second place")
            << five << R"({"A":[4,2,0],"B":[]})" << "[1,0,1,0,1]" << QStringList{"Anna", "Anton", "Ben", "Cem", "Dora", "Emil"}
            << R"({"A":[5,3,0,1],"B":[]})" << "[1,0,0,1,0,1]" << "[4]";
        QTest::newRow("one left, the only one without a duty")
            << five << R"({"A":[4,1,0],"B":[1]})" << "[1,0,1,1,1]" << QStringList{"Anna", "Cem", "Dora", "Emil"}
            << R"({"A":[3,0],"B":[]})" << "[0,0,0,0]" << "[2]";
        QTest::newRow("list sorted anew") << five << R"({"A":[4,2,0]})" << "[1,0,1,0,1]"
                                          << QStringList{"Emil", "Dora", "Cem", "Ben", "Anna"} << R"({"A":[0,2,4]})"
                                          << "[1,0,1,0,1]" << "[1]";
        QTest::newRow("twins: the first stays first")
            << QStringList{"Anna", "Anna", "Ben"} << R"({"A":[1,2]})" << "" << QStringList{"Ben", "Anna"}
            << R"({"A":[0]})" << "" << "[]";
        QTest::newRow("everybody new") << QStringList{"Anna", "Ben"} << R"({"A":[1],"B":[]})" << "[1,0]"
                                       << QStringList{"Cem", "Dora"} << R"({"A":[0,1],"B":[]})" << "[0,0]" << "[]";
    }
    void follow_changed_list()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, queues);
        QFETCH(QString, round);
        QFETCH(QStringList, after);
        QFETCH(QString, followed_queues);
        QFETCH(QString, followed_round);
        QFETCH(QString, followed_last);
        const auto berg = [](const QStringList &names) {
            StudentList pupils;
            for (const QString &name : names)
                pupils.append(Student(name, QStringLiteral("Berg")));
            return pupils;
        };
        ordered_json stored = ordered_json::parse(queues.toStdString());
        ordered_json details = {{"students", students_to_json(berg(before))},
                                {"last_run", {{{"duty", "A"}, {"students", {3}}}}}};
        if (!round.isEmpty())
            details["round"] = ordered_json::parse(round.toStdString());
        stored[""] = details;
        RotationState state = rotation_from_json({{"7b", stored}});
        cleanup_rotation_state(state, ClassMap{{QStringLiteral("7b"), berg(after)}});
        QCOMPARE(queues_text(state), QStringLiteral(R"({"7b":%1})").arg(followed_queues));
        const ClassQueues &entry = *state.find(QStringLiteral("7b"));
        QCOMPARE(entry.pupils, std::optional<StudentList>(berg(after)));
        QCOMPARE(QString::fromStdString(positions_json(entry.round)),
                 followed_round.isEmpty() ? QStringLiteral("[]") : followed_round);
        QCOMPARE(QString::fromStdString(positions_json(entry.last_run.at(0).pupils)), followed_last);
    }

    // A pupil sorted into second place and one who left: with the program
    // closed in between, everybody still waiting keeps their turn, nothing is
    // shuffled anew, and the newcomer has every duty after those waiting.
    void new_pupil_keeps_everybodys_turn()
    {
        TempBase base;
        ScriptedShuffle shuffle;
        const QString cls = QStringLiteral("3a");
        const auto named = [](const QStringList &names) {
            StudentList pupils;
            for (const QString &name : names)
                pupils.append(Student(name, QStringLiteral("Lindner"), QStringLiteral("w")));
            return pupils;
        };
        const StudentList before = named({"Anna", "Ben", "Cem", "Dora", "Emil"});
        const StudentList after = named({"Anna", "Anton", "Ben", "Cem", "Dora"});
        const QList<DutyRow> rows{duty("A", 1), duty("B", 1)};
        RotationState state;
        shuffle.orders << QList<int>{4, 2, 0, 1, 3} << QList<int>{1, 3, 0, 4, 2};
        QCOMPARE(assign_duties(&state, cls, before, rows, shuffle.fn()), picks({QList<int>{4}, QList<int>{1}}));
        QCOMPARE(assign_duties(&state, cls, before, rows, shuffle.fn()), picks({QList<int>{2}, QList<int>{3}}));
        QVERIFY(save_rotation_state(state));

        state = load_rotation_state();
        cleanup_rotation_state(state, ClassMap{{cls, after}});
        // A waits for Anna, Ben, Dora; B for Anna and Cem (Emil left).
        QCOMPARE(queues_text(state), QStringLiteral(R"({"3a":{"A":[0,2,4,1],"B":[0,3,1]}})"));
        const auto names = [&after](const Picks &result) {
            QStringList out;
            for (const auto &row : result)
                out << after.at(row->at(0)).firstname();
            return out;
        };
        // Anna and Anton are the only ones without a duty in this round.
        QCOMPARE(names(assign_duties(&state, cls, after, rows, shuffle.fn())), (QStringList{"Anna", "Anton"}));
        QCOMPARE(names(assign_duties(&state, cls, after, rows, shuffle.fn())), (QStringList{"Ben", "Anna"}));
        QCOMPARE(names(assign_duties(&state, cls, after, rows, shuffle.fn())), (QStringList{"Dora", "Cem"}));
        QVERIFY2(shuffle.problems.isEmpty(), qPrintable(shuffle.problems.join(u'\n')));
        QVERIFY(shuffle.orders.isEmpty());
    }

    // A grown class keeps its queue; the new pupils join at the next refill.
    void grown_class_joins_at_refill()
    {
        ScriptedShuffle shuffle;
        RotationState state = parse_state(R"({"7b": {"A": [1]}})");
        cleanup_rotation_state(state, class_of_size(QStringLiteral("7b"), 4));
        QCOMPARE(assign_duties(&state, QStringLiteral("7b"), kids(4), {duty("A", 2)}, shuffle.fn()),
                 picks({QList<int>{1}}));
        shuffle.orders << QList<int>{3, 2, 0, 1};
        QCOMPARE(assign_duties(&state, QStringLiteral("7b"), kids(4), {duty("A", 2)}, shuffle.fn()),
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

        // With who the positions mean, the round and the last run, under the
        // empty name, after the queues.
        ScriptedShuffle shuffle;
        shuffle.orders << QList<int>{1, 0};
        state = RotationState();
        assign_duties(&state, QStringLiteral("7b"), {Student("Ida", "Berg", "w"), Student("Tom", "Abel")},
                      {duty("Tür", 1)}, shuffle.fn());
        QVERIFY(save_rotation_state(state));
        QCOMPARE(read_bytes(rotation_file()), QByteArray("{\n"
                                                         "  \"7b\": {\n"
                                                         "    \"T\xC3\xBCr\": [\n"
                                                         "      0\n"
                                                         "    ],\n"
                                                         "    \"\": {\n"
                                                         "      \"students\": [\n"
                                                         "        {\n"
                                                         "          \"firstname\": \"Ida\",\n"
                                                         "          \"lastname\": \"Berg\",\n"
                                                         "          \"gender\": \"w\"\n"
                                                         "        },\n"
                                                         "        {\n"
                                                         "          \"firstname\": \"Tom\",\n"
                                                         "          \"lastname\": \"Abel\",\n"
                                                         "          \"gender\": \"\"\n"
                                                         "        }\n"
                                                         "      ],\n"
                                                         "      \"round\": [\n"
                                                         "        0,\n"
                                                         "        1\n"
                                                         "      ],\n"
                                                         "      \"last_run\": [\n"
                                                         "        {\n"
                                                         "          \"duty\": \"T\xC3\xBCr\",\n"
                                                         "          \"students\": [\n"
                                                         "            1\n"
                                                         "          ]\n"
                                                         "        }\n"
                                                         "      ]\n"
                                                         "    }\n"
                                                         "  }\n"
                                                         "}"));
        QCOMPARE(state_text(load_rotation_state()), state_text(state));
    }

    // One bound for reading and writing: a rotation whose written form is
    // exactly at the bound is written and read back; one byte more is
    // refused with a reason, and the file keeps what it held.
    void bound_for_reading_and_writing()
    {
        TempBase base;
        const auto state_of_size = [](qint64 bytes) {
            RotationState state = parse_state(R"({"x": {"A": [0]}})");
            const qint64 base_size = dump_json(rotation_to_json(state), 2).size();
            state.classes[0].class_name = QString(qsizetype(bytes - base_size + 1), u'x');
            return state;
        };
        const qint64 bound = ROTATION_JSON_LIMITS.max_bytes;
        RotationState fits = state_of_size(bound);
        QString error;
        QVERIFY2(save_rotation_state(fits, &error), qPrintable(error));
        QCOMPARE(QFileInfo(rotation_file()).size(), bound);
        QCOMPARE(load_rotation_state().classes.size(), size_t(1));

        QVERIFY(save_rotation_state(parse_state(R"({"7b": {"A": [1]}})")));
        QVERIFY(!save_rotation_state(state_of_size(bound + 1), &error));
        QCOMPARE(error, QStringLiteral("Die Daten sind zu umfangreich für eine Datei (höchstens 16 MB)."));
        QCOMPARE(read_bytes(rotation_file()), QByteArray("{\n  \"7b\": {\n    \"A\": [\n      1\n    ]\n  }\n}"));

        // A file above the bound is not read, and kept aside.
        QVERIFY(write_bytes(rotation_file(), QByteArray(" ").repeated(int(bound)) + "{}"));
        RotationState refused = fits;
        QVERIFY(capture_stdout([&refused] { refused = load_rotation_state(); }).contains(".defekt"));
        QVERIFY(refused.classes.empty());
        QVERIFY(QFileInfo::exists(rotation_file() + QStringLiteral(".defekt")));
    }

    void file_unreadable_or_unusable_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<bool>("set_aside");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("not JSON") << QByteArray("7b: A=1,2") << true;
        QTest::newRow("cut off") << QByteArray(R"({"7b": {"A": [1, )") << true;
        // Valid JSON with nothing of a rotation in it is kept before the
        // next run writes over it.
        QTest::newRow("array") << QByteArray("[[0, 1]]") << true;
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("object of the wrong shape") << QByteArray(R"({"7b": [0, 1]})") << true;
        QTest::newRow("empty rotation") << QByteArray("{}") << false;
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
