// The one "Abwesend …" dialog every tool opens: ticks show today's marks,
// "Alle anwesend" clears them, and only OK stores the change.

#include "logic/absence_store.h"
#include "scripted_dialogs.h"
#include "test_env.h"
#include "ui/absence_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
const Student ANNA(QStringLiteral("Anna"), QStringLiteral("Albers"), QStringLiteral("w"));
const Student BEN(QStringLiteral("Ben"), QStringLiteral("Becker"), QStringLiteral("m"));
// No third argument, so Carl's row below ends without a bracketed letter.
const Student CARL(QStringLiteral("Carl"), QStringLiteral("Christ"));
// Built from the constants above; within one source file they are initialised from top to bottom,
// so this order has to stay.
const StudentList CLASS = {ANNA, BEN, CARL};
const ClassMap CLASSES = {{QStringLiteral("7c"), CLASS}};

// Folds tick and label into one string, such as "[x] Becker, Ben (m)", so a single comparison
// covers marks, names and row order.
QStringList rows(const AbsenceDialog &dialog)
{
    QStringList out;
    for (int row = 0; row < dialog.list->count(); ++row) {
        const QListWidgetItem *item = dialog.list->item(row);
        out << (item->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + item->text();
    }
    return out;
}
} // namespace

class TestAbsenceDialog : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function. The store is one instance for the whole process,
    // so without it Ben's mark from one test could still be cached for 7c in the next, despite the
    // new base folder.
    void init() { AbsenceStore::instance().forget_cache(); }

    void shows_the_class_with_todays_marks()
    {
        TempBase base;
        set_setting("name_display_mode", "full");
        AbsenceDialog dialog(QStringLiteral("7c"), CLASS, {BEN}, CLASSES);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Heute abwesend – 7c"));
        QCOMPARE(rows(dialog), (QStringList{QStringLiteral("[ ] Albers, Anna (w)"), QStringLiteral("[x] Becker, Ben (m)"),
                                            QStringLiteral("[ ] Christ, Carl")}));
        // Row 2 is Carl. Ben's mark was passed in and Carl's is ticked by hand, and
        // absent_students() returns both.
        dialog.list->item(2)->setCheckState(Qt::Checked);
        QCOMPARE(dialog.absent_students(), (StudentList{BEN, CARL}));
        dialog.btn_all_present->click();
        QVERIFY(dialog.absent_students().isEmpty());
        QCOMPARE(dialog.btn_all_present->text(), QStringLiteral("Alle anwesend"));
    }

    // The last argument replaces the dialog: nullopt stands for Cancel, a list for OK. An empty
    // list would be a different answer, namely that everyone is present.
    void only_ok_stores_and_every_listener_hears_it()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        // The spy has to exist before the first edit, since its count runs through the whole test:
        // 0 after Cancel, 1 after the first OK, still 1 after the repeated one.
        QSignalSpy changed(&AbsenceStore::instance(), &AbsenceStore::changed);
        const auto cancel = [](QWidget *, const QString &, const StudentList &, const StudentList &,
                               const ClassMap &) -> std::optional<StudentList> { return std::nullopt; };
        QVERIFY(!edit_absences(nullptr, QStringLiteral("7c"), CLASS, CLASSES, cancel));
        QCOMPARE(changed.count(), 0);

        StudentList offered;
        const auto tick_ben = [&](QWidget *, const QString &, const StudentList &, const StudentList &absent,
                                  const ClassMap &) -> std::optional<StudentList> {
            // Each call overwrites this, so the check further down sees what the second opening
            // was given.
            offered = absent;
            return StudentList{BEN};
        };
        QVERIFY(edit_absences(nullptr, QStringLiteral("7c"), CLASS, CLASSES, tick_ben));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(AbsenceStore::instance().absent(QStringLiteral("7c"), CLASS), StudentList{BEN});
        // The next opening starts from what is stored; the same answer changes nothing.
        QVERIFY(!edit_absences(nullptr, QStringLiteral("7c"), CLASS, CLASSES, tick_ben));
        QCOMPARE(offered, StudentList{BEN});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dialogs.problems(), QString());
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The return value says that the marks changed, not that they reached the disk: it is true
    // here although the write fails and the user is warned.
    void a_failed_write_warns_and_the_marks_hold_for_the_run()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        const auto tick_anna = [](QWidget *, const QString &, const StudentList &, const StudentList &,
                                  const ClassMap &) -> std::optional<StudentList> { return StudentList{ANNA}; };
        {
            // The inner block confines the size limit to this one edit; the checks after it run
            // without it.
            FileSizeLimit limit(8);
            QVERIFY(edit_absences(nullptr, QStringLiteral("7c"), CLASS, CLASSES, tick_anna));
        }
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Fehler beim Speichern"));
        // Only the start and the end of the message are compared, which leaves the text between
        // them open. On failure the whole message is printed.
        QVERIFY2(dialogs.messages.at(0).text.startsWith(
                     QStringLiteral("Die Abwesenheit konnte nicht gespeichert werden:\n")),
                 qPrintable(dialogs.messages.at(0).text));
        QVERIFY(dialogs.messages.at(0).text.endsWith(
            QStringLiteral("\n\nSie gilt trotzdem, bis das Programm beendet wird.")));
        // Still answered with Anna because the cache has not been dropped since the edit.
        QCOMPARE(AbsenceStore::instance().absent(QStringLiteral("7c"), CLASS), StudentList{ANNA});
        QCOMPARE(dialogs.problems(), QString());
    }
};

QTEST_MAIN(TestAbsenceDialog)
#include "test_absence_dialog.moc"
