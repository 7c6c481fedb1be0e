// The substitute pack: one PDF with the class list, the seating plan, the
// duty plan and the groups; its dialog, the remembered notes, and what the
// main window and the groups tab hand over.

#include "logic/absence_store.h"
#include "logic/pdf_layout.h"
#include "main_window/main_window.h"
#include "pdf_text.h"
#include "scripted_dialogs.h"
#include "substitute/substitute_dialog.h"
#include "tabs/dienste/dienste_files.h"
#include "tabs/dienste/duty_rotation.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/seating/seating_plan_file.h"
#include "tabs/seating/tab_seating.h"
#include "test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

namespace {

// Builds a substitute pack from real stored class data and reads the finished PDF back, so page
// order, orientation and text are checked as a reader would see them. Fixtures put settings,
// absences, a seating plan and a duty run into a temporary base folder; gather_pack_data collects
// them and write_substitute_pack prints them. Dialog tests queue the answer to the save dialog
// first, then click, then compare the recorded messages. The absence store is one instance for the
// whole process, so its cache has to be forgotten when a test moves to a new base folder. Later
// tests go through the groups tab and the main window, which pass their classes and built groups
// to the dialog.
const Student ANNA(QStringLiteral("Anna"), QStringLiteral("Albers"), QStringLiteral("w"));
const Student BEN(QStringLiteral("Ben"), QStringLiteral("Brandt"), QStringLiteral("m"));
// The markup belongs to the name. Expected texts contain it letter for letter, so a name put into
// HTML without escaping would lose its tags and fail the comparisons.
const Student CEM(QStringLiteral("<b>Cem</b>"), QStringLiteral("Can"), QStringLiteral("m"));
const Student DORA(QStringLiteral("Dora"), QStringLiteral("Dietz"), QStringLiteral("w"));
// The order counts twice: the printed list numbers the pupils 1 to 4 in it, and duty runs name
// pupils by their position here, so 0 is Anna and 2 is Cem.
const StudentList CLASS_7B = {ANNA, BEN, CEM, DORA};

// Same form as the "Stand:" lines in the PDF. It is set once at program start and shared by the
// tests and their data rows.
const QString TODAY = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));

// Each page's size in points, as pdfinfo reports it page by page; a page
// turned by a rotation of its own counts as (-1, -1).
QList<QSizeF> page_sizes(const QString &pdf)
{
    QProcess info;
    // Given a page range, pdfinfo prints one size line and one rot line per page instead of a
    // single line for the document. A last page beyond the end is cut to the real page count, so
    // 100 simply means all pages of these short files.
    info.start(QStringLiteral("pdfinfo"),
               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100"), pdf});
    QList<QSizeF> sizes;
    // Also true when pdfinfo could not be started. The empty list then fails the caller's
    // comparison, because each expected list has at least one page.
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return sizes;
    // A line such as "Page    2 size: 842 x 595 pts (A4)" yields 842 and 595; whatever follows
    // "pts" is ignored.
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    static const QRegularExpression rot(QStringLiteral("^Page\\s+\\d+ rot:\\s+(\\d+)"));
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
        const auto m = size.match(line);
        if (m.hasMatch())
            sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
        const auto r = rot.match(line);
        // The rot line of a page comes after its size line, so the last entry is the page it
        // speaks of. A rotation such as 90 overwrites that entry with the negative marker, which
        // orientations() reports as "turned".
        if (r.hasMatch() && r.captured(1) != u"0" && !sizes.isEmpty())
            sizes.last() = QSizeF(-1, -1);
    }
    return sizes;
}

// "portrait"/"landscape" per page.
QStringList orientations(const QString &pdf)
{
    QStringList result;
    // The negative width is tested first: the marker (-1, -1) is not wider than high and would
    // otherwise pass as "portrait". A page of 842 x 595 is "landscape", one of 595 x 842
    // "portrait".
    for (const QSizeF &size : page_sizes(pdf))
        result << (size.width() < 0               ? QStringLiteral("turned")
                   : size.width() > size.height() ? QStringLiteral("landscape")
                                                  : QStringLiteral("portrait"));
    return result;
}

// Each page's lines, blanks inside the lines collapsed.
QList<QStringList> simplified_pages(const QString &pdf)
{
    QList<QStringList> pages;
    const auto read = pdf_pages(pdf);
    // A PDF that cannot be read gives no pages, so the caller's comparison of page count or text
    // fails instead of reading from an empty result.
    if (!read)
        return pages;
    for (const QStringList &page : *read) {
        QStringList lines;
        // Table cells are set apart by runs of blanks whose length depends on the layout.
        // Collapsed, a row reads "1 Anna w" and can be compared exactly.
        for (const QString &line : page)
            lines << line.simplified();
        pages << lines;
    }
    return pages;
}

// Two desks with three names: Anna and Ben drawn onto a double desk, Dora fixed on a single one.
// Cem has no seat, so tests that look for names in the plan must not expect him.
SeatingPlan plan_with_a_draw()
{
    SeatingPlan plan;
    Desk pair = make_double_desk();
    pair.pos = QPointF(300, 200);
    pair.seats[0].assigned_name = QStringLiteral("Anna");
    pair.seats[1].assigned_name = QStringLiteral("Ben");
    Desk single = make_single_desk();
    single.pos = QPointF(100, 300);
    // A fixed seat uses another field than a drawn one. Having both kinds here shows that each is
    // printed and follows the display mode.
    single.seats[0].fixed_name = QStringLiteral("Dora");
    plan.desks = {pair, single};
    return plan;
}

