/*
 * Tests how an update text is parsed and compared with the running version, and then whole update
 * checks over real TLS connections on this machine. initTestCase() first has the openssl program
 * make a CA and two server certificates, on which the network tests depend. In those, a
 * LoopbackServer answers with prepared bytes, check_for_update() fetches and judges them, and
 * ScriptedDialogs records the dialogs and opened addresses. The CA is handed to a check through
 * its options, so a test chooses whether the server is trusted. The server runs in the test's own
 * thread and so answers just while the test waits in the event loop.
 */
#include "logic/update_checker.h"
#include "main_window/main_window.h"
#include "main_window/update_prompt.h"
#include "scripted_dialogs.h"
#include "test_env.h"

#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <limits>
#include <memory>

namespace {

const QString APP = QStringLiteral("Tafelmond – Zufallsgenerator");
// The expected user agent and dialog text below contain this number literally, so they must change
// along with it.
const QString RUNNING = QStringLiteral("1.7.0");

// A web server on 127.0.0.1 that answers requests from a table of raw
// responses by path; a path not in the table is never answered.
class LoopbackServer : public QObject
{
public:
    // With a configuration it speaks TLS, without one plain HTTP. The configuration is copied into
    // the server, so the pointer has to be valid during this call alone.
    explicit LoopbackServer(const QSslConfiguration *tls = nullptr) : tls_(tls != nullptr)
    {
        if (tls) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            server_ = server;
        } else {
            server_ = new QTcpServer(this);
        }
        // QSslServer queues a connection once its TLS handshake is complete, so the sockets in
        // _accept() already deliver decrypted text.
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::_accept);
        // No port is given, so the system picks a free one; url() can name it once this has run.
        listening = server_->listen(QHostAddress::LocalHost);
    }

    QByteArray url(const QByteArray &path) const
    {
        return (tls_ ? "https" : "http") + QByteArray("://127.0.0.1:") + QByteArray::number(server_->serverPort()) +
               path;
    }

    // A constructor cannot fail a test, so the result is kept for the tests to check.
    bool listening = false;
    // Holds whole responses with status line and headers, keyed by the path as it stands in the
    // request line. Entries may be added after the server listens, which a redirect to its own
    // port needs.
    QHash<QByteArray, QByteArray> routes;
    // Answered one byte every drip_interval_ms, never idle long enough for
    // the client's inactivity limit.
    QHash<QByteArray, QByteArray> drips;
    int drip_interval_ms = 200;
    int dripped = 0;
    QList<QByteArray> request_heads;

private:
    void _accept()
    {
        // One signal may stand for several waiting connections. The sockets are children of the
        // server and go with it.
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            // A request can arrive in pieces, so bytes are collected per connection; the connected
            // lambda keeps the buffer alive.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                buffer->clear();
                request_heads << head;
                const QList<QByteArray> request_line = head.left(head.indexOf("\r\n")).split(' ');
                const QByteArray path = request_line.value(1);
                if (routes.contains(path)) {
                    socket->write(routes.value(path));
                    socket->disconnectFromHost();
                } else if (drips.contains(path)) {
                    // The timer belongs to the socket and dies with it, so no tick can reach a
                    // deleted socket.
                    auto *timer = new QTimer(socket);
                    auto rest = std::make_shared<QByteArray>(drips.value(path));
                    connect(timer, &QTimer::timeout, socket, [this, socket, timer, rest] {
                        if (rest->isEmpty() || socket->state() != QAbstractSocket::ConnectedState) {
                            timer->stop();
                            socket->disconnectFromHost();
                            return;
                        }
                        socket->write(rest->left(1));
                        rest->remove(0, 1);
                        ++dripped;
                    });
                    timer->start(drip_interval_ms);
                }
            });
        }
    }

    bool tls_ = false;
    QTcpServer *server_ = nullptr;
};

// The extra headers go directly before the blank line, so each must bring its own line break.
// Content-Length is taken from the body as passed.
QByteArray http_response(const QByteArray &status, const QByteArray &body, const QByteArray &headers = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

QByteArray redirect_to(const QByteArray &location)
{
    return http_response("302 Found", QByteArray(), "Location: " + location + "\r\n");
}

enum class ServerKind { Trusted, WrongHost, Mute };

} // namespace

class TestUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void compares_versions_data();
    void compares_versions();
    void parses_version_parts_data();
    void parses_version_parts();
    void parses_update_body_data();
    void parses_update_body();
    void accepts_only_web_addresses_data();
    void accepts_only_web_addresses();

    void offers_newer_version_data();
    void offers_newer_version();
    void stays_silent_data();
    void stays_silent();
    void main_window_asks_once_after_start();
    void deadline_ends_a_dripping_server();

private:
    void _run_check(QWidget *parent, const QByteArray &url, bool trust_ca, const ScriptedDialogs &dialogs);
    QByteArray _openssl(const QStringList &arguments);
    QSslConfiguration _server_tls(const QString &name, const QString &subject_alt_name);

    TempBase base_;
    QSslCertificate ca_;
    QSslConfiguration trusted_tls_;
    QSslConfiguration wrong_host_tls_;
};

// Runs openssl in the folder of base_, so the file names in the arguments can be relative. Gives
// an empty array on success and otherwise a message that holds at least the command, even if the
// program could not be started and wrote nothing.
QByteArray TestUpdateChecker::_openssl(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(base_.path());
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is false for a failed start as well as after 60 s; the exit code means
    // something just for a normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "openssl " + arguments.join(u' ').toUtf8() + ": " + process.readAllStandardError();
    return QByteArray();
}

