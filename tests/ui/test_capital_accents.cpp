// The dots and accents of capital letters show in every list of names: a row
// holding "Ömer" must look different from one holding "Omer". Row heights
// that only fit the font's ascent cut the dots off, and both rows look alike.

#include "logic/file_manager.h"
#include "logic/random_source.h"
#include "scripted_dialogs.h"
#include "tabs/groups/tab_groups.h"
#include "tabs/lists/tab_lists.h"
#include "tabs/random/participant_dialog.h"
#include "test_env.h"
#include "ui/app_style.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

namespace {

// Pairs that differ only in the marks above the capital.
const QList<std::pair<QString, QString>> PAIRS = {
    {QStringLiteral("Ömer"), QStringLiteral("Omer")},
    {QStringLiteral("Ünal"), QStringLiteral("Unal")},
    {QStringLiteral("Änne"), QStringLiteral("Anne")},
};

StudentList pupils()
{
    StudentList list;
    for (const auto &[accented, plain] : PAIRS) {
        list.append(Student(accented, QStringLiteral("Kaya")));
        list.append(Student(plain, QStringLiteral("Kaya")));
    }
    return list;
}

QListWidgetItem *row_ending_with(const QListWidget *list, const QString &name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().endsWith(name))
            return list->item(row);
    }
    return nullptr;
}

// What the list shows in the row, as pixels.
QImage row_pixels(QListWidget *list, QListWidgetItem *item)
{
    return list->viewport()->grab(list->visualItemRect(item)).toImage().convertToFormat(QImage::Format_RGB32);
}

struct Difference
{
    qint64 ink = 0;      // summed grey-level difference of all pixels
    int top_row_ink = 0; // the same for the top pixel row alone
};

Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int delta = qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            d.ink += delta;
            if (y == 0)
                d.top_row_ink += delta;
        }
    }
    return d;
}

// The ink of the marks alone, drawn with room all round: the difference
// between the two names painted freely.
qint64 free_mark_ink(const QFont &font, const QString &accented, const QString &plain)
{
    const QFontMetrics metrics(font);
    auto paint = [&](const QString &text) {
        QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() * 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(10, metrics.height() * 2, text);
        return image;
    };
    return difference(paint(accented), paint(plain)).ink;
}

// Every accented row shows the whole marks above its capital: they differ
// from the plain twin by about as much ink as the marks have when drawn
// freely, and they stay clear of the row's top edge (a cut-off mark leaves
// only a sliver there).
void check_rows(QWidget *window, QListWidget *list)
{
    window->resize(800, 900); // every row in view
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    list->setCurrentItem(nullptr); // no focus frame on either row
    for (const auto &[accented, plain] : PAIRS) {
        QListWidgetItem *with_marks = row_ending_with(list, accented);
        QListWidgetItem *without = row_ending_with(list, plain);
        QVERIFY2(with_marks && without, qPrintable(accented));
        const QImage a = row_pixels(list, with_marks);
        const QImage b = row_pixels(list, without);
        QCOMPARE(a.size(), b.size());
        const Difference d = difference(a, b);
        const qint64 expected = free_mark_ink(list->font(), accented, plain);
        QVERIFY(expected > 0);
        QVERIFY2(d.ink * 4 >= expected * 3,
                 qPrintable(QStringLiteral("%1: %2 of %3").arg(accented).arg(d.ink).arg(expected)));
        QCOMPARE(d.top_row_ink, 0);
    }
}

} // namespace

class TestCapitalAccents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        apply_app_style();
        // The test means something only with a font whose accents reach
        // above its ascent, as the program's usual fonts do.
        QVERIFY(capital_accent_overshoot(QFontMetrics(QApplication::font())) > 0);
    }

    void class_list_preview()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        TabLists lists;
        lists.students = pupils();
        lists.update_student_list();
        check_rows(&lists, lists.list_widget);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void participant_dialog()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        const ClassMap classes{{QStringLiteral("7b"), pupils()}};
        ParticipantDialog dialog(QStringLiteral("7b"), pupils(), std::nullopt, {}, classes);
        check_rows(&dialog, dialog.list);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }

    void group_result()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        reseed_random(7);
        QVERIFY(save_class(QStringLiteral("7b"), pupils(), nullptr));
        TabGroups tab;
        tab.group_size_combo->setCurrentText(QStringLiteral("2"));
        tab.btn_build->click();
        check_rows(&tab, tab.groups_list);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};

QTEST_MAIN(TestCapitalAccents)
#include "test_capital_accents.moc"
