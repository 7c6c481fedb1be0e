/*
 * Opens the program's message boxes for real and looks inside them while they are showing. Each
 * test sets a zero-delay timer before the blocking call; the timer fires in the box's own event
 * loop, copies what matters into local variables and closes the box. The comparisons follow once
 * the call has returned.
 */
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The real message box, briefly on screen: text from pupils and files must
// never be read as markup.
class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void message_texts_are_plain()
    {
        QMap<QString, int> formats;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                // Labels without text, such as one holding just an icon, are left out.
                if (!label->text().isEmpty())
                    formats[label->text()] = int(label->textFormat());
            }
            box->accept();
        });
        dialogs::information(nullptr, QStringLiteral("Titel"), QStringLiteral("<b>Anna</b>"), QMessageBox::Ok,
                             QStringLiteral("Nicht gesetzt: <i>Ben</i>."));
        // The fallback -1 is needed because Qt::PlainText is 0, the value a missing entry would
        // give by default.
        QCOMPARE(formats.value(QStringLiteral("<b>Anna</b>"), -1), int(Qt::PlainText));
        QCOMPARE(formats.value(QStringLiteral("Nicht gesetzt: <i>Ben</i>."), -1), int(Qt::PlainText));
    }

    // Buttons that say what they do keep Qt's answer underneath.
    void buttons_with_captions_of_their_own()
    {
        QStringList captions;
        bool skip_is_default = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QAbstractButton *button : box->buttons())
                captions << button->text();
            skip_is_default = box->defaultButton() == box->button(QMessageBox::No);
            // Neither the default button nor the first one, so the answer must come from this
            // click.
            box->button(QMessageBox::YesToAll)->click();
        });
        const QMessageBox::StandardButton answer =
            dialogs::choice(nullptr, QStringLiteral("Klasse ersetzen?"), QStringLiteral("Die Klasse '5a' gibt es schon."),
                            {{QMessageBox::Yes, QStringLiteral("Ersetzen")},
                             {QMessageBox::No, QStringLiteral("Überspringen")},
                             {QMessageBox::YesToAll, QStringLiteral("Alle ersetzen")}},
                            QMessageBox::No);
        QCOMPARE(answer, QMessageBox::YesToAll);
        // Button order differs between platforms, so the captions are compared sorted; "Ü" sorts
        // after "E" by character code.
        captions.sort();
        QCOMPARE(captions, (QStringList{"Alle ersetzen", "Ersetzen", "Überspringen"}));
        QVERIFY(skip_is_default);
    }
};

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
