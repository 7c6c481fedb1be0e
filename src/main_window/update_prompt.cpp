#include "main_window/update_prompt.h"

#include "logic/update_checker.h"
#include "ui/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace {

void offer_update(QWidget *parent, const QString &current_version, const QString &app_name, const UpdateInfo &info)
{
    const QString title = QStringLiteral("Update verfügbar");
    const QString text = QStringLiteral("Für %1 ist eine neue Version verfügbar.\n\nAktuelle Version: %2\nNeue Version: %3")
                             .arg(app_name, current_version, info.version);
    // Only a web address is handed to the browser; anything else is treated as no address at all.
    const QUrl download_page = download_page_url(info.download_url);
    if (download_page.isEmpty()) {
        dialogs::information(parent, title, text, QMessageBox::Ok);
        return;
    }
    const auto answer = dialogs::information(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                             QStringLiteral("Möchtest du die Download-Seite im Browser öffnen?"));
    if (answer == QMessageBox::Yes)
        dialogs::open_url(download_page);
}

} // namespace

UpdateCheck *check_for_update(QWidget *parent, const QString &current_version, const QString &update_url,
                              const QString &app_name, const UpdateCheckOptions &options)
{
    auto *check = new UpdateCheck(parent);
    auto *fetcher = new UpdateFetcher(check);
    QObject::connect(fetcher, &UpdateFetcher::done, check, [=](const std::optional<QByteArray> &body) {
        const std::optional<UpdateInfo> info = body ? parse_update_body(*body) : std::nullopt;
        const bool newer = info && is_newer_version(info->version, current_version);
        // Leave the network code before a message box runs its own event loop.
        QMetaObject::invokeMethod(
            check,
            [=] {
                // The check is the parent's child: while it exists, so does the parent.
                QPointer<UpdateCheck> alive(check);
                if (newer)
                    offer_update(parent, current_version, app_name, *info);
                // The parent may have been destroyed while the message was open.
                if (!alive)
                    return;
                emit check->finished();
                check->deleteLater();
            },
            Qt::QueuedConnection);
    });

    UpdateFetcher::Request request;
    request.url = QUrl(update_url);
    request.user_agent = QStringLiteral("Tafelmond-Zufallsgenerator/") + current_version;
    request.extra_ca_certificates = options.extra_ca_certificates;
    request.deadline_ms = options.deadline_ms;
    fetcher->start(request);
    return check;
}
