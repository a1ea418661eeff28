#pragma once
// A stand-in for the HTTP client: records the addresses asked for and answers from a queue
// (nullopt is a failed request).
#include "platform/ui/Http.h"

#include <QList>

class TFakeHttp : public THttp {
public:
    TFakeHttp() { SetHttp(this); }
    ~TFakeHttp() override { SetHttp(nullptr); }

    QList<std::optional<QByteArray>> answers;
    QList<QUrl> requested;

    std::optional<QByteArray> Get(const QUrl &url, QString *errorText) override
    {
        requested.append(url);
        std::optional<QByteArray> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        if (!answer && errorText)
            *errorText = QStringLiteral("no answer queued");
        return answer;
    }
};
