/*
 * Pins down how a seating plan becomes JSON and is read back, down to exact bytes and the German
 * error texts. Small helpers build one class and one plan, and EXAMPLE_BYTES is the text that plan
 * has to produce, so writing and reading cases lean on the same data. The cases cover three
 * levels: a JSON document in memory, a plan file at a path the test picks, and the plan stored for
 * a class. Cases that work with stored class plans create a TempBase first, because the storage
 * path lies inside it. Slots ending in _data fill the table for the slot of the same name without
 * that ending.
 */
#include "tabs/seating/seating_plan_file.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// The order counts: pupils are written to "students" in list order, and EXAMPLE_BYTES expects Änne
// before Ben.
StudentList class_7b()
{
    return {Student(QStringLiteral("Änne"), QStringLiteral("Müller"), QStringLiteral("w")),
            Student(QStringLiteral("Ben"), QStringLiteral("Braun"), QStringLiteral("m"))};
}

// A double desk with a fixed pupil on the left and a free right seat.
Desk example_desk()
{
    Desk desk = make_double_desk();
    desk.seats[0].fixed_name = QStringLiteral("Änne");
    // Only the seat without a fixed name is blocked. Reading drops a fixed name on a blocked seat,
    // so a desk with both on one seat would not survive a round trip.
    desk.seats[1].blocked = true;
    // Whole numbers on purpose: the document still writes them with a decimal point, as 20.0, 50.0
    // and 45.0.
    desk.pos = QPointF(20, 50);
    desk.rotation = 45;
    return desk;
}

SeatingPlan example_plan()
{
    SeatingPlan plan;
    plan.desks << example_desk();
    // The pair goes in already in normalised order, since reading sorts each pair. By code point
    // "B" comes before "Ä", although a German dictionary would put Änne first. Inserted the other
    // way round, it would differ from the pair read back.
    plan.forbidden_pairs.insert({QStringLiteral("Ben"), QStringLiteral("Änne")});
    return plan;
}

// Compared byte for byte, so the member order, the two-space indent, the unescaped umlauts and the
// missing newline at the end all count. A seat without a fixed pupil is null in "fixed_names".
// "front" and "front_pupils" are absent because this plan uses neither.
const char *const EXAMPLE_BYTES = R"({
  "class_name": "7b",
  "students": [
    {
      "firstname": "Änne",
      "lastname": "Müller",
      "gender": "w"
    },
    {
      "firstname": "Ben",
      "lastname": "Braun",
      "gender": "m"
    }
  ],
  "desks": [
    {
      "type": "double",
      "seat_count": 2,
      "x": 20.0,
      "y": 50.0,
      "rotation": 45.0,
      "width": 100.0,
      "height": 40.0,
      "fixed_names": [
        "Änne",
        null
      ],
      "blocked_seats": [
        false,
        true
      ],
      "only_one_seat": false
    }
  ],
  "forbidden_pairs": [
    [
      "Ben",
      "Änne"
    ]
  ]
})";

// Takes well-formed JSON only: ordered_json::parse throws on broken text before plan_from_document
// is reached. Broken bytes are therefore tested through read_plan_file in hostile_files. An empty
// result means the plan was refused, with the reason in error.
std::optional<SeatingPlan> parse(const QByteArray &text, QString *error = nullptr, bool drawn = false)
{
    return plan_from_document(ordered_json::parse(text.toStdString()), error, drawn);
}

// Pastes the text between the brackets unchanged, so a caller can pass several desks separated by
// commas, or entries that are no desks at all. front_members_read_leniently relies on the closing
// "]}".
QByteArray desks_of(const QByteArray &desk)
{
    return "{\"desks\": [" + desk + "]}";
}

} // namespace