// A throwaway server certificate signed by the test CA.
QSslConfiguration TestUpdateChecker::_server_tls(const QString &name, const QString &subject_alt_name)
{
    // The extensions go into a file because x509 -req does not take them over from the request by
    // itself. On failure an empty configuration is returned, which initTestCase() notices by its
    // null certificate.
    const QString ext = base_.path() + u'/' + name + QStringLiteral(".ext");
    if (!write_bytes(ext, "subjectAltName=" + subject_alt_name.toUtf8() +
                              "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                              "extendedKeyUsage=serverAuth\n")) {
        qWarning("cannot write %s", qPrintable(ext));
        return QSslConfiguration();
    }
    // First a key and a signing request, then the CA's signature on it; the second command reads
    // what the first wrote. -nodes leaves the key without a passphrase, so it can be loaded below
    // without asking.
    for (const QStringList &arguments :
         {QStringList{"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                      name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name},
          QStringList{"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                      "-days", "2", "-out", name + ".pem", "-extfile", name + ".ext"}}) {
        const QByteArray error = _openssl(arguments);
        if (!error.isEmpty()) {
            qWarning("%s", error.constData());
            return QSslConfiguration();
        }
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(read_bytes(base_.path() + u'/' + name + ".pem")));
    config.setPrivateKey(QSslKey(read_bytes(base_.path() + u'/' + name + ".key"), QSsl::Ec));
    // Concerns the server's view of its client, which has no certificate to show; the client's
    // check of the server is untouched.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

void TestUpdateChecker::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "no TLS backend");
    // Keys are made fresh for every run; none lies in the repository.
    const QByteArray error =
        _openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Tafelmond Test CA", "-addext",
                  "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    QVERIFY2(error.isEmpty(), error.constData());
    ca_ = QSslCertificate(read_bytes(base_.path() + QStringLiteral("/ca.pem")));
    QVERIFY(!ca_.isNull());

    trusted_tls_ = _server_tls(QStringLiteral("localhost"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    // Signed by the same CA, so the wrong name is the one thing a client can object to.
    wrong_host_tls_ = _server_tls(QStringLiteral("elsewhere.example"), QStringLiteral("DNS:elsewhere.example"));
    QVERIFY(!trusted_tls_.localCertificate().isNull() && !trusted_tls_.privateKey().isNull());
    QVERIFY(!wrong_host_tls_.localCertificate().isNull() && !wrong_host_tls_.privateKey().isNull());
}

void TestUpdateChecker::compares_versions_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");

    QTest::newRow("numeric, not textual") << "1.10.0" << "1.7.0" << true;
    QTest::newRow("textual order would say newer") << "1.7.0" << "1.10.0" << false;
    // After an equal beginning the longer version is the newer one, so 1.7 in the next row is not
    // newer than 1.7.0.
    QTest::newRow("longer with equal beginning") << "1.7.0.1" << "1.7.0" << true;
    QTest::newRow("shorter with equal beginning") << "1.7" << "1.7.0" << false;
    QTest::newRow("equal") << "1.7.0" << "1.7.0" << false;
    // "8-beta" is no number and becomes 0, so {1, 0} is compared with {1, 7, 0} and loses at the
    // second part.
    QTest::newRow("suffix part counts as 0") << "1.8-beta" << "1.7.0" << false;
    QTest::newRow("empty field") << "" << "1.7.0" << false;
    QTest::newRow("signs and blanks") << " +1. 8 .0 " << "1.7.0" << true;
    QTest::newRow("first difference decides") << "2" << "1.99.99" << true;
    QTest::newRow("negative part") << "1.-8.0" << "1.0.0" << false;
}

void TestUpdateChecker::compares_versions()
{
    QFETCH(QString, remote);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(is_newer_version(remote, current), newer);
}

void TestUpdateChecker::parses_version_parts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qlonglong>>("numbers");

    QTest::newRow("plain") << "1.10.0" << QList<qlonglong>{1, 10, 0};
    QTest::newRow("not a number") << "1.8-beta" << QList<qlonglong>{1, 0};
    QTest::newRow("empty") << "" << QList<qlonglong>{0};
    // Split at the dots into " +2 ", " -3 ", an empty part and an x with a tab: blanks around a
    // number are dropped, and what is not a number gives 0.
    QTest::newRow("blanks, signs, empty part") << " +2 . -3 ..x\t" << QList<qlonglong>{2, -3, 0, 0};
    QTest::newRow("sign alone, blank inside, sign after blank")
        << "+.1 2.- 4" << QList<qlonglong>{0, 0, 0};
    // Wrapping around could turn a huge part negative and make a newer version look older.
    QTest::newRow("huge part saturates") << "99999999999999999999999.1"
                                         << QList<qlonglong>{std::numeric_limits<qlonglong>::max(), 1};
}

void TestUpdateChecker::parses_version_parts()
{
    QFETCH(QString, text);
    QFETCH(QList<qlonglong>, numbers);
    const std::vector<long long> parsed = parse_version(text);
    QCOMPARE(QList<qlonglong>(parsed.begin(), parsed.end()), numbers);
}

void TestUpdateChecker::parses_update_body_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("download");

    QTest::newRow("empty") << QByteArray() << false << QString() << QString();
    QTest::newRow("blank lines only") << QByteArray("\n \r\n\t\n\n") << false << QString() << QString();
    QTest::newRow("first line without separator") << QByteArray("1.8.0\n") << true << "1.8.0" << QString();
    QTest::newRow("second line ignored") << QByteArray("1.7.0\n9.9.9;https://a.example/\n") << true << "1.7.0"
                                         << QString();
    // A lone carriage return ends the line too; otherwise the version would read on into 9.9.9.
    QTest::newRow("old Mac line break") << QByteArray("1.7.0\r9.9.9") << true << "1.7.0" << QString();
    QTest::newRow("blank lines before, fields stripped, extra field")
        << QByteArray("\r\n\n  1.8.0 ; https://a.example/dl ; later\r\n") << true << "1.8.0"
        << "https://a.example/dl";
    // Usable as a body, yet it leads to no offer: an empty version counts as {0}.
    QTest::newRow("empty version field") << QByteArray(";https://a.example/") << true << QString()
                                         << "https://a.example/";
    QTest::newRow("valid UTF-8 kept") << QByteArray("2.0;https://a.example/f\xc3\xbcr") << true << "2.0"
                                      << QString::fromUtf8("https://a.example/für");
    // One byte that is not UTF-8 makes the whole body unusable; it is not replaced by a substitute
    // character.
    QTest::newRow("Latin-1, not UTF-8") << QByteArray("2.0;https://a.example/f\xfcr") << false << QString()
                                        << QString();
    QTest::newRow("sequence cut off at the end") << QByteArray("2.0\xc3") << false << QString() << QString();
    QTest::newRow("overlong encoding") << QByteArray("2.0\xc0\xaf") << false << QString() << QString();
    // These bytes would stand for U+D800, half of a UTF-16 pair and no character of its own.
    QTest::newRow("encoded surrogate") << QByteArray("2.0\xed\xa0\x80") << false << QString() << QString();
}

void TestUpdateChecker::parses_update_body()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, usable);
    QFETCH(QString, version);
    QFETCH(QString, download);
    const std::optional<UpdateInfo> info = parse_update_body(body);
    QCOMPARE(info.has_value(), usable);
    if (info) {
        QCOMPARE(info->version, version);
        QCOMPARE(info->download_url, download);
    }
}

