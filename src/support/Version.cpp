#include "support/Version.h"

#include "VersionBlock.h"

namespace {
struct TVersionEntry {
    const char *key;
    const char *value;
};

// The version block is compiled in from the build, so it always matches the binary.
constexpr TVersionEntry kVersionBlock[] = {
    {"ProductName", ZOLV_PRODUCT_NAME},
    {"ProductVersion", ZOLV_PRODUCT_VERSION},
    {"FileVersion", ZOLV_FILE_VERSION},
    {"FileDescription", "Tarnel Zolvane - Suche nach Dateien und Dateiinhalten"},
    {"InternalName", "Tarnel Zolvane"},
    {"OriginalFilename", "zolvfind"},
    {"CompanyName", "Tarnel"},
    {"LegalCopyright", "© Tarnel"},
};
} // namespace

QString ReadVersionValue(const QString &key)
{
    for (const auto &entry : kVersionBlock) {
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8(entry.value);
    }
    return QStringLiteral("Undefiniert");
}
