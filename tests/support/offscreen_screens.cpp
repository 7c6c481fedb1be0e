/*
 * Describes the wanted screens as JSON in a temporary file and points Qt's offscreen platform at
 * it through an environment variable.
 */
#include "offscreen_screens.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

void use_offscreen_screens(const QList<std::pair<QString, QRect>> &screens)
{
    QJsonArray list;
    for (const auto &[name, area] : screens)
        list.append(QJsonObject{{"name", name},
                                {"x", area.x()},
                                {"y", area.y()},
                                {"width", area.width()},
                                {"height", area.height()},
                                {"logicalDpi", 96},
                                {"logicalBaseDpi", 96},
                                {"dpr", 1}});
    // Kept until the process ends: the platform reads it when the
    // application object is made.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/tafelmond_screens_XXXXXX.json"));
    if (!config.open())
        qFatal("no temporary folder for the screen configuration");
    // The file object is static, so a second call meets the text of the first; emptying it keeps
    // two JSON documents from running together.
    config.resize(0);
    config.write(QJsonDocument(QJsonObject{{"screens", list}}).toJson(QJsonDocument::Compact));
    // The file stays open, so buffered bytes must be pushed out before the platform reads it by
    // name.
    config.flush();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config.fileName()));
}
