/*
 * Checks how a class is divided into groups and how the result is named and printed. Pupils are
 * numbered by pool position, so a division can be flattened into a short string and compared with
 * one written by hand. Fixed tables pin down single cases and refusals, while a sweep over many
 * class sizes checks the rules that hold for every accepted division. The shuffle is tested apart
 * from the division by counting the orders it produces. The remaining tests cover parsing of names
 * and numbers, group headers and the HTML body for export.
 */
#include "tabs/groups/group_builder.h"
#include "tabs/groups/group_export.h"

#include <QMap>
#include <QtTest>
#include <algorithm>

// Qt Test keeps table cells as QVariant, so an enum used in addColumn or QFETCH must be declared
// as a metatype first, outside the unnamed namespace.
Q_DECLARE_METATYPE(GroupMode)
Q_DECLARE_METATYPE(GroupRefusal)
Q_DECLARE_METATYPE(GroupNotice)

namespace {

// Pupils P0, P1, … so that a pupil's name is its pool position.
StudentList numbered_pool(int n)
{
    StudentList pool;
    for (int i = 0; i < n; ++i)
        pool.append(Student(QStringLiteral("P%1").arg(i), QStringLiteral("Nachname")));
    return pool;
}

// "0 3 6|1 4|2 5": groups by bar, pool positions by blank.
QString describe(const GroupList &groups)
{
    // Dropping the leading "P" leaves the pool position. A list without groups gives an empty
    // string, which is what the refused and empty-pool rows expect.
    QStringList parts;
    for (const StudentList &group : groups) {
        QStringList members;
        for (const Student &student : group)
            members << student.firstname().mid(1);
        parts << members.join(u' ');
    }
    return parts.join(u'|');
}

// Sorting removes the order but keeps duplicates, so two equal results mean the same pupils the
// same number of times.
QStringList sorted_names(const StudentList &students)
{
    QStringList names;
    for (const Student &student : students)
        names << student.firstname() + u'/' + student.lastname();
    names.sort();
    return names;
}

} // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once per
// row. The column names must match the QFETCH names exactly.
class TestGroupBuilder : public QObject
{
    Q_OBJECT

private slots:
    void division_data()
    {
        QTest::addColumn<GroupMode>("mode");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<GroupRefusal>("refusal");
        QTest::addColumn<GroupNotice>("notice");

        const auto size = GroupMode::BySize;
        const auto count = GroupMode::ByCount;
        const auto ok = GroupRefusal::None;
        const auto quiet = GroupNotice::None;

        // By size, the pool is cut into consecutive slices, so 10 pupils give 3, 3, 3 and a last
        // group of 1.
        QTest::newRow("10 by size 3: the last group keeps the rest")
            << size << 10 << 3 << "0 1 2|3 4 5|6 7 8|9" << ok << quiet;
        // By count, pupil i lands in group i mod 4: pupils 0, 4 and 8 share the first group, and
        // the two left over make the first two groups one larger.
        QTest::newRow("10 in 4 groups: dealt like cards") << count << 10 << 4 << "0 4 8|1 5 9|2 6|3 7" << ok << quiet;
        QTest::newRow("7 by size 3") << size << 7 << 3 << "0 1 2|3 4 5|6" << ok << quiet;
        QTest::newRow("7 in 3 groups") << count << 7 << 3 << "0 3 6|1 4|2 5" << ok << quiet;
        QTest::newRow("size equal to the class") << size << 4 << 4 << "0 1 2 3" << ok << quiet;
        QTest::newRow("as many groups as pupils") << count << 3 << 3 << "0|1|2" << ok << quiet;
        QTest::newRow("size divides the class") << size << 6 << 2 << "0 1|2 3|4 5" << ok << quiet;
        QTest::newRow("size 1") << size << 3 << 1 << "0|1|2" << ok << quiet;
        QTest::newRow("one group") << count << 3 << 1 << "0 1 2" << ok << quiet;
        // A number above the class size is not refused. The division is still made and the notice
        // reports the mismatch.
        QTest::newRow("2 by size 3: hint, one group of all")
            << size << 2 << 3 << "0 1" << ok << GroupNotice::SizeAboveClass;
        QTest::newRow("3 in 4 groups: hint, one group per pupil")
            << count << 3 << 4 << "0|1|2" << ok << GroupNotice::CountAboveClass;
        QTest::newRow("one pupil in 12 groups") << count << 1 << 12 << "0" << ok << GroupNotice::CountAboveClass;
        QTest::newRow("size 0 refused") << size << 5 << 0 << "" << GroupRefusal::SizeNotPositive << quiet;
        QTest::newRow("negative size refused") << size << 5 << -2 << "" << GroupRefusal::SizeNotPositive << quiet;
        QTest::newRow("0 groups refused") << count << 5 << 0 << "" << GroupRefusal::CountNotPositive << quiet;
        QTest::newRow("negative count refused") << count << 5 << -1 << "" << GroupRefusal::CountNotPositive << quiet;
        QTest::newRow("empty pool by size") << size << 0 << 3 << "" << ok << quiet;
        QTest::newRow("empty pool by count") << count << 0 << 4 << "" << ok << quiet;
        // A count of 0 is refused even when there is nobody to divide, whereas an empty pool with
        // a valid number gives no groups, no refusal and no notice.
        QTest::newRow("guard before the empty pool")
            << count << 0 << 0 << "" << GroupRefusal::CountNotPositive << quiet;
    }
    void division()
    {
        QFETCH(GroupMode, mode);
        QFETCH(int, n);
        QFETCH(int, value);
        QFETCH(QString, groups);
        QFETCH(GroupRefusal, refusal);
        QFETCH(GroupNotice, notice);
        const GroupDivision division = divide_pool(numbered_pool(n), mode, value);
        QCOMPARE(describe(division.groups), groups);
        QCOMPARE(division.refusal, refusal);
        QCOMPARE(division.notice, notice);
    }