// Has no fields: each case builds its own plan and temporary folder, so a case can also be run
// alone.
class TestSeatingPlanFile : public QObject
{
    Q_OBJECT

private slots:
    void document_bytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan")); // no extension is added
        QString error;
        QVERIFY(write_plan_file(path, plan_document(QStringLiteral("7b"), class_7b(), example_plan()), &error));
        QCOMPARE(read_bytes(path), QByteArray(EXAMPLE_BYTES));
        QVERIFY(!read_bytes(path).contains("assigned_names"));
        // The exact list also shows that writing leaves no second visible file next to the plan.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan")});
    }

    void empty_plan_bytes()
    {
        // Empty lists are written as [] and not left out, unlike "front_pupils", which is missing
        // when there are no front rules.
        QCOMPARE(dump_json(plan_document(QStringLiteral("7b"), {}, {}), 2),
                 QByteArray("{\n  \"class_name\": \"7b\",\n  \"students\": [],\n  \"desks\": [],\n"
                            "  \"forbidden_pairs\": []\n}"));
    }

    // Stays in memory: the document is handed straight to the reader, without text or a file in
    // between.
    void round_trip()
    {
        SeatingPlan plan = example_plan();
        Desk alone = make_single_desk();
        // A negative and a fractional coordinate, both exactly representable in binary, so they
        // can be compared for equality.
        alone.pos = QPointF(-30.5, 600.25);
        // More than a full turn: the angle has to come back as -405 and not reduced to -45.
        alone.rotation = -405;
        Desk left_free = make_double_desk();
        left_free.only_one_seat = true;
        left_free.seats[0].assigned_name = QStringLiteral("Ben"); // drawn names are not written
        plan.desks << alone << left_free;
        QString error;
        const auto back = plan_from_document(plan_document(QStringLiteral("7a"), class_7b(), plan), &error);
        QVERIFY2(back, qPrintable(error));
        // The expected desk loses its drawn name only after the document was built. The comparison
        // below then proves that "Ben" was left out on the way, and that nothing else on the desk
        // was.
        left_free.seats[0].assigned_name.clear();
        QCOMPARE(back->desks, (QList<Desk>{example_desk(), alone, left_free}));
        QCOMPARE(back->forbidden_pairs, plan.forbidden_pairs);
    }

    void front_desks_and_front_rules_round_trip()
    {
        SeatingPlan plan = example_plan();
        Desk at_the_front = make_double_desk();
        at_the_front.front = true;
        plan.desks << at_the_front;
        plan.front_pupils = FrontPupils{QStringLiteral("Ben"), QStringLiteral("Änne")};
        // Goes through text this time, so the position and spelling of the new members can be
        // checked before the same bytes are read back.
        const QByteArray bytes = dump_json(plan_document(QStringLiteral("7b"), class_7b(), plan), 2);
        // Only the front desk carries the member; the rules follow the pairs.
        QCOMPARE(bytes.count("\"front\": true"), 1);
        // The front rules are the last member of the document, and Ben stands before Änne, in code
        // point order as in the pairs.
        QVERIFY(bytes.endsWith("  \"front_pupils\": [\n    \"Ben\",\n    \"Änne\"\n  ]\n}"));
        QString error;
        const auto back = plan_from_document(ordered_json::parse(bytes.toStdString()), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->desks, plan.desks);
        QCOMPARE(back->front_pupils, plan.front_pupils);
        // A plan without them is written as before (see document_bytes) and
        // reads without them.
        const auto plain = parse(EXAMPLE_BYTES);
        // Must come first: the two checks below dereference the optional.
        QVERIFY(plain);
        QVERIFY(plain->front_pupils.empty());
        QVERIFY(!plain->desks[0].front);
    }

    void front_members_read_leniently()
    {
        // The replace swaps the closing "]}" from desks_of for "]", a second list and a new "]}".
        // This works because "]}" occurs just once in the text; a desk with a list as its last
        // member would be cut open too.
        const auto plan = parse(desks_of(R"({"front": true}, {"front": "ja"}, {"front": 1}, {"front": null}, {})")
                                    .replace("]}", R"(], "front_pupils": [" Lena ", 7, null, "", ["Max"], "Lena"]})"));
        QVERIFY(plan);
        QList<bool> front;
        for (const Desk &desk : plan->desks)
            front << desk.front;
        // Anything but true is no front desk.
        QCOMPARE(front, (QList<bool>{true, false, false, false, false}));
        // " Lena " is trimmed, the number 7 becomes the text "7", and null, "" and the nested list
        // give no name. The second "Lena" merges with the first, which leaves two names.
        QCOMPARE(plan->front_pupils, (FrontPupils{QStringLiteral("7"), QStringLiteral("Lena")}));
    }

    void reading_defaults_and_sizes_data()
    {
        QTest::addColumn<QByteArray>("desk");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("seats");
        QTest::addColumn<QSizeF>("size");
        // An empty object is a valid desk: kind "desk", one seat, 80 by 40.
        QTest::newRow("nothing given") << QByteArray("{}") << "desk" << 1 << QSizeF(80, 40);
        // Without a size of its own a desk takes the one of its kind: 100 by 40 for "double", 70
        // by 40 for "single" and 80 by 40 for "desk".
        QTest::newRow("double without size")
            << QByteArray(R"({"type": "double", "seat_count": 2})") << "double" << 2 << QSizeF(100, 40);
        QTest::newRow("single without size") << QByteArray(R"({"type": "single"})") << "single" << 1 << QSizeF(70, 40);
        QTest::newRow("other kind") << QByteArray(R"({"type": "desk", "seat_count": 2})") << "desk" << 2
                                    << QSizeF(80, 40);
        // The size is taken only when width and height are both given, so 300 is ignored here. The
        // kind does not set the number of seats either: a "double" without "seat_count" has one.
        QTest::newRow("width alone is not a size")
            << QByteArray(R"({"type": "double", "width": 300})") << "double" << 1 << QSizeF(100, 40);
        QTest::newRow("both give the size") << QByteArray(R"({"type": "double", "width": 120.5, "height": "60"})")
                                            << "double" << 1 << QSizeF(120.5, 60);
        // Numbers may come as text or as a boolean, and a fractional seat count is cut off, not
        // rounded: 2.9 gives 2 seats.
        QTest::newRow("lenient numbers") << QByteArray(R"({"seat_count": 2.9, "x": "12.5", "rotation": true})")
                                         << "desk" << 2 << QSizeF(80, 40);
        // Both ends of each range belong to it. hostile_documents_data holds values just outside,
        // such as 17 seats, a height of 5000.5 and an x of 100001.
        QTest::newRow("bounds are allowed")
            << QByteArray(R"({"seat_count": 16, "width": 5000, "height": 1, "x": -100000, "y": 100000})") << "desk"
            << 16 << QSizeF(5000, 1);
    }
    void reading_defaults_and_sizes()
    {
        QFETCH(QByteArray, desk);
        QFETCH(QString, kind);
        QFETCH(int, seats);
        QFETCH(QSizeF, size);
        QString error;
        const auto plan = parse(desks_of(desk), &error);
        QVERIFY2(plan, qPrintable(error));
        QCOMPARE(plan->desks.size(), 1);
        QCOMPARE(plan->desks[0].kind, kind);
        QCOMPARE(plan->desks[0].seat_count(), seats);
        QCOMPARE(plan->desks[0].size, size);
    }

    void seats_from_the_lists()
    {
        // The lists are matched to the seats by position, and "seat_count" decides the length. For
        // three seats, "Anna" is kept, "" and 7 give no name, and "Cem" and "Dora" lie beyond the
        // last seat and are dropped. The blocked list is too short, so the third seat counts as
        // not blocked.
        const auto plan = parse(desks_of(
            R"({"seat_count": 3, "fixed_names": ["Anna", "", 7, "Cem", "Dora"], "blocked_seats": [false, true],
                "x": 1, "y": 2, "rotation": 3, "only_one_seat": true})"
            R"(, 5, "kein Tisch", {"seat_count": 2, "fixed_names": ["Ben"], "blocked_seats": [true, false]})"));
        QVERIFY(plan);
        // Four entries, two desks: the bare number and the bare text are skipped without an error.
        QCOMPARE(plan->desks.size(), 2);
        const Desk &first = plan->desks[0];
        QCOMPARE(first.seats, (QList<Seat>{{"Anna", "", false}, {"", "", true}, {"", "", false}}));
        QCOMPARE(first.pos, QPointF(1, 2));
        QCOMPARE(first.rotation, 3.0);
        QVERIFY(first.only_one_seat);
        // A permanently free seat takes no fixed pupil.
        QCOMPARE(plan->desks[1].seats, (QList<Seat>{{"", "", true}, {"", "", false}}));
    }

    void rules_are_normalised()
    {
        // Each pair is trimmed and sorted, so ["Ben", "Anna"] and ["Anna", "Ben"] become one rule.
        // Entries with one or three names, a bare text or a null are skipped. The number 12
        // becomes "12" and sorts before "Anna", because digits come before letters.
        const auto plan = parse(R"({"forbidden_pairs": [["Ben", "Anna"], [" Cem ", "Anna"], ["Anna", "Ben"],
                                    ["Dora"], ["A", "B", "C"], "Emil", [12, "Anna"], [null, "Anna"]]})");
        QVERIFY(plan);
        QCOMPARE(plan->forbidden_pairs, (ForbiddenPairs{{"12", "Anna"}, {"Anna", "Ben"}, {"Anna", "Cem"}}));
    }

    void hostile_documents_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");
        // One character more than PLAN_MAX_NAME_LENGTH allows.
        const QByteArray long_name(201, 'x');
        QTest::newRow("top level") << QByteArray("[]") << "Die Datei enthält keinen Sitzplan (kein JSON-Objekt).";
        QTest::newRow("desks not a list")
            << QByteArray(R"({"desks": {"a": 1}})") << "„desks“: ein Objekt ist keine Liste.";
        QTest::newRow("rules not a list")
            << QByteArray(R"({"forbidden_pairs": "Anna"})") << "„forbidden_pairs“: „Anna“ ist keine Liste.";
        QTest::newRow("too many seats") << desks_of(R"({"seat_count": 17})")
                                        << "Tisch 1, „seat_count“: 17 liegt nicht zwischen 0 und 16.";
        // The valid desk in front shows that messages count desks from 1 and name the one at
        // fault, here "Tisch 2".
        QTest::newRow("negative seats") << desks_of(R"({}, {"seat_count": -1})")
                                        << "Tisch 2, „seat_count“: -1 liegt nicht zwischen 0 und 16.";
        // 1e30 fits in no int, so the range has to be checked before the value is converted.
        QTest::newRow("huge seat count") << desks_of(R"({"seat_count": 1e30})")
                                         << "Tisch 1, „seat_count“: 1e+30 liegt nicht zwischen 0 und 16.";
        QTest::newRow("seat count text") << desks_of(R"({"seat_count": "zwei"})")
                                         << "Tisch 1, „seat_count“: „zwei“ ist keine ganze Zahl.";
        // Width and height are given together in the size rows, because a width alone leaves the
        // desk at its default size.
        QTest::newRow("zero width") << desks_of(R"({"width": 0, "height": 40})")
                                    << "Tisch 1, „width“: 0 liegt nicht zwischen 1 und 5000.";
        QTest::newRow("huge height") << desks_of(R"({"width": 10, "height": 5000.5})")
                                     << "Tisch 1, „height“: 5000.5 liegt nicht zwischen 1 und 5000.";
        // NaN compares false with both limits, so a test for "too small or too large" alone would
        // let it pass. It has to be refused as not being a number.
        QTest::newRow("width not finite")
            << desks_of(R"({"width": "nan", "height": 40})") << "Tisch 1, „width“: „nan“ ist keine Zahl.";
        QTest::newRow("far away") << desks_of(R"({"x": 100001})")
                                  << "Tisch 1, „x“: 100001 liegt nicht zwischen -100000 und 100000.";
        QTest::newRow("y not a number") << desks_of(R"({"y": "abc"})") << "Tisch 1, „y“: „abc“ ist keine Zahl.";
        // An explicit null is refused, while a missing "x" is fine, as the desk "{}" shows.
        QTest::newRow("x null") << desks_of(R"({"x": null})") << "Tisch 1, „x“: null ist keine Zahl.";
        QTest::newRow("turned too far") << desks_of(R"({"rotation": -1e6})")
                                        << "Tisch 1, „rotation“: -1e+06 liegt nicht zwischen -100000 und 100000.";
        QTest::newRow("type not text") << desks_of(R"({"type": 5})") << "Tisch 1, „type“: 5 ist kein Text.";
        QTest::newRow("names not a list")
            << desks_of(R"({"fixed_names": "Anna"})") << "Tisch 1, „fixed_names“: „Anna“ ist keine Liste.";
        QTest::newRow("free seats not a list")
            << desks_of(R"({"blocked_seats": 7})") << "Tisch 1, „blocked_seats“: 7 ist keine Liste.";
        // Two seats are needed so that the long name belongs to a seat; names beyond the seat
        // count are dropped. Seats are counted from 1 in the message.
        QTest::newRow("long fixed name") << desks_of("{\"seat_count\": 2, \"fixed_names\": [\"Anna\", \"" + long_name +
                                                     "\"]}")
                                         << "Tisch 1, „fixed_names“, Platz 2: Der Name ist länger als 200 Zeichen.";
        QTest::newRow("front rules not a list")
            << QByteArray(R"({"front_pupils": "Lena"})") << "„front_pupils“: „Lena“ ist keine Liste.";
        QTest::newRow("long name in a front rule")
            << QByteArray("{\"front_pupils\": [\"Lena\", \"" + long_name + "\"]}")
            << "Vorne-Regel 2 („front_pupils“): Der Name ist länger als 200 Zeichen.";
        QTest::newRow("long name in a rule") << QByteArray("{\"forbidden_pairs\": [[\"Anna\", \"" + long_name + "\"]]}")
                                             << "Regel 1 („forbidden_pairs“): Ein Name ist länger als 200 Zeichen.";
        // One desk to start with plus PLAN_MAX_DESKS more from the loop: 1 + 1000 = 1001, one too
        // many.
        QByteArray many = "{}";
        for (int i = 0; i < PLAN_MAX_DESKS; ++i)
            many += ", {}";
        QTest::newRow("too many desks") << desks_of(many)
                                        << "Die Datei enthält 1001 Tische, höchstens 1000 sind möglich.";
    }
    void hostile_documents()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        QString got;
        // One bad value refuses the whole document; no partial plan comes back.
        QVERIFY(!parse(document, &got));
        QCOMPARE(got, error);
    }

    void names_up_to_the_limit()
    {
        // 200 characters, counted as characters, not as UTF-16 units.
        QString emoji;
        // Each emoji takes two UTF-16 units, so the QString has 400 units for 200 characters. A
        // limit checked with QString::size() would refuse this name.
        for (int i = 0; i < PLAN_MAX_NAME_LENGTH; ++i)
            emoji += QStringLiteral("😀");
        QByteArray many_desks = "{}";
        // Starts at 2 because two desks are already counted: the "{}" above and the desk with the
        // long name below. The loop adds 998, which makes 1000, the highest number allowed.
        for (int i = 2; i < PLAN_MAX_DESKS; ++i)
            many_desks += ", {}";
        QString error;
        const auto plan = parse(desks_of("{\"fixed_names\": [\"" + emoji.toUtf8() + "\"]}, " + many_desks), &error);
        QVERIFY2(plan, qPrintable(error));
        QCOMPARE(plan->desks.size(), PLAN_MAX_DESKS);
        QCOMPARE(plan->desks[0].seats[0].fixed_name, emoji);
    }

    void hostile_files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Only the start of the message is compared, which leaves room for details after it.
        QTest::addColumn<QString>("error_start");
        QTest::newRow("not JSON") << QByteArray("{\"desks\": [") << "Die Datei enthält kein gültiges JSON";
        // The byte 0xff cannot occur in UTF-8; the JSON around it is well formed.
        QTest::newRow("broken UTF-8") << QByteArray("{\"class_name\": \"7\xff\"}")
                                      << "Die Datei enthält kein gültiges JSON";
        QTest::newRow("empty") << QByteArray() << "Die Datei enthält kein gültiges JSON";
        // The brackets are balanced, so this is valid JSON and only its depth can be the reason
        // for refusal.
        QTest::newRow("nested deep") << QByteArray(100, '[') + QByteArray(100, ']')
                                     << "Die Datei ist tiefer verschachtelt als erlaubt";
        // Two bytes of JSON and PLAN_FILE_MAX_BYTES - 1 blanks make one byte too many. Blanks
        // after the object are legal JSON, so only the size is wrong.
        QTest::newRow("over 10 MB") << QByteArray("{}") + QByteArray(PLAN_FILE_MAX_BYTES - 1, ' ')
                                    << "Die Datei ist größer als 10 MB und ist kein Sitzplan.";
    }
    void hostile_files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error_start);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        QVERIFY(write_bytes(path, bytes));
        QString error;
        QVERIFY(!read_plan_file(path, &error));
        QVERIFY2(error.startsWith(error_start), qPrintable(error));
    }

    void file_of_exactly_10_mb()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        const QByteArray head = "{\"desks\": [{\"type\": \"double\", \"seat_count\": 2}], \"note\": \"";
        // The 2 stands for the closing quote and brace, so head, filler and ending add up to
        // exactly PLAN_FILE_MAX_BYTES. The limit itself is still allowed.
        QByteArray bytes = head + QByteArray(PLAN_FILE_MAX_BYTES - head.size() - 2, 'x') + "\"}";
        QCOMPARE(bytes.size(), PLAN_FILE_MAX_BYTES);
        QVERIFY(write_bytes(path, bytes));
        QString error;
        const auto plan = read_plan_file(path, &error);
        QVERIFY2(plan, qPrintable(error));
        QCOMPARE(plan->desks.size(), 1);
    }

    // Members a plan does not know are skipped, however many there are.
    void object_with_many_members()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        QByteArray bytes = "{\"desks\": [{\"type\": \"single\", \"seat_count\": 1}]";
        // Adds 100001 members with different names, k0 to k100000. The text comes to about 1.1 MB,
        // far below the size limit, so only the number of members is put to the test.
        for (int i = 0; i <= 100000; ++i)
            bytes += ",\"k" + QByteArray::number(i) + "\":0";
        QVERIFY(write_bytes(path, bytes + "}"));
        QString error;
        const auto plan = read_plan_file(path, &error);
        QVERIFY2(plan, qPrintable(error));
        QCOMPARE(plan->desks.size(), 1);
    }

    void missing_file()
    {
        QString error;
        QVERIFY(!read_plan_file(QStringLiteral("/nonexistent/plan.json"), &error));
        QCOMPARE(error,
                 QStringLiteral(
                     "Die Datei konnte nicht gelesen werden: Die Datei „/nonexistent/plan.json“ existiert nicht."));
    }

    void writing_into_a_missing_folder_fails()
    {
        QTemporaryDir dir;
        QString error;
        // The parent folder is not created on the way: the write fails, and the last check
        // confirms that "fehlt" still does not exist.
        QVERIFY(!write_plan_file(dir.filePath(QStringLiteral("fehlt/plan.json")), plan_document({}, {}, {}), &error));
        QVERIFY(error.startsWith(QStringLiteral("Der Ordner „")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("fehlt"))));
    }

    void class_plan_round_trip()
    {
        // Has to exist before the first call and until the last one, since the stored plan lives
        // in its folder.
        TempBase base;
        SeatingPlan plan = example_plan();
        Desk drawn = make_double_desk();
        drawn.seats[0].assigned_name = QStringLiteral("Ben");
        drawn.seats[1].assigned_name = QStringLiteral("Änne");
        // Put in front so that the drawn names sit at desk 0, the desk checked at the end of this
        // case.
        plan.desks.prepend(drawn);
        QCOMPARE(load_class_plan(QStringLiteral("7b")).state, StoredPlan::State::None);
        QString error;
        QVERIFY2(store_class_plan(QStringLiteral("7b"), class_7b(), plan, &error), qPrintable(error));
        const QString path = base.data(QStringLiteral("seating/7b.json"));
        QCOMPARE(stored_plan_path(QStringLiteral("7b")), path);
        const QByteArray bytes = read_bytes(path);
        // Unlike a plan file, the stored class plan keeps the drawn names, placed right after
        // "only_one_seat".
        QVERIFY(bytes.contains("\"only_one_seat\": false,\n      \"assigned_names\": [\n        \"Ben\",\n"));
        const StoredPlan back = load_class_plan(QStringLiteral("7b"));
        QCOMPARE(back.state, StoredPlan::State::Loaded);
        // Comparing whole desks includes the drawn names, so a finished seating comes back and not
        // just the furniture.
        QCOMPARE(back.plan.desks, plan.desks);
        QCOMPARE(back.plan.forbidden_pairs, plan.forbidden_pairs);
        // Another class has nothing stored.
        QCOMPARE(load_class_plan(QStringLiteral("7a")).state, StoredPlan::State::None);
        // The stored plan also reads as an ordinary plan file, without drawn names.
        const auto as_plan_file = read_plan_file(path, &error);
        QVERIFY(as_plan_file);
        QVERIFY(!as_plan_file->desks[0].any_assigned());
    }

    void class_names_go_through_the_guard()
    {
        TempBase base;
        // Used as a file name, the first would lead out of the folder and the last into a
        // subfolder; the empty one names no class.
        for (const QString &name : {QStringLiteral("../7b"), QStringLiteral(""), QStringLiteral("a/b")}) {
            QVERIFY(stored_plan_path(name).isEmpty());
            QString error;
            QVERIFY(!store_class_plan(name, {}, {}, &error));
            QCOMPARE(error, class_name_problem(name));
            // Loading under a refused name reports "nothing stored", not a damaged plan.
            QCOMPARE(load_class_plan(name).state, StoredPlan::State::None);
        }
        QVERIFY(!QFileInfo::exists(base.path() + QStringLiteral("/7b.json")));
    }

    void damaged_class_plan_is_kept_aside()
    {
        TempBase base;
        const QString path = base.data(QStringLiteral("seating/7b.json"));
        QVERIFY(write_bytes(path, "{kaputt"));
        StoredPlan stored;
        // Loading prints a notice when it moves a file aside. The capture keeps that text for the
        // comparison below, while the lambda hands the result out through stored.
        const QString printed = capture_stdout([&] { stored = load_class_plan(QStringLiteral("7b")); });
        QCOMPARE(stored.state, StoredPlan::State::Damaged);
        QVERIFY(stored.details.startsWith(QStringLiteral("Die Datei enthält kein gültiges JSON")));
        QCOMPARE(stored.kept_as, path + QStringLiteral(".defekt"));
        // The damaged file is moved, not copied, which leaves the path free for the next store.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), QByteArray("{kaputt"));
        // One arg() call fills both places, because it replaces each occurrence of %1.
        QCOMPARE(printed, QStringLiteral("Die Datei %1 konnte nicht gelesen werden und wurde unverändert nach "
                                         "%1.defekt verschoben.\n")
                              .arg(path));

        // A second damaged plan does not replace the first one kept.
        QVERIFY(write_bytes(path, desks_of(R"({"seat_count": 99})")));
        // This file is valid JSON with a forbidden value. It is treated like broken text, and
        // details carries the reader's own message.
        capture_stdout([&] { stored = load_class_plan(QStringLiteral("7b")); });
        QCOMPARE(stored.state, StoredPlan::State::Damaged);
        QCOMPARE(stored.details, QStringLiteral("Tisch 1, „seat_count“: 99 liegt nicht zwischen 0 und 16."));
        // ".defekt" is taken, so the next name gets a number. Both kept files must still hold
        // their own bytes.
        QCOMPARE(stored.kept_as, path + QStringLiteral(".defekt.1"));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt")), QByteArray("{kaputt"));
        QCOMPARE(read_bytes(path + QStringLiteral(".defekt.1")), desks_of(R"({"seat_count": 99})"));

        // An empty file holds no plan: nothing is kept, the next store replaces it.
        QVERIFY(write_bytes(path, ""));
        // An empty file is an error for read_plan_file, but here it counts as no plan: no notice,
        // no move, and the file stays where it is.
        QCOMPARE(capture_stdout([&] { stored = load_class_plan(QStringLiteral("7b")); }), QString());
        QCOMPARE(stored.state, StoredPlan::State::None);
        QVERIFY(stored.kept_as.isEmpty());
        QCOMPARE(read_bytes(path), QByteArray(""));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".defekt.2")));
    }

    void folder_in_place_of_the_stored_plan()
    {
        TempBase base;
        const QString path = base.data(QStringLiteral("seating/7b.json"));
        // Creates a folder that bears the name of the plan file, so the path exists but cannot be
        // read as a file.
        QVERIFY(QDir().mkpath(path));
        const StoredPlan stored = load_class_plan(QStringLiteral("7b"));
        QCOMPARE(stored.state, StoredPlan::State::Damaged);
        // Damaged with an empty kept_as means that nothing was moved aside; the folder stays in
        // place.
        QVERIFY(stored.kept_as.isEmpty());
        QVERIFY(QFileInfo(path).isDir());
        QString error;
        // Storing does not replace the folder either, and it reports the failure through error.
        QVERIFY(!store_class_plan(QStringLiteral("7b"), {}, {}, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSeatingPlanFile)
#include "test_seating_plan_file.moc"
