// The update check without network or window: the description parsed from bytes, the
// version comparison, the date parts and every message the user can get.
#include "support/Errors.h"
#include "update/UpdateCheck.h"
#include "support/Constants.h"

#include <gtest/gtest.h>

namespace {

// Builds the description's release fields for one test row. Each setter returns *this, so rows
// chain calls, e.g. TPad().Version("5.01").Month("abc"). The defaults are version 5.0 with a valid
// release day, month and year.
struct TPad {
    QString version = QStringLiteral("5.0");
    QString year = QStringLiteral("2021");
    QString month = QStringLiteral("3");
    QString day = QStringLiteral("5");
    QString skip; // element left out
    TPad &Version(const char *v) { version = QString::fromUtf8(v); return *this; }
    TPad &Year(const char *v) { year = QString::fromUtf8(v); return *this; }
    TPad &Month(const char *v) { month = QString::fromUtf8(v); return *this; }
    TPad &Day(const char *v) { day = QString::fromUtf8(v); return *this; }
    TPad &Skip(const char *v) { skip = QString::fromUtf8(v); return *this; }
};

// Writes the description as UTF-8 bytes, with every element at the path the reader looks up. The
// element named by skip becomes empty text, so its parent stays and only that one child is
// missing.
QByteArray PadXml(const TPad &p)
{
    // Returns either the whole element or nothing. Nesting and the closing tag therefore stay
    // balanced when an element is left out.
    auto element = [&](const char *name, const QString &value) {
        return p.skip == QLatin1String(name) ? QString()
                                             : QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value);
    };
    // The date parts go in month, day, year order, unlike the order the date is shown in. A reader
    // that depended on element order would produce wrong dates here.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>"
                           "<MASTER_PAD_VERSION_INFO><MASTER_PAD_VERSION>3.11</MASTER_PAD_VERSION></MASTER_PAD_VERSION_INFO>"
                           "<Program_Info>") +
            element("Program_Name", QStringLiteral("Tarnel Zolvane")) + element("Program_Version", p.version) +
            element("Program_Release_Month", p.month) + element("Program_Release_Day", p.day) +
            element("Program_Release_Year", p.year) +
            QStringLiteral("</Program_Info><Web_Info><Download_URLs>") +
            element("Primary_Download_URL", QStringLiteral("http://www.tarnel.example/zolvane.tar.gz")) +
            QStringLiteral("</Download_URLs></Web_Info></XML_DIZ_INFO>"))
        .toUtf8();
}

// Records what the user would see; answers the announcement from `answerYes`.
struct TRecorder {
    // Every message in order, as kind|heading|text, or error|text for errors. A single list
    // comparison then checks both which messages appeared and how many.
    QStringList seen;
    // The addresses handed to open. This stays empty unless a confirmation was answered with yes.
    QStringList opened;
    bool answerYes = false;
    QString local = QStringLiteral("5.0");
    // What each fetch returns. std::nullopt makes the download itself fail.
    std::optional<QByteArray> body;
    int fetches = 0;

    // The lambdas capture this, so the recorder must outlive every use of the returned
    // environment. Each test keeps both within one scope.
    TUpdateCheckEnv Env()
    {
        TUpdateCheckEnv env;
        env.fetch = [this](const QString &) {
            ++fetches;
            return body;
        };
        // The confirmation is recorded before it is answered, so a yes still leaves the
        // announcement in seen.
        env.confirm = [this](const QString &h, const QString &t) {
            seen << QStringLiteral("confirm|") + h + QLatin1Char('|') + t;
            return answerYes;
        };
        env.inform = [this](const QString &h, const QString &t) { seen << QStringLiteral("inform|") + h + QLatin1Char('|') + t; };
        env.showError = [this](const QString &t) { seen << QStringLiteral("error|") + t; };
        env.open = [this](const QString &url) { opened << url; };
        env.localVersion = [this] { return local; };
        return env;
    }
};

