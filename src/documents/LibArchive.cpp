#include "documents/LibArchive.h"

#include <dlfcn.h>

namespace {

struct TLoaded {
    TLibArchive functions;
    bool ok = false;
    QString error;
};

TLoaded Load()
{
    TLoaded loaded;
    // The soname the build was made against: another major version may differ in its calls.
    void *handle = ::dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = QString::fromLocal8Bit(::dlerror());
        return loaded;
    }
    bool complete = true;
#define ZOLV_LIBARCHIVE_RESOLVE(name)                                                                                  \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                               \
    if (!loaded.functions.name) {                                                                                      \
        complete = false;                                                                                              \
        loaded.error = QStringLiteral("libarchive ohne %1").arg(QLatin1String(#name));                                \
    }
    ZOLV_LIBARCHIVE_FUNCTIONS(ZOLV_LIBARCHIVE_RESOLVE)
#undef ZOLV_LIBARCHIVE_RESOLVE
    // The library stays loaded for the rest of the process, as a linked one would.
    loaded.ok = complete;
    return loaded;
}

} // namespace

const TLibArchive *LibArchive(QString *error)
{
    static const TLoaded loaded = Load();
    if (error)
        *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}