    // Whatever the class, size or number: every build is a permutation of
    // the class (nobody lost, nobody twice, identical records kept apart),
    // with the shapes the two modes promise.
    void every_division_is_a_permutation()
    {
        // The fixed seed makes a failure repeatable. The engine runs on through all loops, so the
        // cases don't restart from the same random state.
        std::mt19937_64 engine(7);
        QList<int> sizes;
        for (int n = 0; n <= 40; ++n)
            sizes << n;
        sizes << 199 << 200;
        for (const int n : sizes) {
            StudentList klass = numbered_pool(n);
            if (n >= 2)
                klass[1] = klass[0]; // the same pupil twice stays twice
            const QStringList everyone = sorted_names(klass);
            for (const GroupMode mode : {GroupMode::BySize, GroupMode::ByCount}) {
                for (int value = 1; value <= 13; ++value) {
                    // The shuffle works in place, so each case needs its own copy of the class.
                    StudentList pool = klass;
                    shuffle_pool(pool, engine);
                    // Checked before dividing, so a pupil lost by the shuffle is not blamed on the
                    // division.
                    QCOMPARE(sorted_names(pool), everyone);
                    const GroupDivision division = divide_pool(pool, mode, value);
                    const QString where = QStringLiteral("n=%1 value=%2 mode=%3").arg(n).arg(value).arg(int(mode));

                    StudentList flat;
                    for (const StudentList &group : division.groups) {
                        QVERIFY2(!group.isEmpty(), qPrintable(where));
                        flat << group;
                    }
                    QVERIFY2(sorted_names(flat) == everyone, qPrintable(where));
                    QCOMPARE(division.refusal, GroupRefusal::None);
                    // Without pupils there are no groups, and going on would divide by zero below,
                    // as both size and k would be 0. The notice also stays None here although
                    // value is above n.
                    if (n == 0) {
                        QVERIFY(division.groups.isEmpty());
                        continue;
                    }

                    const qsizetype k = division.groups.size();
                    if (mode == GroupMode::BySize) {
                        // A size above the class counts as the whole class. Rounding up gives the
                        // number of groups: 10 pupils by 3 make (10 + 2) / 3 = 4, and 2 pupils by
                        // 3 make (2 + 1) / 2 = 1.
                        const int size = std::min(value, n);
                        QVERIFY2(k == (n + size - 1) / size, qPrintable(where));
                        // The last group is left out because it may be smaller; its size follows
                        // from the permutation check.
                        for (qsizetype g = 0; g + 1 < k; ++g)
                            QVERIFY2(division.groups.at(g).size() == size, qPrintable(where));
                        // Slices keep the pool's order.
                        QVERIFY2(flat == pool, qPrintable(where));
                        QCOMPARE(division.notice, value > n ? GroupNotice::SizeAboveClass : GroupNotice::None);
                    } else {
                        QVERIFY2(k == std::min(value, n), qPrintable(where));
                        for (qsizetype g = 0; g < k; ++g) {
                            // The first n % k groups get one extra pupil: 10 in 4 groups gives 3,
                            // 3, 2, 2.
                            const qsizetype expected = n / k + (g < n % k ? 1 : 0);
                            QVERIFY2(division.groups.at(g).size() == expected, qPrintable(where));
                        }
                        QCOMPARE(division.notice, value > n ? GroupNotice::CountAboveClass : GroupNotice::None);
                    }
                }
            }
        }
    }

