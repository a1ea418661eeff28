#pragma once
// The maker's addresses, in one place so a release fills them in once: the home page, the
// support mailbox and the web server that publishes the update description. Until the release
// names the real ones they are placeholders under the reserved domain "example", which never
// resolves, so no request and no mail reaches a stranger's server. The AppStream metainfo
// (data/de.tarnel.zolvfind.metainfo.xml) names the same home page; the install test compares.
//
// Macros, so the texts can be used as literals (QStringLiteral) as well as below.
#include <QString>

#define ZOLV_MAKER_HOST "www.tarnel.example"
#define ZOLV_HOMEPAGE_URL "https://www.tarnel.example"
#define ZOLV_SUPPORT_EMAIL "support@tarnel.example"
// The update description: fetched over plain HTTP from this path on the maker's host.
#define ZOLV_PAD_PATH "/pad/zolvane.xml"

namespace MakerAddresses {
inline constexpr char kMakerHost[] = ZOLV_MAKER_HOST;
inline constexpr char kPadPath[] = ZOLV_PAD_PATH;
// The target of "Homepage", of the status-bar link and of the options dialog's logo.
inline constexpr char kHomepageUrl[] = ZOLV_HOMEPAGE_URL;
// The mailbox the announcement of a newer version and the options dialog offer to write to.
inline constexpr char kSupportMail[] = ZOLV_SUPPORT_EMAIL;

inline QString PadUrl() { return QStringLiteral("http://" ZOLV_MAKER_HOST ZOLV_PAD_PATH); }
inline QString SupportMailUrl() { return QStringLiteral("mailto:" ZOLV_SUPPORT_EMAIL); }
inline QString HomepageUrl() { return QStringLiteral(ZOLV_HOMEPAGE_URL); }
} // namespace MakerAddresses
