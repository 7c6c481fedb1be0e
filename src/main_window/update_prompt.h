#pragma once

#include "logic/update_checker.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class QWidget;

struct UpdateCheckOptions
{
    // Tests only: certificates to trust in addition to the system's store.
    QList<QSslCertificate> extra_ca_certificates;
    // Tests only: a shorter overall deadline than the product's 30 s.
    int deadline_ms = UPDATE_DEADLINE_MS;
};

// One running update check. It lives as a child of the parent widget and
// deletes itself once it has ended (message closed, or silently).
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    // Emitted once, after any message has been closed.
    void finished();
};

// Asks update_url in the background whether a newer version than
// current_version exists and, if so, shows the update message with `parent`
// as parent on the GUI thread. Returns at once.
UpdateCheck *check_for_update(QWidget *parent, const QString &current_version, const QString &update_url,
                              const QString &app_name, const UpdateCheckOptions &options = UpdateCheckOptions());
