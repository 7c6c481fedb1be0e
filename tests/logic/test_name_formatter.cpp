#include "logic/name_formatter.h"
#include "logic/settings_manager.h"
#include "test_env.h"

#include <QtTest>

namespace {
Student pupil(const QString &first, const QString &last, const QString &gender)
{
    return Student(first, last, gender);
}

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
    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const QStringList full = {"Meier, Lena (w)", "Schulz, Lena (w)", "Yilmaz, lena (w)", "Ahrens, Ben (m)", "Mia", "Öztürk"};
        const QStringList last_first = {"Meier, Lena", "Schulz, Lena", "Yilmaz, lena", "Ahrens, Ben", "Mia", "Öztürk"};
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

    void default_mode_is_first_name()
    {
        TempBase base;
        const ClassMap classes = sample_class();
        QCOMPARE(format_student_name(classes["4b"][0], QStringLiteral("4b"), &classes), QStringLiteral("Lena M."));
    }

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

    void initials_need_the_class()
    {
        TempBase base;
        const ClassMap classes = sample_class();
        const Student lena = classes["4b"][0];
        QCOMPARE(format_student_name(lena, std::nullopt, &classes), QStringLiteral("Lena"));
        QCOMPARE(format_student_name(lena, QStringLiteral("5c"), &classes), QStringLiteral("Lena"));
        QCOMPARE(format_student_name(lena, QStringLiteral("4b"), nullptr), QStringLiteral("Lena"));
    }

    void second_lena_without_last_name()
    {
        TempBase base;
        const ClassMap classes = {{"1a", {pupil(" Lena ", "Meier", ""), pupil("Lena", "", "")}}};
        QCOMPARE(format_student_name(classes["1a"][0], QStringLiteral("1a"), &classes), QStringLiteral("Lena M."));
        QCOMPARE(format_student_name(classes["1a"][1], QStringLiteral("1a"), &classes), QStringLiteral("Lena"));
    }
};

QTEST_GUILESS_MAIN(TestNameFormatter)
#include "test_name_formatter.moc"
