#include "update/UpdateCheck.h"

#include "support/Busy.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/Version.h"
#include "support/Constants.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

namespace UpdateTexts {
const char *const kLoadFailed = "Die Versionsinformationen konnten nicht geladen werden.";
const char *const kReadFailed = "Die Versionsinformationen konnten nicht gelesen werden.";
const char *const kLocalVersionUnknown = "Lokale Version konnte nicht ermittelt werden.";
const char *const kRemoteVersionUnknown = "Die aktuelle Version konnte nicht ermittelt werden.";
const char *const kNewerHeading = "Neue Programmversion verfügbar";
const char *const kNewerText =
    "Sie verwenden derzeit %1 %2.\nEs ist eine neue Version %3 vom %4 erhältlich.\n\n"
    "Wir haben Sie zum o.g. Datum per E-Mail darüber informiert, wie Sie auf diese Version updaten "
    "können. Sollte Ihnen diese Information nicht mehr vorliegen, so nehmen Sie bitte Kontakt mit uns "
    "auf.\n\nMöchten Sie uns nun eine E-Mail senden?";
const char *const kCurrentHeading = "Keine neue Programmversion verfügbar";
const char *const kCurrentText = "Sie verwenden bereits die aktuelle Programmversion.";
} // namespace UpdateTexts

namespace {
using namespace UpdateTexts;

// The six elements the check reads, in the order it reads them.
enum TPadValue { pvName, pvVersion, pvYear, pvMonth, pvDay, pvDownloadUrl };
constexpr const char *kPadPaths[6] = {
    "/XML_DIZ_INFO/Program_Info/Program_Name",
    "/XML_DIZ_INFO/Program_Info/Program_Version",
    "/XML_DIZ_INFO/Program_Info/Program_Release_Year",
    "/XML_DIZ_INFO/Program_Info/Program_Release_Month",
    "/XML_DIZ_INFO/Program_Info/Program_Release_Day",
    "/XML_DIZ_INFO/Web_Info/Download_URLs/Primary_Download_URL",
};

// The deepest of the paths above, and the deepest nesting a description may have: a real
// one stays within a handful of levels.
constexpr int kPadPathDepth = 4;
constexpr int kPadMaxDepth = 64;

// Whether the open elements (Names, Depth of them) are exactly the path.
bool PathMatches(const char *path, const QString *names, int depth)
{
    QLatin1StringView rest(path);
    for (int i = 0; i < depth; ++i) {
        if (!rest.startsWith(QLatin1Char('/')))
            return false;
        rest = rest.sliced(1);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QLatin1StringView part = slash < 0 ? rest : rest.first(slash);
        if (names[i] != part)
            return false;
        rest = rest.sliced(part.size());
    }
    return rest.isEmpty();
}

[[noreturn]] void Fail(const char *text) { throw EZolvError(QString::fromUtf8(text)); }

} // namespace