void TestUpdateChecker::accepts_only_web_addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");

    QTest::newRow("https") << "https://www.tafelmond.example/download?os=mac"
                           << "https://www.tafelmond.example/download?os=mac";
    QTest::newRow("http, upper-case scheme") << "HTTP://a.example/x" << "http://a.example/x";
    QTest::newRow("script") << "javascript:alert(1)" << QString();
    QTest::newRow("local file") << "file:///etc/passwd" << QString();
    QTest::newRow("relative") << "/files/downloads/" << QString();
    QTest::newRow("no host") << "https:///x" << QString();
    QTest::newRow("other scheme") << "ftp://a.example/x" << QString();
    QTest::newRow("no scheme: https") << "www.example.org/download"
                                      << "https://www.example.org/download";
    // Read as a URL, everything before the colon could be a scheme, since dots are allowed in one.
    // The port after it has to mark this as a host, unlike the mailto row below.
    QTest::newRow("no scheme, with port") << "www.example.org:8080/x?a=b"
                                          << "https://www.example.org:8080/x?a=b";
    QTest::newRow("mail address") << "mailto:info@a.example" << QString();
}

void TestUpdateChecker::accepts_only_web_addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(download_page_url(text), url.isEmpty() ? QUrl() : QUrl(url));
}

// Starts one check and waits until it has ended and removed itself.
void TestUpdateChecker::_run_check(QWidget *parent, const QByteArray &url, bool trust_ca,
                                   const ScriptedDialogs &dialogs)
{
    UpdateCheckOptions options;
    if (trust_ca)
        options.extra_ca_certificates = {ca_};
    // The check deletes itself, so a QPointer is needed: it turns null instead of dangling.
    QPointer<UpdateCheck> check = check_for_update(parent, RUNNING, QString::fromUtf8(url), APP, options);
    QVERIFY(check);
    // Connecting after the start is early enough because the check reports nothing before the
    // event loop runs, which the next lines assert.
    QSignalSpy finished(check.data(), &UpdateCheck::finished);
    // The call returns before anything has happened.
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(finished.count(), 0);
    // This also covers the mute server, whose row waits for a real time-out. 15 s is less than
    // UPDATE_DEADLINE_MS (30000), so that time-out has to be a shorter one.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(check.isNull(), 15000);
    QCOMPARE(finished.count(), 1);
}

void TestUpdateChecker::offers_newer_version_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("via_redirect");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown_version");
    QTest::addColumn<QString>("download");

    const QByteArray with_page = "1.8.0;https://www.tafelmond.example/download\n";
    QTest::newRow("download page, yes") << with_page << false << int(QMessageBox::Yes) << "1.8.0"
                                        << "https://www.tafelmond.example/download";
    QTest::newRow("download page, no") << with_page << false << int(QMessageBox::No) << "1.8.0"
                                       << "https://www.tafelmond.example/download";
    // Without a usable address there is nothing to ask, so the dialog has just an OK button and
    // the test queues no answer.
    QTest::newRow("no address: OK only") << QByteArray("1.8.0\n") << false << int(QMessageBox::Ok) << "1.8.0"
                                         << QString();
    QTest::newRow("script address counts as none")
        << QByteArray("2.0;javascript:alert(1)") << false << int(QMessageBox::Ok) << "2.0" << QString();
    QTest::newRow("stripped fields, second line ignored")
        << QByteArray("\n  1.10.0 ; https://a.example/dl?x=1 ; later\n0.1\n") << false << int(QMessageBox::Yes)
        << "1.10.0"
        << "https://a.example/dl?x=1";
    QTest::newRow("address without scheme offered as https")
        << QByteArray("1.8.0;www.tafelmond.example/download") << false << int(QMessageBox::Yes) << "1.8.0"
        << "https://www.tafelmond.example/download";
    QTest::newRow("redirect within https followed")
        << QByteArray("1.7.0.1;https://a.example/") << true << int(QMessageBox::Yes) << "1.7.0.1"
        << "https://a.example/";
}