    // All six orders of three pupils come up about equally often; a shuffle
    // that picks from too small a range (only rotations, or the last pupil
    // never moving) fails this.
    void shuffle_is_uniform()
    {
        std::mt19937_64 engine(20240611);
        const StudentList three = numbered_pool(3);
        QMap<QString, int> seen;
        const int rounds = 6000;
        for (int round = 0; round < rounds; ++round) {
            StudentList pool = three;
            shuffle_pool(pool, engine);
            // The whole pool is passed as a single group, so the key is its order, such as "2 0
            // 1".
            ++seen[describe({pool})];
        }
        QCOMPARE(seen.size(), 6);
        // Each order is expected 6000 / 6 = 1000 times with a standard deviation of about 29, so
        // the limits lie roughly five deviations away.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() > 850 && it.value() < 1150, qPrintable(it.key() + QString::number(it.value())));
    }

    void group_names_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blanks only") << "   " << QStringList{};
        QTest::newRow("commas and blanks only") << " , ,, ," << QStringList{};
        // Empty pieces take no place, so "B" becomes the second name, not the third.
        QTest::newRow("empty piece in between") << "A, , B" << QStringList{"A", "B"};
        QTest::newRow("leading empty pieces") << ", ,Rot" << QStringList{"Rot"};
        QTest::newRow("trailing comma") << "Rot, Blau," << QStringList{"Rot", "Blau"};
        QTest::newRow("inner blanks stay") << "  Tisch 1 ,Tisch  2" << QStringList{"Tisch 1", "Tisch  2"};
        QTest::newRow("markup is just text") << "Rot & Blau, <Tisch 1>" << QStringList{"Rot & Blau", "<Tisch 1>"};
        QTest::newRow("tabs count as blanks") << "\tGrün\t,\u00e4" << QStringList{"Grün", "ä"};
    }
    void group_names()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, names);
        QCOMPARE(parse_group_names(input), names);
    }

    void headers()
    {
        const QStringList names{QStringLiteral("Rot"), QStringLiteral("Blau")};
        QStringList shown;
        // Group numbers start at 1. Once the names run out, the header uses the group's own
        // number, hence "Gruppe 3" rather than "Gruppe 1".
        for (int g = 1; g <= 4; ++g)
            shown << group_header(names, g);
        QCOMPARE(shown, (QStringList{"Rot", "Blau", "Gruppe 3", "Gruppe 4"}));
        QCOMPARE(group_header({}, 1), QStringLiteral("Gruppe 1"));
        // Names beyond the number of groups are never asked for.
        QCOMPARE(group_header({"A", "B", "C"}, 2), QStringLiteral("B"));
    }

    void chooser_numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("12") << "12" << 12;
        QTest::newRow("blanks around") << " 5 " << 5;
        // Zero and negative numbers are passed through, not replaced by the fallback; divide_pool
        // is what refuses them.
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-2" << -2;
        // The fallback 99 is handed in by the test and matches no number typed in this table, so
        // it can't be mistaken for a parsed value.
        QTest::newRow("empty: fallback") << "" << 99;
        QTest::newRow("word: fallback") << "drei" << 99;
        QTest::newRow("decimal: fallback") << "2.5" << 99;
    }
    void chooser_numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(chooser_number(text, 99), number);
    }

    void pdf_body()
    {
        // Group and pupil names both contain markup characters, which must come out escaped, while
        // umlauts stay as they are.
        const QList<NamedGroup> groups{
            {QStringLiteral("Rot & Blau"), {QStringLiteral("Lena M."), QStringLiteral("<b>Tom</b>")}},
            {QStringLiteral("Gruppe 2"), {QStringLiteral("Öztürk")}}};
        QCOMPARE(build_groups_body_html(groups),
                 QStringLiteral("<h2>Rot &amp; Blau</h2>\n<ul>\n<li>Lena M.</li>\n<li>&lt;b&gt;Tom&lt;/b&gt;</li>\n"
                                "</ul>\n<h2>Gruppe 2</h2>\n<ul>\n<li>Öztürk</li>\n</ul>\n"));
        QCOMPARE(group_mode_text({GroupMode::BySize, QStringLiteral("3")}), QStringLiteral("Gruppengröße = 3"));
        QCOMPARE(group_mode_text({GroupMode::ByCount, QStringLiteral("4")}), QStringLiteral("Anzahl Gruppen = 4"));
    }
};

QTEST_MAIN(TestGroupBuilder)
#include "test_group_builder.moc"