std::optional<double> VersionNumber(const QString &text)
{
    // The usual written form of one number; anything else (such as 5.0.1) is none.
    static const QRegularExpression form(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QByteArray ascii = text.trimmed().toLatin1();
    // strtod follows LC_NUMERIC, which Qt sets from the user's locale; QLocale::c() does not.
    bool ok = false;
    double value = QLocale::c().toDouble(QLatin1String(ascii), &ok);
    if (!ok) {
        // A trailing point ("5.") is a number for the form above; give it its fraction.
        value = QLocale::c().toDouble(QLatin1String(ascii + "0"), &ok);
    }
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int DatePart(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

bool AutoUpdateCheckDue(bool autoStart, bool optionTicked, const QDateTime &now, const QDateTime &lastCheck)
{
    if (autoStart || !optionTicked)
        return false;
    // The stored time defaults to the first start, so a first start does not check; an
    // unreadable one is treated alike rather than as "long ago".
    if (!lastCheck.isValid())
        return false;
    const double days = double(lastCheck.msecsTo(now)) / (24.0 * 60 * 60 * 1000);
    return days > 7.0;
}

TtnlUpdateCheck::TtnlUpdateCheck(const TUpdateCheckEnv &env) : FEnv(env) {}

void TtnlUpdateCheck::Load(const QString &padUrl)
{
    std::optional<QByteArray> body;
    {
        const TBusy busy;
        if (FEnv.fetch)
            body = FEnv.fetch(padUrl);
    }
    if (!body)
        Fail(kLoadFailed);
    LoadFromBytes(*body);
}

void TtnlUpdateCheck::LoadFromBytes(const QByteArray &xml)
{
    for (QString &v : FValues)
        v = QString();
    QXmlStreamReader reader(xml);
    // The description comes from the network, so every byte of it is hostile. A DTD could
    // declare entities that expand without bound or point at other files: a document that
    // brings one is refused before anything of it is used (undeclared entities are errors of
    // the reader anyway). The reading is one pass with constant work per token: only the
    // names down to the depth of the deepest path are kept, and a nesting deeper than any
    // description needs is refused, however the rest of the file looks.
    QString names[kPadPathDepth];
    int depth = 0;
    int capturing = -1; // the value whose element is open, or -1
    int captureDepth = 0;
    QString captured;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            Fail(kLoadFailed);
        case QXmlStreamReader::StartElement: {
            if (++depth > kPadMaxDepth)
                Fail(kReadFailed);
            if (capturing >= 0 || depth > kPadPathDepth)
                break;
            names[depth - 1] = reader.name().toString();
            for (int i = 0; i < 6; ++i) {
                if (FValues[i].isNull() && PathMatches(kPadPaths[i], names, depth)) {
                    capturing = i;
                    captureDepth = depth;
                    captured = QStringLiteral("");
                    break;
                }
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Like a path query's text: the texts of the element and of all inside it.
            if (capturing >= 0)
                captured += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (capturing >= 0 && depth == captureDepth) {
                FValues[capturing] = captured;
                capturing = -1;
                captured.clear();
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        Fail(kLoadFailed);
}

void TtnlUpdateCheck::ReadValues()
{
    for (int i = 0; i < 6; ++i) {
        if (FValues[i].isNull())
            throw EZolvError(QStringLiteral("In den Versionsinformationen fehlt das Element \"%1\".")
                                 .arg(QLatin1String(kPadPaths[i])));
    }
    FProgramName = FValues[pvName];
    FVersion = FValues[pvVersion];
    const int year = DatePart(FValues[pvYear], 1980);
    const int month = DatePart(FValues[pvMonth], 1);
    const int day = DatePart(FValues[pvDay], 1);
    const QDate date(year, month, day);
    if (year < 1 || year > 9999 || !date.isValid())
        throw EZolvError(QStringLiteral("Das Veröffentlichungsdatum in den Versionsinformationen ist "
                                        "ungültig (Jahr %1, Monat %2, Tag %3).")
                             .arg(year)
                             .arg(month)
                             .arg(day));
    FReleaseDate = QLocale().toString(date, ShortDateFormat());
    FDownloadUrl = FValues[pvDownloadUrl];
}

bool TtnlUpdateCheck::NewerVersionExists() const
{
    const QString localText = FEnv.localVersion ? FEnv.localVersion() : ReadVersionValue(QStringLiteral("ProductVersion"));
    const std::optional<double> local = VersionNumber(localText);
    if (!local)
        Fail(kLocalVersionUnknown);
    const std::optional<double> remote = VersionNumber(FVersion);
    if (!remote)
        Fail(kRemoteVersionUnknown);
    return *local < *remote;
}

void TtnlUpdateCheck::Announce() const
{
    const QString localText = FEnv.localVersion ? FEnv.localVersion() : ReadVersionValue(QStringLiteral("ProductVersion"));
    const QString text = QString::fromUtf8(kNewerText).arg(FProgramName, localText, FVersion, FReleaseDate);
    if (FEnv.confirm && FEnv.confirm(QString::fromUtf8(kNewerHeading), text) && FEnv.open)
        FEnv.open(MakerAddresses::SupportMailUrl());
}

void TtnlUpdateCheck::Check(const TUpdateCheckEnv &env, const QString &APadUrl, bool AShowMessages)
{
    try {
        TtnlUpdateCheck check(env);
        check.Load(APadUrl);
        check.ReadValues();
        if (check.NewerVersionExists())
            check.Announce();
        else if (AShowMessages && env.inform)
            env.inform(QString::fromUtf8(kCurrentHeading), QString::fromUtf8(kCurrentText));
    } catch (const EZolvError &e) {
        if (AShowMessages && env.showError)
            env.showError(e.Message());
    }
}

bool TtnlUpdateCheck::IsUpdateAvailable(const TUpdateCheckEnv &env, const QString &APadUrl, bool AShowMessages)
{
    try {
        TtnlUpdateCheck check(env);
        check.Load(APadUrl);
        check.ReadValues();
        return check.NewerVersionExists();
    } catch (const EZolvError &e) {
        if (AShowMessages && env.showError)
            env.showError(e.Message());
        return false;
    }
}