// Saves a rotation state that holds just this class, with the given run as its last one. The
// numbers in the run are zero-based positions in the pupils, so {0, 2} stands for Anna and Cem. A
// failing check is recorded but leaves this helper only; the calling test goes on.
void store_duty_run(const QString &class_name, const StudentList &students, const std::vector<LastAssignment> &run)
{
    RotationState state;
    // A reference into the state: the pupils and the run have to be written through it before the
    // state is saved.
    ClassQueues &entry = state.find_or_add(class_name);
    entry.pupils = students;
    entry.last_run = run;
    QString error;
    QVERIFY2(save_rotation_state(state, &error), qPrintable(error));
}

// Ben is absent, so three pupils are split by size 2 into a pair and a single. There is one name
// for two groups on purpose: the first prints as "Rot", the second falls back to "Gruppe 2".
BuiltGroups two_groups()
{
    BuiltGroups built;
    built.groups = {{ANNA, CEM}, {DORA}};
    built.request = {GroupMode::BySize, QStringLiteral("2")};
    built.group_names = {QStringLiteral("Rot")};
    built.absent = {BEN};
    return built;
}

// A class 7b with everything the pack can hold: Ben absent today, a stored
// plan with a draw, a duty run, groups built in this run.
struct FullClass
{
    // A member, so it is set up before the constructor body stores anything, and it is still there
    // when the destructor body runs.
    TempBase base;
    FullClass()
    {
        // The angle brackets test escaping in the page headers: the PDF must show "Frau <Öz>" in
        // full.
        set_setting("teacher_name", "Frau <Öz>");
        set_setting("school_name", "Schule am See");
        // Has to come before set_absent, or the store could still work with entries remembered
        // from an earlier test's folder.
        AbsenceStore::instance().forget_cache();
        QString error;
        QVERIFY2(AbsenceStore::instance().set_absent(QStringLiteral("7b"), {BEN}, &error), qPrintable(error));
        QVERIFY2(store_class_plan(QStringLiteral("7b"), CLASS_7B, plan_with_a_draw(), &error), qPrintable(error));
        // Tafeldienst has two pupils, Kehrdienst none. A duty without pupils still gets its line,
        // printed as "Kehrdienst -", as long as another duty in the run has somebody.
        store_duty_run(QStringLiteral("7b"), CLASS_7B,
                       {{QStringLiteral("Tafeldienst"), {0, 2}}, {QStringLiteral("Kehrdienst"), {}}});
    }
    // Keeps Ben's absence from reaching the next test through the shared store.
    ~FullClass() { AbsenceStore::instance().forget_cache(); }

    // Gathers anew on each call, so a test changes files or settings first and calls this
    // afterwards. The groups do not come from a file but from the lookup, which answers for 7b and
    // returns nothing for other names.
    PackData data() const
    {
        return gather_pack_data(QStringLiteral("7b"), CLASS_7B, [](const QString &name) -> std::optional<BuiltGroups> {
            if (name == u"7b")
                return two_groups();
            return std::nullopt;
        });
    }
};

// Asks for all parts, including those the class has no data for; leaving these out is up to
// write_substitute_pack.
PackChoice everything(const QString &notes = QString())
{
    return {all_pack_parts(), notes};
}

