#include "platform/ui/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
THttp *g_override = nullptr;
}

THttp &Http()
{
    static TSystemHttp system;
    return g_override ? *g_override : system;
}

void SetHttp(THttp *http) { g_override = http; }

std::optional<QByteArray> TSystemHttp::Get(const QUrl &url, QString *errorText)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are followed by hand below, so their number and their targets are ours.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(FLimits.maxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarnel Zolvane"));

    QNetworkReply *reply = manager.get(request);
    QByteArray body;
    QString failure;
    int redirects = 0;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);

    auto refuse = [&](const QString &why) {
        if (failure.isEmpty())
            failure = why;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl &target) {
        const QString scheme = target.scheme().toLower();
        if (++redirects > FLimits.maxRedirects)
            refuse(QStringLiteral("too many redirects"));
        else if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            refuse(QStringLiteral("redirect to %1 refused").arg(target.toString()));
        else
            emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // An announced size beyond the limit fails at once, before a byte is read.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > FLimits.maxBytes)
            refuse(QStringLiteral("announced size %1 too large").arg(length.toLongLong()));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body += reply->readAll();
        if (body.size() > FLimits.maxBytes) {
            body.clear();
            refuse(QStringLiteral("answer larger than %1 bytes").arg(FLimits.maxBytes));
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] { refuse(QStringLiteral("time-out")); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    deadline.start(FLimits.timeoutMs);
    // Painting, timers and the network go on; keys and clicks wait until the request ended.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    if (failure.isEmpty()) {
        body += reply->readAll();
        if (body.size() > FLimits.maxBytes)
            failure = QStringLiteral("answer larger than %1 bytes").arg(FLimits.maxBytes);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (failure.isEmpty() && (status < 200 || status > 299))
        failure = QStringLiteral("HTTP status %1").arg(status);
    reply->deleteLater();
    if (!failure.isEmpty()) {
        if (errorText)
            *errorText = failure;
        return std::nullopt;
    }
    return body;
}
