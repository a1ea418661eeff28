/*
 * Performs GET requests for the replaceable HTTP object with QNetworkAccessManager. Get drives a
 * loop of single requests. Each FetchOnce sends one GET with redirects switched off, waits in a
 * local event loop, and returns a THop holding the body, a failure text or a redirect target. The
 * one deadline made in Get is passed to every hop, so the time limit spans the whole chain. Get
 * checks each redirect for count, scheme and deadline before following it, and reports the first
 * failure through errorText.
 */
#include "platform/ui/Http.h"

#include "platform/ui/Installed.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
TInstalled<THttp, TSystemHttp> g_http;

// The outcome of one request without following a redirect.
struct THop {
    QByteArray body;
    QString failure;
    QUrl redirectTo; // set for a 3xx answer with a target
};

THop FetchOnce(QNetworkAccessManager &manager, const QUrl &url, const THttpLimits &limits, QDeadlineTimer deadline)
{
    QNetworkRequest request(url);
    // Redirects are followed by the caller, one request each, so their number and targets
    // are checked by the program and not left to the library.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarnel Zolvane"));

    THop hop;
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Keeps only the first reason, since the abort itself makes the reply report an error. The
    // abort also emits finished, which ends the loop.
    auto refuse = [&](const QString &why) {
        if (hop.failure.isEmpty())
            hop.failure = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // An announced size beyond the limit fails at once, before a byte is read.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes)
            refuse(QStringLiteral("announced size %1 too large").arg(length.toLongLong()));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        hop.body += reply->readAll();
        // With the 1 MiB default, the chunk that brings the body past 1048576 bytes clears it and
        // aborts.
        if (hop.body.size() > limits.maxBytes) {
            hop.body.clear();
            refuse(QStringLiteral("answer larger than %1 bytes").arg(limits.maxBytes));
        }
    });
    QObject::connect(&timer, &QTimer::timeout, reply, [&] { refuse(QStringLiteral("time-out")); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // A deadline already used up by earlier hops gives a zero timer, so the hop fails at once with
    // "time-out".
    timer.start(int(qMax<qint64>(0, deadline.remainingTime())));
    // Painting, timers and the network go on; keys and clicks wait until the request ended.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (hop.failure.isEmpty()) {
        // Data that arrived after the last readyRead is read here and checked against the same
        // limit.
        hop.body += reply->readAll();
        if (hop.body.size() > limits.maxBytes)
            hop.failure = QStringLiteral("answer larger than %1 bytes").arg(limits.maxBytes);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // A redirect counts only without earlier failure and is checked before the network error.
    // Example: a 404 sets a reply error, so its errorString is used. A status outside 2xx that
    // carries no reply error gets the "HTTP status" text.
    if (hop.failure.isEmpty() && status >= 300 && status <= 399 && target.isValid() && !target.isEmpty())
        hop.redirectTo = url.resolved(target);
    else if (hop.failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        hop.failure = reply->errorString();
    else if (hop.failure.isEmpty() && (status < 200 || status > 299))
        hop.failure = QStringLiteral("HTTP status %1").arg(status);
    reply->deleteLater();
    return hop;
}
} // namespace

THttp &Http() { return g_http.Get(); }

void SetHttp(THttp *http) { g_http.Install(http); }

std::optional<QByteArray> TSystemHttp::Get(const QUrl &url, QString *errorText)
{
    QNetworkAccessManager manager;
    const QDeadlineTimer deadline(FLimits.timeoutMs);
    QUrl current = url;
    QString failure;
    // With maxRedirects 5, five redirects are followed. When the sixth request answers with a
    // redirect, redirects is 5 and the chain fails.
    for (int redirects = 0;; ++redirects) {
        THop hop = FetchOnce(manager, current, FLimits, deadline);
        if (!hop.failure.isEmpty()) {
            failure = hop.failure;
            break;
        }
        if (hop.redirectTo.isEmpty())
            return hop.body;
        const QString scheme = hop.redirectTo.scheme().toLower();
        if (redirects >= FLimits.maxRedirects) {
            failure = QStringLiteral("more than %1 redirects").arg(FLimits.maxRedirects);
            break;
        }
        // Any target scheme other than http or https is refused, for example file: or ftp:.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            failure = QStringLiteral("redirect to %1 refused").arg(hop.redirectTo.toString());
            break;
        }
        if (deadline.hasExpired()) {
            failure = QStringLiteral("time-out");
            break;
        }
        current = hop.redirectTo;
    }
    // errorText is written only on failure; a success leaves it untouched.
    if (errorText)
        *errorText = failure;
    return std::nullopt;
}
