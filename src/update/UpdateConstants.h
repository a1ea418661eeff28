#pragma once
// Addresses of the maker the update check and the help links use. The host is a placeholder
// until the release names the real server; the PAD description lives at a fixed path on it.
#include <QString>

namespace UpdateConstants {
// The maker's web server; the description is fetched over plain HTTP from there.
inline constexpr char kMakerHost[] = "www.tarnel.example";
inline constexpr char kPadPath[] = "/pad/zolvane.xml";
// The maker's home page (toolbar action and status-bar link).
inline constexpr char kHomepageUrl[] = "http://www.tarnel.example/";
// The support mailbox the announcement of a newer version offers to write to.
inline constexpr char kSupportMail[] = "support@tarnel.example";

inline QString PadUrl()
{
    return QStringLiteral("http://") + QLatin1String(kMakerHost) + QLatin1String(kPadPath);
}
inline QString SupportMailUrl() { return QStringLiteral("mailto:") + QLatin1String(kSupportMail); }
} // namespace UpdateConstants
