#include "logic/settings_manager.h"
#include "main_window/main_window.h"
#include "scripted_dialogs.h"
#include "tabs/random/draw_animation_dialog.h"
#include "tabs/random/tab_random.h"
#include "test_env.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

// Names come from files anyone can edit. Shown as markup, an <img> in a name
// would make the program open any file on every draw (a pipe freezes it, a
// device reads until memory runs out), so every widget shows them as text.
class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void drawn_names_are_never_markup()
    {
        TempBase base;
        ScriptedDialogs dialogs;
        // Rendered as markup, this picture would make a label 1600 pixels high.
        const QString picture = base.path() + QStringLiteral("/gross.png");
        QImage image(1600, 1600, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        const QString name = QStringLiteral("<img src=\"%1\"><b>Ida</b>").arg(picture);
        ordered_json record = {{"class_name", to_std(name)},
                               {"students", {{{"firstname", to_std(name)}, {"lastname", "<i>Berg</i>"}}}}};
        QVERIFY(write_bytes(classes_dir() + QStringLiteral("/klasse.json"), dump_json(record, 4)));

        MainWindowOptions options;
        options.check_for_updates = false;
        MainWindow window(QStringLiteral("1.7.0"), options);
        TabRandom *tab = window.tab_random;
        QCOMPARE(tab->class_combo->currentText(), name);

        int reveals = 0;
        tab->animation_runner = [&](DrawAnimationDialog &dialog) {
            ++reveals;
            QCOMPARE(dialog.name_label->textFormat(), Qt::PlainText);
            // The first names flicker past within a tick of the animation.
            QTRY_VERIFY(!dialog.name_label->text().isEmpty());
            QCOMPARE(dialog.name_label->text(), name);
            QVERIFY(dialog.name_label->sizeHint().height() < 400);
        };
        tab->draw_student();
        QCOMPARE(reveals, 1);
        QCOMPARE(tab->last_label->text(), QStringLiteral("Ausgewählt: ") + name);
        QCOMPARE(tab->history_list->item(0)->text(), name);

        // Every label anywhere in the window that shows the name shows it as text.
        int showing = 0;
        for (QLabel *label : window.findChildren<QLabel *>()) {
            if (!label->text().contains(picture))
                continue;
            ++showing;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
            QVERIFY2(label->sizeHint().height() < 400, qPrintable(label->text()));
        }
        QVERIFY(showing >= 1);
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    }
};

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