// Expected lines in the recorder's format: an information message with a heading, and two errors
// without one. They separate a failed fetch or parse ("geladen") from a document whose values
// could not be read ("gelesen").
const QString kNoNews = QStringLiteral("inform|Keine neue Programmversion verfügbar|Sie verwenden bereits die aktuelle Programmversion.");
const QString kLoadFailed = QStringLiteral("error|Die Versionsinformationen konnten nicht geladen werden.");
const QString kReadFailed = QStringLiteral("error|Die Versionsinformationen konnten nicht gelesen werden.");

// The text always names 5.0 as the running version. Every row that expects an announcement runs
// with local version 5.0; only the new version and the release date vary.
QString Announcement(const QString &version, const QString &date)
{
    return QStringLiteral("confirm|Neue Programmversion verfügbar|Sie verwenden derzeit Tarnel Zolvane 5.0.\n"
                          "Es ist eine neue Version %1 vom %2 erhältlich.\n\nWir haben Sie zum o.g. Datum per "
                          "E-Mail darüber informiert, wie Sie auf diese Version updaten können. Sollte Ihnen "
                          "diese Information nicht mehr vorliegen, so nehmen Sie bitte Kontakt mit uns auf.\n\n"
                          "Möchten Sie uns nun eine E-Mail senden?")
        .arg(version, date);
}

} // namespace

