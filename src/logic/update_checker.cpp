#include "logic/update_checker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <limits>

namespace {

// A whole decimal number with optional blanks around it and an optional sign;
// anything else is 0.
long long version_part(QStringView part)
{
    part = part.trimmed();
    bool negative = false;
    if (!part.isEmpty() && (part.front() == u'+' || part.front() == u'-')) {
        negative = part.front() == u'-';
        part = part.mid(1);
    }
    if (part.isEmpty())
        return 0;
    constexpr long long max = std::numeric_limits<long long>::max();
    long long value = 0;
    bool saturated = false;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        if (saturated || value > (max - digit) / 10)
            saturated = true;
        else
            value = value * 10 + digit;
    }
    // Absurdly long parts still compare above every ordinary one.
    if (saturated)
        value = max;
    return negative ? -value : value;
}

} // namespace

std::vector<long long> parse_version(const QString &text)
{
    std::vector<long long> numbers;
    for (const QStringView part : QStringView(text).trimmed().split(u'.'))
        numbers.push_back(version_part(part));
    return numbers;
}

bool is_newer_version(const QString &remote, const QString &current)
{
    // std::vector's operator< is exactly the lexicographic order wanted here.
    return parse_version(current) < parse_version(remote);
}

std::optional<UpdateInfo> parse_update_body(const QByteArray &body)
{
    // Stateless so that a sequence cut off at the end counts as an error too.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;

    const QStringView stripped = QStringView(text).trimmed();
    if (stripped.isEmpty())
        return std::nullopt;

    qsizetype line_end = 0;
    while (line_end < stripped.size() && stripped[line_end] != u'\n' && stripped[line_end] != u'\r')
        ++line_end;
    const QStringView line = stripped.first(line_end);

    const QList<QStringView> fields = line.split(u';');
    UpdateInfo info;
    info.version = fields[0].trimmed().toString();
    if (fields.size() > 1)
        info.download_url = fields[1].trimmed().toString();
    return info;
}

QUrl download_page_url(const QString &text)
{
    // "www.example.org/download" or "www.example.org:8080/x" name no scheme
    // (a scheme holds no dot); such an address is meant for the web, securely.
    const qsizetype colon = text.indexOf(u':');
    const bool has_scheme = colon > 0 && !text.left(colon).contains(u'.') && !text.left(colon).contains(u'/');
    const QString trimmed = text.trimmed();
    const QUrl url(has_scheme || trimmed.isEmpty() || trimmed.startsWith(u'/') ? text
                                                                               : QStringLiteral("https://") + trimmed,
                   QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QUrl();
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return QUrl();
    return url;
}

QSslConfiguration create_update_ssl_configuration(const QList<QSslCertificate> &extra_ca_certificates)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extra_ca_certificates.isEmpty())
        config.addCaCertificates(extra_ca_certificates);
    return config;
}

UpdateFetcher::UpdateFetcher(QObject *parent)
    : QObject(parent)
    , manager_(new QNetworkAccessManager(this))
    , deadline_(new QTimer(this))
{
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, &UpdateFetcher::_on_deadline);
}

UpdateFetcher::~UpdateFetcher()
{
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
    }
}

void UpdateFetcher::start(const Request &request)
{
    QNetworkRequest net_request(request.url);
    // Follows redirects, but never from https down to plain http.
    net_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // An inactivity time-out: it runs while connecting and restarts with every byte received.
    net_request.setTransferTimeout(UPDATE_TIMEOUT_MS);
    net_request.setHeader(QNetworkRequest::UserAgentHeader, request.user_agent);
    net_request.setSslConfiguration(create_update_ssl_configuration(request.extra_ca_certificates));

    deadline_->start(request.deadline_ms);
    reply_ = manager_->get(net_request);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateFetcher::_on_ready_read);
    connect(reply_, &QNetworkReply::finished, this, &UpdateFetcher::_on_finished);
}

void UpdateFetcher::_on_ready_read()
{
    // An aborted or timed-out reply is closed and has nothing more to read.
    if (!reply_ || too_large_ || !reply_->isOpen())
        return;
    body_ += reply_->read(UPDATE_BODY_LIMIT + 1 - body_.size());
    if (body_.size() > UPDATE_BODY_LIMIT) {
        too_large_ = true;
        reply_->abort();
        _finish(std::nullopt); // no-op if abort() already ended the check
    }
}

void UpdateFetcher::_on_finished()
{
    if (!reply_)
        return;
    _on_ready_read();
    if (!reply_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (too_large_ || reply_->error() != QNetworkReply::NoError || status < 200 || status > 299)
        _finish(std::nullopt);
    else
        _finish(body_);
}

void UpdateFetcher::_on_deadline()
{
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
    }
    _finish(std::nullopt);
}

void UpdateFetcher::_finish(const std::optional<QByteArray> &body)
{
    if (done_)
        return;
    done_ = true;
    deadline_->stop();
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        reply_->deleteLater();
        reply_ = nullptr;
    }
    emit done(body);
}
