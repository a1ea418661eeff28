#pragma once
// The check for a newer version: reads the maker's PAD description (an XML file naming the
// current release), compares its version number with the program's own and tells the user.
// The engine part knows no network and no window: fetching and the message boxes come in
// through TUpdateCheckEnv, so the same logic runs against a local server in the tests.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// What the check needs from the outside world.
struct TUpdateCheckEnv {
    // Fetches the address; nullopt when nothing usable came back (no network, HTTP error,
    // time-out, too large).
    std::function<std::optional<QByteArray>(const QString &url)> fetch;
    // The announcement of a newer version: heading, text, buttons Ja (default) and Nein;
    // true for Ja.
    std::function<bool(const QString &heading, const QString &text)> confirm;
    // An information box with heading, text and OK.
    std::function<void(const QString &heading, const QString &text)> inform;
    // A plain box under the application title with the text and OK.
    std::function<void(const QString &text)> showError;
    // Hands an address (here the mailto: of the support mailbox) to the desktop.
    std::function<void(const QString &url)> open;
    // The program's own version number; ReadVersionValue("ProductVersion") when unset.
    std::function<QString()> localVersion;
};

class TtnlUpdateCheck {
public:
    // Loads, reads, compares and tells the user: a newer version is always announced; that
    // no newer version exists, and failures, only with AShowMessages.
    static void Check(const TUpdateCheckEnv &env, const QString &APadUrl, bool AShowMessages);
    // The same load, read and compare without announcing; a failure gives false and is
    // shown only with AShowMessages.
    static bool IsUpdateAvailable(const TUpdateCheckEnv &env, const QString &APadUrl, bool AShowMessages);

    // The steps, public for the tests. Each failure throws EZolvError with the text the
    // user sees.
    explicit TtnlUpdateCheck(const TUpdateCheckEnv &env);
    void Load(const QString &padUrl);
    // Parses a description that was fetched, in one pass linear in its size; throws the load
    // failure when it is no well-formed XML or declares a DTD (entities are never expanded),
    // and kReadFailed when its elements nest deeper than a description needs.
    void LoadFromBytes(const QByteArray &xml);
    void ReadValues();
    bool NewerVersionExists() const;
    void Announce() const;

    QString FDownloadUrl;
    QString FProgramName;
    QString FReleaseDate;
    QString FVersion;

private:
    // Kept as a copy: a check is often made from a temporary set of callbacks.
    const TUpdateCheckEnv FEnv;
    // The six elements' texts by path, filled by LoadFromBytes; a null text is a missing one.
    QString FValues[6];
};

// The texts of the check, as the user reads them.
namespace UpdateTexts {
extern const char *const kLoadFailed;
extern const char *const kReadFailed; // nested deeper than a description ever is
extern const char *const kLocalVersionUnknown;
extern const char *const kRemoteVersionUnknown;
extern const char *const kNewerHeading;
extern const char *const kNewerText;
extern const char *const kCurrentHeading;
extern const char *const kCurrentText;
} // namespace UpdateTexts

// A version text read as one decimal number (blanks in front, sign, digits, point, more
// digits, exponent; the point whatever the locale); nullopt when it is no such number.
std::optional<double> VersionNumber(const QString &text);

// A date part of the description as a whole number, or the fallback when it is none.
int DatePart(const QString &text, int fallback);

// Whether the window, being shown, is due for its weekly automatic check: not when it was
// started for an immediate search, only with the option ticked, and only when more than
// 7.0 days have passed since the last check. The stored time defaults to the first start
// (an invalid one is not due either), so the first start does not check. The caller stores
// "now" as the last check before running it, so a failed check counts as done for a week.
bool AutoUpdateCheckDue(bool autoStart, bool optionTicked, const QDateTime &now, const QDateTime &lastCheck);