// The whole text must form one decimal number. Surrounding spaces, a sign, a missing integer or
// fraction part and an exponent are accepted. A second dot, a comma, letters, hex, empty text or a
// value beyond the range of double give no value.
TEST(UpdateVersionNumber, ReadsOneDecimalNumber)
{
    struct Row {
        const char *text;
        std::optional<double> value;
    };
    // 1e999 overflows a double and yields no value rather than infinity, so an absurd remote
    // version is never taken as newer.
    const Row rows[] = {
        {"5.0", 5.0},     {"5.01", 5.01}, {"5.10", 5.1},  {" 5.9", 5.9},   {"+5", 5.0},
        {"-1.5", -1.5},   {"5.", 5.0},    {".5", 0.5},    {"5e1", 50.0},   {"5.0 ", 5.0},
        {"5.0.1", {}},    {"5,0", {}},    {"", {}},       {"Undefiniert", {}}, {"v5", {}},
        {"5.0a", {}},     {"1e999", {}},  {"0x10", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(VersionNumber(QString::fromUtf8(r.text)), r.value);
    }
    // Compared as numbers, not field by field.
    EXPECT_EQ(*VersionNumber(QStringLiteral("5.10")), *VersionNumber(QStringLiteral("5.1")));
    // As numbers, 5.9 > 5.10 because 5.10 is 5.1. Compared field by field, 10 > 9 would give the
    // opposite answer.
    EXPECT_GT(*VersionNumber(QStringLiteral("5.9")), *VersionNumber(QStringLiteral("5.10")));
}

// Anything that is not a whole number takes the fallback, including a decimal such as 3.5 and
// empty text.
TEST(UpdateDatePart, FallsBackWhenNoWholeNumber)
{
    EXPECT_EQ(DatePart(QStringLiteral("12"), 1), 12);
    EXPECT_EQ(DatePart(QStringLiteral("abc"), 1), 1);
    EXPECT_EQ(DatePart(QStringLiteral("3.5"), 1), 1);
    EXPECT_EQ(DatePart(QString(), 1980), 1980);
}

TEST(UpdateAutoCheck, DueOnlyAfterMoreThanSevenDays)
{
    const QDateTime last(QDate(2026, 12, 1), QTime(10, 0));
    // One week in milliseconds: 7 × 86,400,000 = 604,800,000.
    const qint64 week = 7LL * 24 * 60 * 60 * 1000;
    EXPECT_FALSE(AutoUpdateCheckDue(false, true, last.addMSecs(week), last)); // exactly 7.0 days
    // One second past the week is due, so the boundary is strictly greater than seven days.
    EXPECT_TRUE(AutoUpdateCheckDue(false, true, last.addMSecs(week + 1000), last));
    EXPECT_FALSE(AutoUpdateCheckDue(false, true, last.addMSecs(week - 1000), last));
    EXPECT_FALSE(AutoUpdateCheckDue(true, true, last.addDays(30), last)); // started for a search
    EXPECT_FALSE(AutoUpdateCheckDue(false, false, last.addDays(30), last)); // option off
    EXPECT_FALSE(AutoUpdateCheckDue(false, true, last, QDateTime()));      // unreadable stored time
    EXPECT_FALSE(AutoUpdateCheckDue(false, true, last, last.addDays(1)));   // clock set back
}

// One table drives every outcome. Each row is checked as a manual check, as an automatic check and
// through IsUpdateAvailable.
TEST(UpdateCheck, OutcomesAndTheirMessages)
{
    struct Row {
        const char *name;
        TPad pad;
        QString local;
        bool manualNewer; // expected answer of IsUpdateAvailable
        // Messages for a check the user starts (show true) and for the automatic one (show false).
        // The automatic check shows only an announcement and stays silent for no news and for
        // errors.
        QStringList manual;
        QStringList automatic;
    };
    // The default release date as the messages show it: day and month padded to two digits, then
    // the year.
    const QString date = QStringLiteral("05.03.2021");
    const QString remoteUnknown = QStringLiteral("error|Die aktuelle Version konnte nicht ermittelt werden.");
    const QString localUnknown = QStringLiteral("error|Lokale Version konnte nicht ermittelt werden.");
    // The fallbacks are visible in the last two rows. Month "abc" becomes 1. An empty year becomes
    // 1980 and day "x" becomes 1, which gives 01.03.1980.
    const Row rows[] = {
        {"same version", TPad(), "5.0", false, {kNoNews}, {}},
        {"newer 5.01", TPad().Version("5.01"), "5.0", true, {Announcement("5.01", date)}, {Announcement("5.01", date)}},
        {"5.10 equals 5.1", TPad().Version("5.10"), "5.1", false, {kNoNews}, {}},
        {"5.9 newer than 5.10", TPad().Version("5.9"), "5.10", true, {}, {}},
        {"older", TPad().Version("4.9"), "5.0", false, {kNoNews}, {}},
        {"three parts", TPad().Version("5.0.1"), "5.0", false, {remoteUnknown}, {}},
        {"local undefined", TPad(), "Undefiniert", false, {localUnknown}, {}},
        {"month abc", TPad().Version("5.01").Month("abc"), "5.0", true,
         {Announcement("5.01", "05.01.2021")}, {Announcement("5.01", "05.01.2021")}},
        {"year missing text", TPad().Version("5.01").Year("").Day("x"), "5.0", true,
         {Announcement("5.01", "01.03.1980")}, {Announcement("5.01", "01.03.1980")}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // This row's message lists are empty, so it is checked only through IsUpdateAvailable with
        // show true.
        if (QString::fromUtf8(r.name) == QLatin1String("5.9 newer than 5.10")) {
            TRecorder rec;
            rec.local = r.local;
            rec.body = PadXml(r.pad);
            EXPECT_TRUE(TtnlUpdateCheck::IsUpdateAvailable(rec.Env(), QStringLiteral("x"), true));
            continue;
        }
        // A fresh recorder for each mode, so messages from the manual run cannot appear in the
        // automatic one's list.
        for (bool show : {true, false}) {
            TRecorder rec;
            rec.local = r.local;
            rec.body = PadXml(r.pad);
            TtnlUpdateCheck::Check(rec.Env(), QStringLiteral("http://host/pad/zolvane.xml"), show);
            EXPECT_EQ(rec.seen, show ? r.manual : r.automatic) << (show ? "manual" : "automatic");
            EXPECT_TRUE(rec.opened.isEmpty()); // the announcement was answered Nein
        }
        TRecorder rec;
        rec.local = r.local;
        rec.body = PadXml(r.pad);
        // With show false, IsUpdateAvailable only compares versions; manualNewer is its expected
        // answer.
        EXPECT_EQ(TtnlUpdateCheck::IsUpdateAvailable(rec.Env(), QStringLiteral("x"), false), r.manualNewer);
        EXPECT_TRUE(rec.seen.isEmpty()); // never announces
    }
}

// Answering yes opens the support mail address, not the download address from the description.
TEST(UpdateCheck, YesToTheAnnouncementWritesToSupport)
{
    TRecorder rec;
    rec.body = PadXml(TPad().Version("6.0"));
    rec.answerYes = true;
    TtnlUpdateCheck::Check(rec.Env(), QStringLiteral("x"), false);
    EXPECT_EQ(rec.opened, QStringList{MakerAddresses::SupportMailUrl()});
    EXPECT_TRUE(rec.opened.first().startsWith(QLatin1String("mailto:")));
}

TEST(UpdateCheck, FailuresEndWithClearTexts)
{
    // Ten levels of entities, each expanding to ten copies of the one before. Fully expanded, the
    // name would hold 10^9 copies of "lol". The expected result is the load failure, not an
    // expansion.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
        " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
        " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
        " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
        " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
        " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n]>\n"
        "<XML_DIZ_INFO><Program_Info><Program_Name>&lol9;</Program_Name></Program_Info></XML_DIZ_INFO>";
    // An entity declared with SYSTEM to a local file. The expected outcome is the load failure,
    // not a name that holds the file's contents.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
        "<XML_DIZ_INFO><Program_Info><Program_Name>&ext;</Program_Name></Program_Info></XML_DIZ_INFO>";
    // 4,096 bytes of a fixed arithmetic pattern, so the input is the same on every run.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 131 + 7) & 0xFF));
    // The last 20 characters are "</XML_DIZ_INFO>" plus "Info>". The document ends inside
    // "</Web_", unbalanced.
    QByteArray truncated = PadXml(TPad());
    truncated.chop(20);
    // Nesting a description never has, under the size limit of a fetch: the reader must
    // neither take time growing with the square of the depth nor accept it. Both inside an
    // element that is read and beside the read ones.
    const QByteArray deep = "<XML_DIZ_INFO><Program_Info>" + QByteArray("<a>").repeated(340000);
    // 100,000 × 3 + 100,000 × 4 = 700,000 bytes of nesting, balanced this time, inside an element
    // whose text is read.
    const QByteArray deepInName = "<XML_DIZ_INFO><Program_Info><Program_Name>" +
                                  QByteArray("<b>").repeated(100000) + QByteArray("</b>").repeated(100000) +
                                  "</Program_Name></Program_Info></XML_DIZ_INFO>";

    struct Row {
        const char *name;
        std::optional<QByteArray> body;
        QString expected;
    };
    // The order of the failures shows the reader's order. With another root, Program_Name is
    // reported, so the name is looked up before the version. Impossible dates are refused with
    // their three parts.
    const Row rows[] = {
        {"not fetched", std::nullopt, kLoadFailed},
        {"not XML", QByteArray("Dies ist keine XML-Datei."), kLoadFailed},
        {"empty", QByteArray(), kLoadFailed},
        {"cut off", truncated, kLoadFailed},
        {"binary bytes", binary, kLoadFailed},
        {"billion laughs", laughs, kLoadFailed},
        {"external entity", external, kLoadFailed},
        {"undeclared entity", QByteArray("<XML_DIZ_INFO>&nope;</XML_DIZ_INFO>"), kLoadFailed},
        {"340,000 levels deep", deep, kReadFailed},
        {"100,000 levels deep inside the name", deepInName, kReadFailed},
        {"missing version", PadXml(TPad().Skip("Program_Version")),
         QStringLiteral("error|In den Versionsinformationen fehlt das Element "
                        "\"/XML_DIZ_INFO/Program_Info/Program_Version\".")},
        {"missing download address", PadXml(TPad().Skip("Primary_Download_URL")),
         QStringLiteral("error|In den Versionsinformationen fehlt das Element "
                        "\"/XML_DIZ_INFO/Web_Info/Download_URLs/Primary_Download_URL\".")},
        {"other root", QByteArray("<PAD><Program_Info><Program_Name>x</Program_Name></Program_Info></PAD>"),
         QStringLiteral("error|In den Versionsinformationen fehlt das Element "
                        "\"/XML_DIZ_INFO/Program_Info/Program_Name\".")},
        {"month 13", PadXml(TPad().Month("13")),
         QStringLiteral("error|Das Veröffentlichungsdatum in den Versionsinformationen ist ungültig "
                        "(Jahr 2021, Monat 13, Tag 5).")},
        {"31 February", PadXml(TPad().Month("2").Day("31")),
         QStringLiteral("error|Das Veröffentlichungsdatum in den Versionsinformationen ist ungültig "
                        "(Jahr 2021, Monat 2, Tag 31).")},
    };
    // Every failure gives exactly one error in a manual check, nothing in an automatic one, and no
    // update from IsUpdateAvailable.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TRecorder manual;
        manual.body = r.body;
        TtnlUpdateCheck::Check(manual.Env(), QStringLiteral("x"), true);
        EXPECT_EQ(manual.seen, QStringList{r.expected});
        TRecorder automatic;
        automatic.body = r.body;
        TtnlUpdateCheck::Check(automatic.Env(), QStringLiteral("x"), false);
        EXPECT_TRUE(automatic.seen.isEmpty());
        EXPECT_FALSE(TtnlUpdateCheck::IsUpdateAvailable(automatic.Env(), QStringLiteral("x"), false));
    }
}

// Paths count from the root: the 9.9 nested under Other is ignored. Markup inside an element adds
// its text, so <b>Zolvane</b> becomes part of the name.
TEST(UpdateCheck, ElementsFoundByTheirFullPathOnly)
{
    // A Program_Version elsewhere in the file is not the release's version; nested markup
    // inside an element counts with its text.
    TRecorder rec;
    rec.body = QByteArray(
        "<XML_DIZ_INFO><Other><Program_Info><Program_Version>9.9</Program_Version></Program_Info></Other>"
        "<Program_Info><Program_Name>Tarnel <b>Zolvane</b></Program_Name><Program_Version>5.0</Program_Version>"
        "<Program_Release_Year>2021</Program_Release_Year><Program_Release_Month>3</Program_Release_Month>"
        "<Program_Release_Day>5</Program_Release_Day></Program_Info>"
        "<Web_Info><Download_URLs><Primary_Download_URL>u</Primary_Download_URL></Download_URLs></Web_Info>"
        "</XML_DIZ_INFO>");
    // Runs the steps one by one. LoadFromBytes parses, ReadValues fills the F fields, and
    // NewerVersionExists compares them with the environment's local version, 5.0 by default.
    TtnlUpdateCheck check(rec.Env());
    check.LoadFromBytes(*rec.body);
    check.ReadValues();
    EXPECT_EQ(check.FProgramName, QStringLiteral("Tarnel Zolvane"));
    EXPECT_EQ(check.FVersion, QStringLiteral("5.0"));
    EXPECT_EQ(check.FReleaseDate, QStringLiteral("05.03.2021"));
    EXPECT_EQ(check.FDownloadUrl, QStringLiteral("u"));
    // A remote 5.0 against a local 5.0 is not newer; equal versions never count as an update.
    EXPECT_FALSE(check.NewerVersionExists());
}

// The address is fixed in the program, not taken from settings. The test pins its scheme and the
// path of the description.
TEST(UpdateCheck, AddressIsPlainHttpToThePadPath)
{
    const QString url = MakerAddresses::PadUrl();
    EXPECT_TRUE(url.startsWith(QLatin1String("http://")));
    EXPECT_TRUE(url.endsWith(QLatin1String("/pad/zolvane.xml")));
}