// Builds by hand what the main window would pass to the dialog. Without a lookup the class counts
// as having no groups, so its pack has no groups page.
SubstituteSources sources_for(const ClassMap &classes, const QString &current, const BuiltGroupsLookup &groups = {})
{
    SubstituteSources sources;
    sources.class_names = classes.keys();
    sources.classes = classes;
    sources.current_class = current;
    sources.groups = groups;
    return sources;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. The tests share no fixture: each sets up its own temporary
// base folder, so their order does not matter.
class TestSubstitutePack : public QObject
{
    Q_OBJECT

private slots:
    // The whole pack: four pages, the plan in landscape among portrait
    // pages, every section's text in order, markup printed as text.
    void whole_pack()
    {
        FullClass klass;
        const PackData data = klass.data();
        const QString path = klass.base.path() + QStringLiteral("/Vertretung_7b.pdf");
        QString error;
        // The notes carry markup, an ampersand and a blank line. Markup and ampersand must come
        // out as typed, and the blank line parts the two paragraphs without adding a line of text
        // to the page.
        QVERIFY2(write_substitute_pack(data,
                                       everything(QStringLiteral("Bitte <i>leise</i> & freundlich.\n\n"
                                                                 "Hefte liegen im Schrank.")),
                                       path, &error),
                 qPrintable(error));

        QCOMPARE(orientations(path), (QStringList{"portrait", "landscape", "portrait", "portrait"}));
        const QList<QStringList> pages = simplified_pages(path);
        QCOMPARE(pages.size(), 4);
        // Ben is the one marked absent, so his row alone ends in "fehlt". The last line is the
        // page number.
        QCOMPARE(pages[0],
                 (QStringList{"Vertretungsmappe – Tafelmond", "Stand: " + TODAY, "Klasse: 7b", "Lehrkraft: Frau <Öz>",
                              "Schule: Schule am See", "Hinweise für die Vertretung",
                              "Bitte <i>leise</i> & freundlich.", "Hefte liegen im Schrank.", "Klassenliste",
                              "Nr. Name Geschlecht Heute", "1 Anna w", "2 Ben m fehlt", "3 <b>Cem</b> m", "4 Dora w",
                              "Heute abwesend: Ben", "Erstellt mit Tafelmond – Zufallsgenerator", "1"}));
        // The plan as on its own PDF: title bar, teacher and school, board, desks.
        QCOMPARE(pages[1].mid(0, 3),
                 (QStringList{"Sitzplan 7b Stand: " + TODAY, "Lehrkraft: Frau <Öz> Schule: Schule am See", "Tafel"}));
        // Where a name lands in the extracted text depends on the desk positions, so the page is
        // joined into one string and searched, not compared line by line.
        const QString plan_text = pages[1].join(u' ');
        for (const QString &name : {QStringLiteral("Anna"), QStringLiteral("Ben"), QStringLiteral("Dora")})
            QVERIFY2(plan_text.contains(name), qPrintable(plan_text));
        // Positions 0 and 2 of the stored run appear as "Anna und <b>Cem</b>". The closing "3"
        // shows that page numbers run through the whole pack, counting the plan page, and do not
        // start again with each section.
        QCOMPARE(pages[2],
                 (QStringList{"Dienstplan – Tafelmond", "Stand: " + TODAY, "Klasse: 7b", "Lehrkraft: Frau <Öz>",
                              "Schule: Schule am See", "Dienst Schüler/in", "Tafeldienst Anna und <b>Cem</b>",
                              "Kehrdienst -", "Erstellt mit Tafelmond – Zufallsgenerator", "3"}));
        // The absent line comes from the built groups themselves, not from the absence store, and
        // the second group gets its number as a name because only one name was given.
        QCOMPARE(pages[3],
                 (QStringList{"Gruppen – Tafelmond", "Stand: " + TODAY, "Klasse: 7b", "Modus: Gruppengröße = 2",
                              "Lehrkraft: Frau <Öz>", "Schule: Schule am See", "Rot", "Anna", "<b>Cem</b>", "Gruppe 2",
                              "Dora", "Abwesend: Ben", "Erstellt mit Tafelmond – Zufallsgenerator", "4"}));
    }

    // A part the class has no data for is left out, and says why; the
    // other parts stay in their order.
    void each_missing_part_is_left_out_data()
    {
        // A keyword that the test body matches to decide what to take away; a new row needs either
        // a known keyword or a new branch there.
        QTest::addColumn<QString>("missing");
        // The enum travels as a plain int and is turned back with PackPart(part) in the
        // comparison.
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("orientations");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("no plan") << "plan" << int(PackPart::SeatingPlan)
                                 << "Für diese Klasse ist kein Sitzplan gespeichert. Er entsteht, wenn du den "
                                    "Sitzplan-Editor der Klasse öffnest und wieder schließt."
                                 << QStringList{"portrait", "portrait", "portrait"}
                                 << QStringList{"Vertretungsmappe – Tafelmond", "Dienstplan – Tafelmond",
                                                "Gruppen – Tafelmond"};
        // A plan is stored here, but it is empty. It leaves the page out just like a missing plan,
        // with a reason of its own.
        QTest::newRow("plan without desks")
            << "desks" << int(PackPart::SeatingPlan) << "Im gespeicherten Sitzplan dieser Klasse stehen keine Tische."
            << QStringList{"portrait", "portrait", "portrait"}
            << QStringList{"Vertretungsmappe – Tafelmond", "Dienstplan – Tafelmond", "Gruppen – Tafelmond"};
        QTest::newRow("no duty run")
            << "duties" << int(PackPart::Duties)
            << "Für diese Klasse sind keine Dienste verteilt (oder „Rotation merken“ ist ausgeschaltet, dann merkt "
               "sich das Programm die Verteilung nicht)."
            << QStringList{"portrait", "landscape", "portrait"}
            << QStringList{"Vertretungsmappe – Tafelmond", "Sitzplan 7b Stand: " + TODAY, "Gruppen – Tafelmond"};
        // The run exists but its one duty has no pupils, which counts the same as no run at all.
        // Compare the full class, where an empty duty stays because another one is filled.
        QTest::newRow("a run that gave nobody a duty")
            << "empty run" << int(PackPart::Duties)
            << "Für diese Klasse sind keine Dienste verteilt (oder „Rotation merken“ ist ausgeschaltet, dann merkt "
               "sich das Programm die Verteilung nicht)."
            << QStringList{"portrait", "landscape", "portrait"}
            << QStringList{"Vertretungsmappe – Tafelmond", "Sitzplan 7b Stand: " + TODAY, "Gruppen – Tafelmond"};
        QTest::newRow("no groups") << "groups" << int(PackPart::Groups)
                                   << "Für diese Klasse wurden seit dem Start des Programms keine Gruppen gebildet."
                                   << QStringList{"portrait", "landscape", "portrait"}
                                   << QStringList{"Vertretungsmappe – Tafelmond", "Sitzplan 7b Stand: " + TODAY,
                                                  "Dienstplan – Tafelmond"};
        // Absences have no page of their own: all four pages remain, and only the class list on
        // the first page changes.
        QTest::newRow("nobody absent") << "absent" << int(PackPart::Absent)
                                       << "Heute ist in dieser Klasse niemand als abwesend markiert."
                                       << QStringList{"portrait", "landscape", "portrait", "portrait"}
                                       << QStringList{"Vertretungsmappe – Tafelmond", "Sitzplan 7b Stand: " + TODAY,
                                                      "Dienstplan – Tafelmond", "Gruppen – Tafelmond"};
    }
    // Starts from the full class, takes one thing away and gathers the data afterwards. The named
    // part must then give its reason and the others an empty one. The pack is still written with
    // all parts chosen, so the writer itself has to skip the missing one.
    void each_missing_part_is_left_out()
    {
        QFETCH(QString, missing);
        QFETCH(int, part);
        QFETCH(QString, reason);
        QFETCH(QStringList, orientations);
        QFETCH(QStringList, titles);
        FullClass klass;
        QString error;
        if (missing == u"plan") {
            // Fails when there is no file to remove, so it also confirms that the fixture really
            // stored a plan.
            QVERIFY(QFile::remove(stored_plan_path(QStringLiteral("7b"))));
        } else if (missing == u"desks") {
            QVERIFY(store_class_plan(QStringLiteral("7b"), CLASS_7B, SeatingPlan(), &error));
        } else if (missing == u"duties") {
            QVERIFY(QFile::remove(rotation_file()));
        } else if (missing == u"empty run") {
            store_duty_run(QStringLiteral("7b"), CLASS_7B, {{QStringLiteral("Tafeldienst"), {}}});
        } else if (missing == u"absent") {
            // An empty list takes back the absence of Ben that the fixture entered.
            QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("7b"), {}, &error));
        }
        PackData data = klass.data();
        // Groups are not stored in a file, and the fixture's lookup supplies them for 7b, so they
        // are removed from the gathered data instead.
        if (missing == u"groups")
            data.groups.reset();
        for (const PackPart other : all_pack_parts())
            QCOMPARE(part_missing_reason(data, other), other == PackPart(part) ? reason : QString());

        const QString path = klass.base.path() + QStringLiteral("/mappe.pdf");
        QVERIFY2(write_substitute_pack(data, everything(), path, &error), qPrintable(error));
        // The leading :: is needed because the fetched column of the same name hides the function.
        QCOMPARE(::orientations(path), orientations);
        const QList<QStringList> pages = simplified_pages(path);
        QStringList first_lines;
        // value(0) gives an empty string for a page without text, so such a page shows up as a
        // difference in the titles instead of an access past the end.
        for (const QStringList &page : pages)
            first_lines << page.value(0);
        QCOMPARE(first_lines, titles);
        const QString text = pages.value(0).join(u'\n');
        // Without absences the list has no "Heute" column and no absent line.
        QCOMPARE(text.contains(QStringLiteral("abwesend")), missing != u"absent");
        QVERIFY(text.contains(missing == u"absent" ? QStringLiteral("Nr. Name Geschlecht")
                                                   : QStringLiteral("Nr. Name Geschlecht Heute")));
    }

    // The first page holds what was chosen: no gender column when nobody
    // has one; without notes, list and absences there is no first page.
    void first_page_follows_the_choice()
    {
        TempBase base;
        AbsenceStore::instance().forget_cache();
        // Ida has no gender and Tom's is two blanks. Both must count as none, or the column would
        // appear.
        const StudentList plain = {Student(QStringLiteral("Ida"), QStringLiteral("Berg")),
                                   Student(QStringLiteral("Tom"), QStringLiteral("Abel"), QStringLiteral("  "))};
        QString error;
        // The desks carry names from another class. That does not matter here, since just the
        // presence and orientation of the plan page are checked.
        QVERIFY(store_class_plan(QStringLiteral("5a"), plain, plan_with_a_draw(), &error));
        const PackData data = gather_pack_data(QStringLiteral("5a"), plain, {});

        const QString html = front_page_html(data, {{PackPart::ClassList}, QString()});
        // The row ends right after "Name", so neither a gender column nor a "Heute" column follows
        // it.
        QVERIFY(html.contains(QStringLiteral("<th>Name</th></tr>")));
        QVERIFY(!html.contains(QStringLiteral("Geschlecht")));
        QVERIFY(!html.contains(QStringLiteral("Hinweise")));

        // Only the plan: one landscape page and nothing else.
        const QString path = base.path() + QStringLiteral("/plan.pdf");
        // Notes made up of blanks and line breaks count as no notes and do not bring back the
        // first page.
        QVERIFY(front_page_html(data, {{PackPart::SeatingPlan}, QStringLiteral("  \n ")}).isEmpty());
        QVERIFY2(write_substitute_pack(data, {{PackPart::SeatingPlan}, QString()}, path, &error), qPrintable(error));
        QCOMPARE(orientations(path), QStringList{"landscape"});

        // Only the notes and the plan: the notes open the pack.
        QVERIFY(
            write_substitute_pack(data, {{PackPart::SeatingPlan}, QStringLiteral("Nur die Hinweise")}, path, &error));
        QCOMPARE(orientations(path), (QStringList{"portrait", "landscape"}));
        const QList<QStringList> pages = simplified_pages(path);
        // Compares whole lines, so the note must stand on a line of its own.
        QVERIFY(pages.value(0).contains(QStringLiteral("Nur die Hinweise")));
        QVERIFY(!pages.value(0).contains(QStringLiteral("Klassenliste")));
    }

    // A class of thirty stands in two halves side by side, so the whole list
    // fits on the first page under the logo, the title and the notes.
    void long_class_fits_the_first_page()
    {
        TempBase base;
        QVERIFY(QDir().mkpath(base.path() + QStringLiteral("/assets")));
        QVERIFY(QFile::copy(QStringLiteral(SOURCE_DIR "/assets/tafelmond_logo.png"),
                            base.path() + QStringLiteral("/assets/tafelmond_logo.png")));
        // Called once the logo lies in the temporary folder and before the pack is written, so the
        // logo is looked up there.
        reset_logo_path_for_tests();
        AbsenceStore::instance().forget_cache();
        StudentList pupils;
        // Gives Kind01 to Kind30, padded to two digits, with odd numbers "m" and even ones "w", so
        // each expected row can be worked out from its number.
        for (int i = 1; i <= 30; ++i)
            pupils.append(Student(QStringLiteral("Kind%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Berg"),
                                  i % 2 ? QStringLiteral("m") : QStringLiteral("w")));
        // Positions count from zero: 3 is Kind04 in the left half of the list, 20 is Kind21 in the
        // right half.
        QVERIFY(AbsenceStore::instance().set_absent(QStringLiteral("5a"), {pupils[3], pupils[20]}));
        const PackData data = gather_pack_data(QStringLiteral("5a"), pupils, {});
        const QString path = base.path() + QStringLiteral("/lang.pdf");
        QString error;
        const bool written = write_substitute_pack(data,
                                                   {{PackPart::ClassList, PackPart::Absent},
                                                    QStringLiteral("Mathe: Buch S. 34.\nDeutsch: Diktat.\n\n"
                                                                   "Material im Schrank.")},
                                                   path, &error);
        // Stands before the checks because a failing check leaves the function at once. For the
        // same reason the result of writing is kept in a variable and tested only afterwards.
        reset_logo_path_for_tests();
        QVERIFY2(written, qPrintable(error));
        const QList<QStringList> pages = simplified_pages(path);
        QCOMPARE(pages.size(), 1);
        const QStringList &page = pages[0];
        // The heading appears twice on one line, once per half, with the shortened "Geschl.". A
        // missing heading gives -1, so the check for a value above 0 also demands some text above
        // the table.
        const qsizetype head = page.indexOf(QStringLiteral("Nr. Name Geschl. Heute Nr. Name Geschl. Heute"));
        QVERIFY2(head > 0, qPrintable(page.join(u'\n')));
        // Thirty pupils make two halves of fifteen, so row n pairs number n with n + 15: row 1
        // holds 1 and 16, row 4 holds 4 and 19. An absent pupil adds "fehlt" in the pupil's own
        // half.
        QCOMPARE(page.mid(head + 1, 5),
                 (QStringList{"1 Kind01 m 16 Kind16 w", "2 Kind02 w 17 Kind17 m", "3 Kind03 m 18 Kind18 w",
                              "4 Kind04 w fehlt 19 Kind19 m", "5 Kind05 m 20 Kind20 w"}));
        // The fifteenth row below the heading is the last one and pairs 15 with 30.
        QCOMPARE(page.value(head + 15), QStringLiteral("15 Kind15 m 30 Kind30 w"));
        QVERIFY(page.contains(QStringLiteral("6 Kind06 w 21 Kind21 m fehlt")));
        QVERIFY(page.contains(QStringLiteral("Heute abwesend: Kind04, Kind21")));
    }

    // The plan's names follow today's display mode, as in the editor.
    void plan_names_in_todays_display_mode()
    {
        FullClass klass;
        // Changed after the plan was stored with first names and before the data is gathered, so
        // the names have to be converted while loading.
        set_setting("name_display_mode", "last_first");
        const PackData data = klass.data();
        QCOMPARE(data.seating.state, PackSeating::State::Loaded);
        QStringList shown;
        for (const Desk &desk : data.seating.plan.desks)
            shown << desk_label(desk);
        // desk_label joins the seats of a desk with " | ". The drawn names and Dora's fixed name
        // are both converted.
        QCOMPARE(shown, (QStringList{"Albers, Anna | Brandt, Ben", "Dietz, Dora"}));
        const DutyPlan duties = data.duties;
        // The gathered data keeps the markup raw; it must be escaped when the page is made, not
        // here, or it would be escaped twice.
        QCOMPARE(duties.front().second, QStringLiteral("Albers, Anna und Can, <b>Cem</b>"));
    }

    // A full disk: the export fails with the PDF failure, an older file of
    // the same name stays whole and no partial file is left.
    void failing_write_leaves_no_partial_file()
    {
        FullClass klass;
        ScriptedDialogs dialogs;
        // A folder of its own, so that the listing further down shows nothing but the old file and
        // what the export might leave behind.
        const QString folder = klass.base.path() + QStringLiteral("/ablage");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Vertretung_7b.pdf");
        QVERIFY(write_bytes(path, "alte Mappe"));
        SubstituteDialog dialog(sources_for({{QStringLiteral("7b"), CLASS_7B}}, QStringLiteral("7b")));
        // The answer must be queued before the click, because the click asks for the file name
        // straight away.
        dialogs.queue_save_file(path);
        {
            // The limit lives in this inner block and covers the click alone; the checks below run
            // without it.
            FileSizeLimit limit(64);
            dialog.btn_save->click();
        }
        QCOMPARE(dialogs.described(),
                 QStringList{"critical|Fehler beim PDF-Export|Die PDF-Datei konnte nicht erstellt werden:\n"
                             "Die PDF-Datei konnte nicht vollständig erzeugt werden. Vielleicht ist nicht genug "
                             "Speicherplatz frei."});
        QCOMPARE(read_bytes(path), QByteArray("alte Mappe"));
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Vertretung_7b.pdf"});
        // The dialog stays open for another try.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The dialog: the class preset, parts with data ticked, the others
    // disabled with the reason; saving proposes the file name and reports.
    void dialog_chooses_and_saves()
    {
        FullClass klass;
        ScriptedDialogs dialogs;
        const ClassMap classes = {{QStringLiteral("5a"), {Student(QStringLiteral("Ida"), QStringLiteral("Berg"))}},
                                  {QStringLiteral("7b"), CLASS_7B}};
        // The conditional needs std::optional spelled out, since its two branches would otherwise
        // have no common type.
        SubstituteDialog dialog(sources_for(classes, QStringLiteral("7b"), [](const QString &name) {
            return name == u"7b" ? std::optional<BuiltGroups>(two_groups()) : std::nullopt;
        }));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vertretungsmappe"));
        QCOMPARE(dialog.class_combo->currentText(), QStringLiteral("7b"));
        QStringList labels;
        for (QCheckBox *box : dialog.part_boxes) {
            labels << box->text();
            QVERIFY2(box->isEnabled() && box->isChecked(), qPrintable(box->text()));
        }
        QCOMPARE(labels, (QStringList{"Klassenliste", "Sitzplan", "Klassendienste", "Gruppen", "Heute abwesend"}));
        QCOMPARE(dialog.btn_save->text(), QStringLiteral("PDF speichern …"));

        // 5a has only its list.
        dialog.class_combo->setCurrentText(QStringLiteral("5a"));
        QVERIFY(dialog.part_boxes[PackPart::ClassList]->isChecked());
        // Changing the class checks each part anew: boxes ticked for 7b must lose their tick here
        // as well as being disabled, so that no part without data stays chosen.
        for (const PackPart part : {PackPart::SeatingPlan, PackPart::Duties, PackPart::Groups, PackPart::Absent}) {
            QCheckBox *box = dialog.part_boxes[part];
            QVERIFY(!box->isEnabled() && !box->isChecked());
            QCOMPARE(box->toolTip(), part_missing_reason(dialog.data(), part));
        }
        // Nothing chosen, nothing to save.
        dialog.part_boxes[PackPart::ClassList]->setChecked(false);
        QVERIFY(!dialog.btn_save->isEnabled());
        dialog.part_boxes[PackPart::ClassList]->setChecked(true);
        QVERIFY(dialog.btn_save->isEnabled());

        // Going back to 7b ticks its parts again, though they were cleared for 5a. The saved pack
        // confirms it: with the groups unticked it has the first page, the plan and the duties.
        dialog.class_combo->setCurrentText(QStringLiteral("7b"));
        dialog.part_boxes[PackPart::Groups]->setChecked(false);
        // Given without an ending on purpose: the dialog has to add ".pdf", and both the message
        // and the file on disk must use the completed name.
        const QString path = klass.base.path() + QStringLiteral("/mappe");
        dialogs.queue_save_file(path);
        dialog.btn_save->click();
        QCOMPARE(dialogs.save_requests.size(), 1);
        QCOMPARE(dialogs.save_requests[0].caption, QStringLiteral("Vertretungsmappe als PDF speichern"));
        QCOMPARE(dialogs.save_requests[0].proposed, QStringLiteral("Vertretung_7b.pdf"));
        QCOMPARE(dialogs.save_requests[0].filter, QStringLiteral("PDF-Dateien (*.pdf)"));
        QCOMPARE(dialogs.described(), QStringList{"information|Export erfolgreich|Die Vertretungsmappe wurde als "
                                                  "PDF gespeichert:\n" +
                                                  path + ".pdf"});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(orientations(path + QStringLiteral(".pdf")), (QStringList{"portrait", "landscape", "portrait"}));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // A plan that cannot be read: the other parts are saved, a warning names
    // the plan, and the plan stays where it is for the editor.
    void unreadable_plan_is_named()
    {
        FullClass klass;
        ScriptedDialogs dialogs;
        const QString plan = stored_plan_path(QStringLiteral("7b"));
        // Broken before the dialog is made, because the dialog already reads the preset class
        // while it is being built.
        QVERIFY(write_bytes(plan, "{\"desks\": [ kaputt"));
        SubstituteDialog dialog(sources_for({{QStringLiteral("7b"), CLASS_7B}}, QStringLiteral("7b")));
        QCheckBox *seating = dialog.part_boxes[PackPart::SeatingPlan];
        QVERIFY(!seating->isEnabled() && !seating->isChecked());
        QCOMPARE(seating->toolTip(), QStringLiteral("Der gespeicherte Sitzplan kann nicht gelesen werden:\n") + plan);

        const QString path = klass.base.path() + QStringLiteral("/mappe.pdf");
        dialogs.queue_save_file(path);
        dialog.save_pdf();
        // The success message comes first and the warning second, so the teacher learns that the
        // file exists before hearing what it lacks.
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(ScriptedDialogs::describe(dialogs.messages[0]),
                 "information|Export erfolgreich|Die Vertretungsmappe wurde als PDF gespeichert:\n" + path);
        const dialogs::Message &warning = dialogs.messages[1];
        QCOMPARE(warning.kind, dialogs::MessageKind::Warning);
        QCOMPARE(warning.title, QStringLiteral("Sitzplan fehlt"));
        // Compared up to "Details:" only; the text after it describes the read error and is not
        // fixed here.
        QVERIFY2(
            warning.text.startsWith(
                QStringLiteral("Der gespeicherte Sitzplan der Klasse „7b“ konnte nicht gelesen werden und fehlt in der "
                               "Vertretungsmappe; die übrigen Teile sind darin.\n\nDatei:\n") +
                plan + QStringLiteral("\n\nDetails:\n")),
            qPrintable(warning.text));
        // First page and duty plan. The plan is unreadable, and no groups lookup was passed to
        // sources_for.
        QCOMPARE(orientations(path), (QStringList{"portrait", "portrait"}));
        // The damaged file must keep its exact content; saving the pack may neither repair, move
        // nor replace it.
        QCOMPARE(read_bytes(plan), QByteArray("{\"desks\": [ kaputt"));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The notes stay with their class: across class changes, closing and a
    // restart; an emptied note leaves nothing behind.
    void notes_are_remembered_per_class()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        const ClassMap classes = {{QStringLiteral("5a"), {Student(QStringLiteral("Ida"), QStringLiteral("Berg"))}},
                                  {QStringLiteral("7b"), CLASS_7B}};
        {
            SubstituteDialog dialog(sources_for(classes, QStringLiteral("5a")));
            QCOMPARE(dialog.notes_edit->toPlainText(), QString());
            dialog.notes_edit->setPlainText(QStringLiteral("5a: Mathe S. 12\nIda hilft"));
            // Changing the class does two things in order: it keeps the text under 5a, then loads
            // the note of 7b, which is still empty.
            dialog.class_combo->setCurrentText(QStringLiteral("7b"));
            QCOMPARE(dialog.notes_edit->toPlainText(), QString());
            dialog.notes_edit->setPlainText(QStringLiteral("7b: Sport"));
            dialog.class_combo->setCurrentText(QStringLiteral("5a"));
            QCOMPARE(dialog.notes_edit->toPlainText(), QStringLiteral("5a: Mathe S. 12\nIda hilft"));
            // Changed once more without a class change afterwards, so closing the dialog is what
            // has to store it.
            dialog.notes_edit->setPlainText(QStringLiteral("5a: Deutsch"));
            dialog.btn_close->click();
        }
        // Read again from the file, as after a restart.
        set_base_dir(base.path());
        const ordered_json stored = get_setting(SUBSTITUTE_NOTES_KEY);
        QCOMPARE(QString::fromStdString(stored.dump()),
                 QStringLiteral("{\"5a\":\"5a: Deutsch\",\"7b\":\"7b: Sport\"}"));
        {
            SubstituteDialog dialog(sources_for(classes, QStringLiteral("7b")));
            QCOMPARE(dialog.notes_edit->toPlainText(), QStringLiteral("7b: Sport"));
            // Text of nothing but white space counts as emptied: the entry for 7b disappears from
            // the settings instead of staying as a blank string.
            dialog.notes_edit->setPlainText(QStringLiteral(" \n"));
            dialog.btn_close->click();
        }
        QCOMPARE(remembered_substitute_notes(QStringLiteral("7b")), QString());
        QCOMPARE(QString::fromStdString(get_setting(SUBSTITUTE_NOTES_KEY).dump()),
                 QStringLiteral("{\"5a\":\"5a: Deutsch\"}"));

        // A pasted book is cut to the limit.
        SubstituteDialog dialog(sources_for(classes, QStringLiteral("7b")));
        // Fifty characters too many; exactly the limit must remain in the editor.
        dialog.notes_edit->setPlainText(QString(SUBSTITUTE_NOTES_MAX_LENGTH + 50, u'x'));
        QCOMPARE(dialog.notes_edit->toPlainText().size(), SUBSTITUTE_NOTES_MAX_LENGTH);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // The groups tab remembers the last groups of every class for this run,
    // with names typed after building, while it shows only the current
    // class's.
    void groups_tab_keeps_the_last_groups_per_class()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        AbsenceStore::instance().forget_cache();
        QVERIFY(save_class(QStringLiteral("5a"), {Student(QStringLiteral("Ida"), QStringLiteral("Berg"))}, nullptr));
        QVERIFY(save_class(QStringLiteral("7b"), CLASS_7B, nullptr));
        TabGroups tab;
        tab.class_combo->setCurrentText(QStringLiteral("7b"));
        // Choosing a class is not enough; there is no result until groups have been built.
        QVERIFY(!tab.built_groups(QStringLiteral("7b")));
        tab.group_size_combo->setCurrentText(QStringLiteral("2"));
        tab.build_groups();
        // Typed after building: the names are not part of the draw, yet built_groups must return
        // them with it.
        tab.group_names_input->setText(QStringLiteral("Rot, Blau"));
        const auto built = tab.built_groups(QStringLiteral("7b"));
        QVERIFY(built);
        QVERIFY(built->groups == tab.last_groups);
        QCOMPARE(built->group_names, (QStringList{"Rot", "Blau"}));

        tab.class_combo->setCurrentText(QStringLiteral("5a"));
        QCOMPARE(tab.groups_list->count(), 0);
        // The input now belongs to 5a. Were the names of 7b read from it only when asked for,
        // "Gelb" would replace "Rot" and "Blau" below.
        tab.group_names_input->setText(QStringLiteral("Gelb"));
        const auto kept = tab.built_groups(QStringLiteral("7b"));
        QVERIFY(kept);
        QVERIFY(kept->groups == built->groups);
        QCOMPARE(kept->group_names, (QStringList{"Rot", "Blau"}));
        // A typed name alone does not make groups; nothing was built for 5a.
        QVERIFY(!tab.built_groups(QStringLiteral("5a")));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // Without any class there is nothing to pack: the teacher is told so,
    // also on the seating tab, whose empty chooser shows a hint.
    void main_window_without_classes()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        MainWindowOptions options;
        options.check_for_updates = false;
        MainWindow window(QStringLiteral("1.7.0"), options);
        bool ran = false;
        // Takes the place of the real dialog, so no window waits for input and the flag shows
        // whether the pack was opened at all.
        window.substitute_dialog_runner = [&ran](QWidget *, const SubstituteSources &) { ran = true; };
        window.tabs->setCurrentWidget(window.tab_seating);
        window.btn_substitute->click();
        QVERIFY(!ran);
        QCOMPARE(dialogs.described(), QStringList{"warning|Keine Klasse|Es ist noch keine Klasse gespeichert.\n"
                                                  "Bitte zuerst unter 'Listen verwalten' eine Klasse anlegen."});
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    // "Vertretungsmappe …" beside "Listen verwalten": the current tab's
    // classes and class, and the groups built on the groups tab.
    void main_window_hands_over()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        AbsenceStore::instance().forget_cache();
        // The classes are saved before the window is made, so its tabs find them when they load
        // their choosers.
        QVERIFY(save_class(QStringLiteral("5a"), {Student(QStringLiteral("Ida"), QStringLiteral("Berg"))}, nullptr));
        QVERIFY(save_class(QStringLiteral("7b"), CLASS_7B, nullptr));
        MainWindowOptions options;
        options.check_for_updates = false;
        MainWindow window(QStringLiteral("1.7.0"), options);
        QCOMPARE(window.btn_substitute->text(), QStringLiteral("Vertretungsmappe …"));
        auto *row = qobject_cast<QHBoxLayout *>(window.main_layout->itemAt(0)->layout());
        QVERIFY(row);
        // The new button must stand directly to the right of the lists button in the top row.
        QCOMPARE(row->indexOf(window.btn_substitute), row->indexOf(window.btn_lists) + 1);

        std::optional<SubstituteSources> handed;
        window.substitute_dialog_runner = [&handed](QWidget *, const SubstituteSources &sources) { handed = sources; };
        window.tabs->setCurrentWidget(window.tab_groups);
        window.tab_groups->class_combo->setCurrentText(QStringLiteral("7b"));
        window.tab_groups->build_groups();
        // Leaves the class whose groups were built, so that the current class and the class with
        // groups differ when the button is clicked.
        window.tab_groups->class_combo->setCurrentText(QStringLiteral("5a"));
        window.btn_substitute->click();
        QVERIFY(handed);
        QCOMPARE(handed->class_names, (QStringList{"5a", "7b"}));
        QCOMPARE(handed->current_class, QStringLiteral("5a"));
        QVERIFY(handed->classes.value(QStringLiteral("7b")) == CLASS_7B);
        // Asked while 5a is current: the lookup goes by the given name and must still find the
        // groups of 7b, and none for 5a.
        const auto groups = handed->groups(QStringLiteral("7b"));
        QVERIFY(groups);
        QVERIFY(groups->groups == window.tab_groups->built_groups(QStringLiteral("7b"))->groups);
        QVERIFY(!handed->groups(QStringLiteral("5a")));
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};

// Supplies main() with an application object, which the widgets in these tests need. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSubstitutePack)
#include "test_substitute_pack.moc"
