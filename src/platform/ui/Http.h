#pragma once
// Every HTTP request of the program goes through one replaceable object. The real one waits
// for the answer on the user-interface thread: the window keeps painting and shows the busy
// cursor, but user input is held back until the request has ended, so no other work starts.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

struct THttpLimits {
    qint64 maxBytes = 1024 * 1024; // a larger answer (or announced size) is refused
    int maxRedirects = 5;
    int timeoutMs = 15000; // for the whole request, redirects included
};

class THttp {
public:
    virtual ~THttp() = default;
    // The body of a successful GET (status 2xx); nullopt for every failure: no connection,
    // an HTTP error status, too many redirects, a redirect to anything but http(s), the
    // time-out, or a body beyond the size limit. errorText, when given, receives the reason
    // (for the log; the user sees the caller's own text).
    virtual std::optional<QByteArray> Get(const QUrl &url, QString *errorText = nullptr) = 0;
};

// The HTTP client in use: the system's, unless a test installed its own.
THttp &Http();
// Installs a replacement (not owned); nullptr restores the system client.
void SetHttp(THttp *http);

// The real client (QNetworkAccessManager).
class TSystemHttp : public THttp {
public:
    explicit TSystemHttp(THttpLimits limits = {}) : FLimits(limits) {}
    std::optional<QByteArray> Get(const QUrl &url, QString *errorText = nullptr) override;

private:
    THttpLimits FLimits;
};
