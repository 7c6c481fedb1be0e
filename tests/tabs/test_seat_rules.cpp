/*
 * Checks the plain functions behind the seating rules: name order, the normalised pairs of
 * children who must not sit together, the text lines those pairs turn into, and how a choice for a
 * fixed seat changes a Seat value. Nothing here opens a window; values go in and results are
 * compared. Most tests come in twos, where a slot ending in _data fills a table and Qt Test runs
 * the slot of the same name once per row. The rows share no state beyond the constants and the
 * helper at the top.
 */
#include "tabs/seating/seat_rules.h"
#include "tabs/seating/seating_plan.h"

#include <QtTest>

namespace {
// Takes blocked before assigned, unlike the order of the fields in Seat, so a free seat is just
// seat("", true). Swapping the arguments of the Seat initialiser to match this signature would put
// the flag where a name belongs.
Seat seat(const char *fixed_name, bool blocked = false, const char *assigned = "")
{
    return Seat{QString::fromUtf8(fixed_name), QString::fromUtf8(assigned), blocked};
}

const QString EMOJI = QStringLiteral("😀 Emil");     // U+1F600: a surrogate pair in UTF-16
const QString FULLWIDTH = QStringLiteral("ｚ Zoe"); // U+FF5A: above the surrogates in UTF-16
} // namespace

