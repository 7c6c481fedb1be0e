/*
 * Checks how pupils' names are turned into display text under the different values of the setting
 * "name_display_mode". Each test sets up a TempBase first, writes the mode where it needs one, and
 * then formats pupils taken from small class maps built in place. The same rules are reached in
 * three ways: format_student_name for one pupil, format_student_names for a list, and a
 * StudentNameFormatter object, which must agree with each other.
 */
#include "logic/name_formatter.h"
#include "logic/settings_manager.h"
#include "test_env.h"

#include <QtTest>

namespace {
Student pupil(const QString &first, const QString &last, const QString &gender)
{
    return Student(first, last, gender);
}

// The order matters: modes_data pairs each expected text with a pupil by position. The three Lenas
// differ in case, so "lena" must be counted with "Lena", while Ben occurs once and the last two
// pupils lack one of their names.
ClassMap sample_class()
{
    return {{QStringLiteral("4b"),
             {pupil("Lena", "Meier", "w"), pupil("Lena", "Schulz", "w"), pupil("lena", "Yilmaz", "w"),
              pupil("Ben", "Ahrens", "m"), pupil("Mia", "", ""), pupil("", "Öztürk", "")}}};
}
} // namespace

class TestNameFormatter : public QObject
{
    Q_OBJECT
private slots:
    // Crosses every mode with every pupil of sample_class: seven mode names times six pupils give
    // 42 rows. Mode names grouped in one table entry must give the same texts, and the unknown
    // "something_else" must behave like the first name modes.
    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const QStringList full = {"Meier, Lena (w)", "Schulz, Lena (w)", "Yilmaz, lena (w)", "Ahrens, Ben (m)", "Mia", "Öztürk"};
        const QStringList last_first = {"Meier, Lena", "Schulz, Lena", "Yilmaz, lena", "Ahrens, Ben", "Mia", "Öztürk"};
        // An initial appears only where the first name is shared: "Lena M." but plain "Ben". A
        // pupil with only a last name is shown by that name.
        const QStringList first = {"Lena M.", "Lena S.", "lena Y.", "Ben", "Mia", "Öztürk"};
        const QList<QPair<QStringList, QStringList>> table = {
            {{"lastname_firstname_gender", "full"}, full},
            {{"lastname_firstname", "last_first"}, last_first},
            {{"firstname_with_initial", "first_initial", "something_else"}, first}};
        for (const auto &[modes, texts] : table) {
            for (const QString &mode : modes) {
                for (int i = 0; i < texts.size(); ++i)
                    QTest::addRow("%s #%d", qPrintable(mode), i) << mode << i << texts[i];
            }
        }
    }
    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(int, index);
        QFETCH(QString, expected);
        TempBase base;
        set_setting("name_display_mode", to_std(mode));
        const ClassMap classes = sample_class();
        const QString name = QStringLiteral("4b");
        QCOMPARE(format_student_name(classes[name][index], name, &classes), expected);
    }

    // No mode is written here, so the result shows the default: first name, plus an initial for a
    // shared one.
    void default_mode_is_first_name()
    {
        TempBase base;
        const ClassMap classes = sample_class();
        QCOMPARE(format_student_name(classes["4b"][0], QStringLiteral("4b"), &classes), QStringLiteral("Lena M."));
    }

    // Names of spaces and tabs count as absent, just like a JSON null or a key that is not there.
    // The gender must not show up either, so even "full" gives no "(w)" or "(m)" behind the
    // replacement text.
    void nameless_pupils_are_unbenannt()
    {
        TempBase base;
        const Student blank(QStringLiteral("  "), QStringLiteral(" \t"), QStringLiteral("w"));
        const Student missing = *Student::from_json(ordered_json::parse(R"({"gender": "m", "firstname": null})"));
        for (const char *mode : {"full", "last_first", "first_initial"}) {
            set_setting("name_display_mode", mode);
            QCOMPARE(format_student_name(blank, std::nullopt, nullptr), QStringLiteral("Unbenannt"));
            QCOMPARE(format_student_name(missing, std::nullopt, nullptr), QStringLiteral("Unbenannt"));
        }
    }

    // With "4b" and the map this pupil would be "Lena M.". Without a class name, with a class the
    // map does not hold, or without a map there is nothing to count in, so the plain first name
    // remains.
    void initials_need_the_class()
    {
        TempBase base;
        const ClassMap classes = sample_class();
        const Student lena = classes["4b"][0];
        QCOMPARE(format_student_name(lena, std::nullopt, &classes), QStringLiteral("Lena"));
        QCOMPARE(format_student_name(lena, QStringLiteral("5c"), &classes), QStringLiteral("Lena"));
        QCOMPARE(format_student_name(lena, QStringLiteral("4b"), nullptr), QStringLiteral("Lena"));
    }

    void lists_match_single_names_within_their_own_class_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pupils_of");
        QTest::addColumn<QString>("current_class");
        QTest::addColumn<QStringList>("expected");
        // Lena and Ben occur once each within 4b, so they stay without an initial although 5c has
        // pupils of the same names.
        const QStringList plain_4b = {"Lena", "Ben", "Mia", "Unbenannt"};
        QTest::newRow("first name, 4b") << "first_initial"
                                        << "4b"
                                        << "4b" << plain_4b;
        // "Lena" and "lena" count as the same name, and " Ben" is trimmed before it is counted and
        // shown. Tom is unique.
        QTest::newRow("first name, 5c") << "first_initial"
                                        << "5c"
                                        << "5c" << QStringList{"Lena S.", "Ben B.", "Ben C.", "lena Y.", "Tom"};
        // Shared first names are counted in the class passed, not in the list formatted.
        QTest::newRow("4b counted against 5c") << "first_initial"
                                               << "4b"
                                               << "5c" << QStringList{"Lena M.", "Ben A.", "Mia", "Unbenannt"};
        // The empty class name stands for "no class" and becomes std::nullopt in the test.
        QTest::newRow("first name, no class") << "first_initial"
                                              << "5c"
                                              << "" << QStringList{"Lena", "Ben", "Ben", "lena", "Tom"};
        QTest::newRow("first name, unknown class") << "first_initial"
                                                   << "5c"
                                                   << "9z" << QStringList{"Lena", "Ben", "Ben", "lena", "Tom"};
        QTest::newRow("last name first, 5c")
            << "last_first"
            << "5c"
            << "5c" << QStringList{"Schulz, Lena", "Berg, Ben", "Cramer, Ben", "Yilmaz, lena", "Tom"};
        QTest::newRow("full, 4b") << "full"
                                  << "4b"
                                  << "4b" << QStringList{"Meier, Lena (w)", "Ahrens, Ben (m)", "Mia", "Unbenannt"};
    }
    // Formats the whole list, compares it with the expected texts, then checks that both ways of
    // formatting a single pupil give the same text at each position.
    void lists_match_single_names_within_their_own_class()
    {
        QFETCH(QString, mode);
        QFETCH(QString, pupils_of);
        QFETCH(QString, current_class);
        QFETCH(QStringList, expected);
        TempBase base;
        set_setting("name_display_mode", to_std(mode));
        // Both classes have a Lena and a Ben.
        const ClassMap classes = {
            {"4b",
             {pupil("Lena", "Meier", "w"), pupil("Ben", "Ahrens", "m"), pupil("Mia", "", ""), pupil(" ", "", "")}},
            {"5c",
             {pupil("Lena", "Schulz", "w"), pupil("Ben", "Berg", "m"), pupil(" Ben", "Cramer", "m"),
              pupil("lena", "Yilmaz", "w"), pupil("Tom", "", "m")}}};
        const std::optional<QString> current =
            current_class.isEmpty() ? std::nullopt : std::optional<QString>(current_class);
        const StudentList pupils = classes.value(pupils_of);
        const QStringList names = format_student_names(pupils, current, &classes);
        QCOMPARE(names, expected);
        const StudentNameFormatter format(current, &classes);
        // The comparison above leaves the test on a mismatch, and each row expects as many names
        // as its class has pupils, so names[i] stays in range.
        for (qsizetype i = 0; i < pupils.size(); ++i) {
            QCOMPARE(format_student_name(pupils[i], current, &classes), names[i]);
            QCOMPARE(format(pupils[i]), names[i]);
        }
    }

    // " Lena " and "Lena" are the same name once trimmed, so the first one gets her initial. The
    // second has no last name to take one from and stays "Lena", without a stray dot.
    void second_lena_without_last_name()
    {
        TempBase base;
        const ClassMap classes = {{"1a", {pupil(" Lena ", "Meier", ""), pupil("Lena", "", "")}}};
        QCOMPARE(format_student_name(classes["1a"][0], QStringLiteral("1a"), &classes), QStringLiteral("Lena M."));
        QCOMPARE(format_student_name(classes["1a"][1], QStringLiteral("1a"), &classes), QStringLiteral("Lena"));
    }
};

// Formatting names needs no window system, so the GUI-less main is enough. The moc include below
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestNameFormatter)
#include "test_name_formatter.moc"
