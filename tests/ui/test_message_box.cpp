#include "ui/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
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
                if (!label->text().isEmpty())
                    formats[label->text()] = int(label->textFormat());
            }
            box->accept();
        });
        dialogs::information(nullptr, QStringLiteral("Titel"), QStringLiteral("<b>Anna</b>"), QMessageBox::Ok,
                             QStringLiteral("Nicht gesetzt: <i>Ben</i>."));
        QCOMPARE(formats.value(QStringLiteral("<b>Anna</b>"), -1), int(Qt::PlainText));
        QCOMPARE(formats.value(QStringLiteral("Nicht gesetzt: <i>Ben</i>."), -1), int(Qt::PlainText));
    }
};

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
