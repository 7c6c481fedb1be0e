#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Waiting longer than this for the connection or for the next bytes ends the check.
inline constexpr int UPDATE_TIMEOUT_MS = 5000;
// However the server answers, the whole check ends after this long: a server
// dripping a byte now and then never trips the inactivity limit above.
inline constexpr int UPDATE_DEADLINE_MS = 30000;
// The update file is one short line; anything longer is not ours.
inline constexpr qint64 UPDATE_BODY_LIMIT = 64 * 1024;

// "1.10.0" -> {1, 10, 0}. Each dot-separated part is a whole decimal number
// (blanks around it and a leading sign allowed); any other part counts as 0,
// so "1.8-beta" gives {1, 0} and "" gives {0}. Huge parts saturate.
std::vector<long long> parse_version(const QString &text);

// Element-wise from the left; a sequence that is a beginning of the other is the smaller.
bool is_newer_version(const QString &remote, const QString &current);

struct UpdateInfo
{
    QString version;      // first field, stripped
    QString download_url; // second field, stripped; may be empty
};

// The first line of the update file. Nothing when the body is not valid UTF-8
// or holds only white space.
std::optional<UpdateInfo> parse_update_body(const QByteArray &body);

// The download page as an address that may be handed to the web browser:
// only absolute http(s) addresses with a host; an address written without a
// scheme ("www.example.org/download") is taken as https. Anything else gives
// an empty QUrl.
QUrl download_page_url(const QString &text);

// TLS settings of the request: the platform's trust store and peer/host-name
// verification, with `extra_ca_certificates` trusted in addition.
QSslConfiguration create_update_ssl_configuration(const QList<QSslCertificate> &extra_ca_certificates = {});

// Fetches the update file once over HTTPS without blocking the event loop.
// Emits done() exactly once: with the body on success, or with nothing on any
// failure (connection, TLS, time-out, overall deadline, HTTP error status,
// insecure redirect, oversized body).
class UpdateFetcher : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QUrl url;
        QString user_agent;
        QList<QSslCertificate> extra_ca_certificates;
        int deadline_ms = UPDATE_DEADLINE_MS; // tests shorten it
    };

    explicit UpdateFetcher(QObject *parent = nullptr);
    ~UpdateFetcher() override;

    void start(const Request &request);

signals:
    void done(const std::optional<QByteArray> &body);

private:
    void _on_ready_read();
    void _on_finished();
    void _on_deadline();
    void _finish(const std::optional<QByteArray> &body);

    QNetworkAccessManager *manager_ = nullptr;
    QTimer *deadline_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool too_large_ = false;
    bool done_ = false;
};