void TestUpdateChecker::offers_newer_version()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, via_redirect);
    QFETCH(int, answer);
    QFETCH(QString, shown_version);
    QFETCH(QString, download);

    LoopbackServer server(&trusted_tls_);
    QVERIFY(server.listening);
    if (via_redirect) {
        server.routes["/update.txt"] = redirect_to(server.url("/moved.txt"));
        server.routes["/moved.txt"] = http_response("200 OK", body);
    } else {
        server.routes["/update.txt"] = http_response("200 OK", body);
    }

    ScriptedDialogs dialogs;
    if (answer != QMessageBox::Ok)
        dialogs.queue_button(QMessageBox::StandardButton(answer));
    QWidget window;
    _run_check(&window, server.url("/update.txt"), true, dialogs);
    // QVERIFY and QCOMPARE leave just the function they stand in, so a failure in the helper has
    // to be passed on here.
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!server.request_heads.isEmpty());
    // Line breaks on both sides make sure this is a whole header. As a recorded head lacks its
    // last line break, another header has to follow this one.
    QVERIFY2(server.request_heads.first().contains("\r\nUser-Agent: Tafelmond-Zufallsgenerator/1.7.0\r\n"),
             server.request_heads.first().constData());

    QCOMPARE(dialogs.described(), QStringList{QStringLiteral("information|Update verfügbar|Für Tafelmond – "
                                                             "Zufallsgenerator ist eine neue Version verfügbar.\n\n"
                                                             "Aktuelle Version: 1.7.0\nNeue Version: ") +
                                              shown_version});
    const dialogs::Message &m = dialogs.messages.first();
    QCOMPARE(m.parent, &window);
    if (download.isEmpty()) {
        QCOMPARE(m.buttons.toInt(), QMessageBox::StandardButtons(QMessageBox::Ok).toInt());
        QCOMPARE(m.informative, QString());
    } else {
        QCOMPARE(m.buttons.toInt(), (QMessageBox::Yes | QMessageBox::No).toInt());
        QCOMPARE(m.informative, QStringLiteral("Möchtest du die Download-Seite im Browser öffnen?"));
    }
    QCOMPARE(dialogs.opened_urls, answer == QMessageBox::Yes ? QList<QUrl>{QUrl(download)} : QList<QUrl>());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TestUpdateChecker::stays_silent_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<ServerKind>("server_kind");
    QTest::addColumn<bool>("trust_ca");
    QTest::addColumn<bool>("request_arrives");

    // Would lead to an offer if accepted, so a silent run shows that the response was refused.
    const QByteArray newer = http_response("200 OK", "9.9.9;https://a.example/\n");
    QTest::newRow("same version") << http_response("200 OK", "1.7.0;https://a.example/\n") << ServerKind::Trusted
                                  << true << true;
    QTest::newRow("HTTP 404") << http_response("404 Not Found", "9.9.9;https://a.example/\n") << ServerKind::Trusted
                              << true << true;
    // The client gives up before it sends a request: hence false in the last column, unlike the
    // HTTP 404 row, where the request arrives and the answer is what fails.
    QTest::newRow("untrusted certificate") << newer << ServerKind::Trusted << false << false;
    QTest::newRow("certificate for another host") << newer << ServerKind::WrongHost << true << false;
    // {http} is the plain-http server, which would offer 9.9.9.
    QTest::newRow("redirect to plain http") << redirect_to("{http}/update.txt") << ServerKind::Trusted << true << true;
    // The first line alone would offer 9.9.9; 4 << 20 = 4194304 more bytes must make the check
    // drop the whole body.
    QTest::newRow("huge body") << http_response("200 OK", "9.9.9;https://a.example/\n" + QByteArray(4 << 20, 'x'))
                               << ServerKind::Trusted << true << true;
    // Takes the real time-out: the connection is accepted, the TLS handshake never answered.
    QTest::newRow("server never answers") << QByteArray() << ServerKind::Mute << true << false;
}

