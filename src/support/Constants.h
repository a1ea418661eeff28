#pragma once
// The maker's addresses, in one place so a release fills them in once. The e-mail address
// is a placeholder until then.
#define ZOLV_SUPPORT_EMAIL "support@tarnel-zolvane.de"
#define ZOLV_HOMEPAGE_URL "https://www.tarnel-zolvane.de"
// The web server that publishes the update description.
#define ZOLV_UPDATE_HOST "www.tarnel-zolvane.de"