class TestSeatRules : public QObject
{
    Q_OBJECT

private slots:
    void code_point_order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("less");
        QTest::newRow("upper before lower") << "Zoe"
                                            << "anna" << true;
        // Plain code point order: z is U+007A and Ä is U+00C4, so the umlaut comes last whatever
        // the locale says.
        QTest::newRow("umlaut after z") << "zoe"
                                        << "Ärne" << true;
        QTest::newRow("prefix first") << "Ann"
                                      << "Anna" << true;
        // The order must be strict, as sorting and ordered containers require: equal names are not
        // less than each other.
        QTest::newRow("equal") << "Anna"
                               << "Anna" << false;
        // Comparing UTF-16 units would get this wrong: the emoji starts with the surrogate 0xD83D,
        // which is below 0xFF5A. By code point 0xFF5A is below 0x1F600, so the fullwidth letter
        // comes first.
        QTest::newRow("fullwidth before emoji") << FULLWIDTH << EMOJI << true;
        QTest::newRow("emoji after fullwidth") << EMOJI << FULLWIDTH << false;
        // Both characters share their high surrogate, so only the low one decides.
        QTest::newRow("two emoji") << "😀"
                                   << "😁" << true;
    }
    void code_point_order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, less);
        QCOMPARE(code_point_less(a, b), less);
        // The UCS-4 conversion serves as a second opinion: its lists hold one number per code
        // point and compare element by element.
        QCOMPARE(code_point_less(a, b), a.toUcs4() < b.toUcs4());
    }

    void normalised_pairs_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("in order") << "Anna"
                                  << "Ben"
                                  << "Anna"
                                  << "Ben";
        QTest::newRow("swapped") << "Ben"
                                 << "Anna"
                                 << "Anna"
                                 << "Ben";
        // Blanks and tabs at the ends go before the names are ordered, so they neither show in the
        // pair nor influence its order.
        QTest::newRow("blanks stripped") << "  Ben\t"
                                         << " Anna "
                                         << "Anna"
                                         << "Ben";
        QTest::newRow("by code point, not by locale") << "Ärne"
                                                      << "Zoe"
                                                      << "Zoe"
                                                      << "Ärne";
        QTest::newRow("supplementary characters last") << EMOJI << FULLWIDTH << FULLWIDTH << EMOJI;
    }
    void normalised_pairs()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCOMPARE(normalize_pair(a, b), SeatPair(first, second));
        // The pair must not depend on the order of the arguments, otherwise one rule could be
        // stored twice.
        QCOMPARE(normalize_pair(b, a), SeatPair(first, second));
        QCOMPARE(rule_line(normalize_pair(a, b)), first + QStringLiteral(" ≠ ") + second);
        // Writing a pair as a line and reading it back has to give the same pair.
        QCOMPARE(pair_from_rule_line(rule_line(normalize_pair(a, b))), std::optional<SeatPair>({first, second}));
    }

    void rule_lines_in_display_order()
    {
        ForbiddenPairs pairs;
        // Six inserts leave five pairs, since Ben/Anna and Anna/Ben normalise to the same one. The
        // pair anna/Ben becomes Ben/anna because capitals sort before small letters.
        for (const auto &[a, b] : {std::pair{"Ben", "Anna"},
                                   {"Cem", "Anna"},
                                   {"Zoe", "Ärne"},
                                   {"Anna", "Ben"},
                                   {"Ben", "Dora"},
                                   {"anna", "Ben"}})
            pairs.insert(normalize_pair(QString::fromUtf8(a), QString::fromUtf8(b)));
        QCOMPARE(rule_lines(pairs),
                 (QStringList{"Anna ≠ Ben", "Anna ≠ Cem", "Ben ≠ Dora", "Ben ≠ anna", "Zoe ≠ Ärne"}));
        // A line is split at its first separator, then normalised.
        QCOMPARE(pair_from_rule_line(QStringLiteral("Ben ≠ Anna ≠ X")), std::optional<SeatPair>({"Anna ≠ X", "Ben"}));
        // An equals sign is not the separator, so there is no pair at all rather than one with an
        // empty name.
        QCOMPARE(pair_from_rule_line(QStringLiteral("Ben=Anna")), std::nullopt);
    }

    void new_rule_checks_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("new") << "Cem"
                             << "Anna" << int(RuleCheck::New);
        QTest::newRow("same child") << "Anna"
                                    << "Anna" << int(RuleCheck::SameChild);
        QTest::newRow("same child after stripping") << "Anna "
                                                    << " Anna" << int(RuleCheck::SameChild);
        QTest::newRow("already there, reversed") << "Ben"
                                                 << "Anna" << int(RuleCheck::AlreadyThere);
        QTest::newRow("already there") << "Anna"
                                       << "Ben" << int(RuleCheck::AlreadyThere);
        QTest::newRow("empty chooser") << ""
                                       << "Anna" << int(RuleCheck::Incomplete);
        // Two empty names are also equal, so the check for missing names has to win over the one
        // for the same child.
        QTest::newRow("both empty") << ""
                                    << "" << int(RuleCheck::Incomplete);
    }
    void new_rule_checks()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        const ForbiddenPairs pairs{normalize_pair(QStringLiteral("Anna"), QStringLiteral("Ben"))};
        QCOMPARE(int(check_new_rule(a, b, pairs)), result);
    }

    void chooser_and_fixed_seat_lists()
    {
        // Ben is listed twice and must be offered once: eight names give seven entries.
        const QStringList names{"Ben", "anna", "Ärne", "Anna", "Ben", "Zoe", EMOJI, FULLWIDTH};
        const QStringList sorted{"Anna", "Ben", "Zoe", "anna", "Ärne", FULLWIDTH, EMOJI};
        QCOMPARE(chooser_names(names), sorted);
        QCOMPARE(chooser_names({}), QStringList());
        // The two special entries come first and stay out of the sorting, so pupils start at index
        // 2.
        QCOMPARE(fixed_seat_choices(names),
                 QStringList({"[Kein fester Platz]", "[Platz dauerhaft frei lassen]"}) + sorted);
    }

    void seat_labels_data()
    {
        QTest::addColumn<int>("seats");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("single desk") << 1 << 0 << "Platz – welches Kind soll hier sitzen?";
        // The index counts from 0, the number in the text from 1. A single desk has neither a side
        // nor a number.
        QTest::newRow("left seat") << 2 << 0 << "Linker Platz (Sitz 1) – welches Kind soll hier sitzen?";
        QTest::newRow("right seat") << 2 << 1 << "Rechter Platz (Sitz 2) – welches Kind soll hier sitzen?";
        QTest::newRow("third seat of a long desk")
            << 3 << 2 << "Rechter Platz (Sitz 2) – welches Kind soll hier sitzen?";
    }
    void seat_labels()
    {
        QFETCH(int, seats);
        QFETCH(int, index);
        QFETCH(QString, prompt);
        QCOMPARE(fixed_seat_prompt(seats, index), prompt);
    }

    void preselection_data()
    {
        QTest::addColumn<Seat>("state");
        QTest::addColumn<int>("index");
        QTest::newRow("normal seat") << seat("") << 0;
        QTest::newRow("free seat") << seat("", true) << 1;
        // For Ben and Anna the choices are the two special entries, then Anna at 2 and Ben at 3. A
        // fixed name that is not among them falls back to 0.
        QTest::newRow("fixed pupil") << seat("Ben") << 3;
        QTest::newRow("pupil of another class") << seat("Fremd") << 0;
        // Only the fixed name counts here; a name from a draw does not preselect anything.
        QTest::newRow("drawn name only") << seat("", false, "Ben") << 0;
    }
    void preselection()
    {
        QFETCH(Seat, state);
        QFETCH(int, index);
        QCOMPARE(fixed_seat_preselection(state, fixed_seat_choices({"Ben", "Anna"})), index);
    }

    void choices_change_the_seat_data()
    {
        QTest::addColumn<Seat>("before");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<Seat>("after");
        // Fixing a pupil leaves the drawn name alone.
        QTest::newRow("fix a pupil") << seat("", false, "Cem") << "Anna" << seat("Anna", false, "Cem");
        QTest::newRow("free seat takes a pupil") << seat("", true) << "Anna" << seat("Anna");
        // A seat is either kept free or fixed, so each of these choices clears the other state.
        QTest::newRow("free seat loses its pupil") << seat("Anna") << "[Platz dauerhaft frei lassen]" << seat("", true);
        QTest::newRow("no fixed seat clears") << seat("Anna") << "[Kein fester Platz]" << seat("");
        QTest::newRow("no fixed seat frees the seat") << seat("", true) << "[Kein fester Platz]" << seat("");
    }
    void choices_change_the_seat()
    {
        QFETCH(Seat, before);
        QFETCH(QString, choice);
        QFETCH(Seat, after);
        QCOMPARE(seat_after_fixed_choice(before, choice), after);
    }

    void free_seat_drops_its_pupil()
    {
        QCOMPARE(seat_with_blocked(seat("Anna", false, "Cem"), true), seat("", true, "Cem"));
        QCOMPARE(seat_with_blocked(seat("", true), false), seat(""));
        // Only switching the block on drops the fixed name; switching it off on a seat that was
        // not blocked must keep Anna.
        QCOMPARE(seat_with_blocked(seat("Anna"), false), seat("Anna"));
    }
};

// QTEST_MAIN supplies main(). The .moc include after it is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TestSeatRules)
#include "test_seat_rules.moc"