void TestUpdateChecker::stays_silent()
{
    QFETCH(QByteArray, response);
    QFETCH(ServerKind, server_kind);
    QFETCH(bool, trust_ca);
    QFETCH(bool, request_arrives);

    // Stands ready to answer with a newer version, so following the redirect would show both as a
    // dialog and as a request here.
    LoopbackServer plain;
    plain.routes["/update.txt"] = http_response("200 OK", "9.9.9;https://a.example/\n");
    LoopbackServer server(server_kind == ServerKind::Trusted     ? &trusted_tls_
                          : server_kind == ServerKind::WrongHost ? &wrong_host_tls_
                                                                 : nullptr);
    QVERIFY(plain.listening && server.listening);
    // The replacement lies in the Location header, not in the body, so the Content-Length of 0
    // stays right. For the mute row nothing is registered.
    if (!response.isEmpty())
        server.routes["/update.txt"] = response.replace("{http}", plain.url(QByteArray()));
    QByteArray url = server.url("/update.txt");
    // For the mute row the scheme is switched, so the client opens a TLS handshake that a plain
    // TCP server does not answer.
    if (server_kind == ServerKind::Mute)
        url.replace("http://", "https://");

    ScriptedDialogs dialogs;
    QWidget window;
    _run_check(&window, url, trust_ca, dialogs);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(dialogs.described(), QStringList());
    QCOMPARE(server.request_heads.size(), request_arrives ? 1 : 0);
    QCOMPARE(plain.request_heads.size(), 0);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

QTEST_MAIN(TestUpdateChecker)
#include "test_update_checker.moc"

void TestUpdateChecker::main_window_asks_once_after_start()
{
    LoopbackServer server(&trusted_tls_);
    QVERIFY(server.listening);
    server.routes["/files/downloads/zufallsgenerator_update_mac.txt"] = http_response("200 OK", "9.0.0\n");

    TempBase base;
    ScriptedDialogs dialogs;
    MainWindowOptions options;
    options.update_url = QString::fromUtf8(server.url("/files/downloads/zufallsgenerator_update_mac.txt"));
    options.extra_ca_certificates = {ca_};
    MainWindow window(RUNNING, options);
    window.show();
    QVERIFY(dialogs.messages.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, 15000);
    QCOMPARE(dialogs.messages[0].parent, &window);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("Update verfügbar"));
    // Leaves time for a second check or dialog to appear before both are counted.
    QTest::qWait(2000);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(server.request_heads.size(), 1);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TestUpdateChecker::deadline_ends_a_dripping_server()
{
    // The whole answer would take about 20 s and then offer 9.9.9; the
    // check gives up at its overall deadline instead, silently.
    LoopbackServer server(&trusted_tls_);
    QVERIFY(server.listening);
    server.drips["/update.txt"] = http_response("200 OK", "9.9.9;https://a.example/\n");
    server.drip_interval_ms = 200;

    ScriptedDialogs dialogs;
    QWidget window;
    UpdateCheckOptions options;
    options.extra_ca_certificates = {ca_};
    // At one byte per 200 ms about 7 of the 124 bytes have gone out by then; all of them would
    // need 24.8 s.
    options.deadline_ms = 1500;
    QPointer<UpdateCheck> check =
        check_for_update(&window, RUNNING, QString::fromUtf8(server.url("/update.txt")), APP, options);
    QSignalSpy finished(check.data(), &UpdateCheck::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    QTRY_VERIFY(check.isNull());
    // The server was still dripping when the check ended.
    QCOMPARE(server.request_heads.size(), 1);
    // Above 0, the answer had begun, so it was not the connection that failed; below the full
    // size, the end came from the client.
    QVERIFY(server.dripped > 0);
    QVERIFY(server.dripped < http_response("200 OK", "9.9.9;https://a.example/\n").size());
    QCOMPARE(dialogs.described(), QStringList());
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    // The test above uses its own short deadline, so the regular value is pinned here.
    QCOMPARE(UPDATE_DEADLINE_MS, 30000);
}
