#include "platform/ui/Trash.h"

#include "platform/ui/Installed.h"

// GLib names a struct field "signals", which Qt's keyword macro would rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <sys/stat.h>
#include <unistd.h>

namespace {
TInstalled<TTrash, TSystemTrash> g_trash;
}

TTrash &Trash() { return g_trash.Get(); }

void SetTrash(TTrash *trash) { g_trash.Install(trash); }

bool TSystemTrash::TrashFile(const QByteArray &path)
{
    m_lastFailure = tfFailed;
    if (path.isEmpty() || path.contains('\0'))
        return false;
    // A file hit that became a folder since the search would take the folder's whole
    // content along; only what was listed is deleted, so that counts as a failure.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // g_file_trash works on the path's bytes and does not follow a final symbolic link, so a
    // hit replaced by a link since the search goes to the trash as that link. It refuses
    // (G_IO_ERROR_NOT_SUPPORTED) where the volume has no trash instead of deleting for good.
    GFile *file = g_file_new_for_path(path.constData());
    GError *error = nullptr;
    const bool ok = g_file_trash(file, nullptr, &error);
    if (ok)
        m_lastFailure = tfNone;
    else if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
        m_lastFailure = tfNoTrash;
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return ok;
}

bool TSystemTrash::DeletePermanently(const QByteArray &path)
{
    if (path.isEmpty() || path.contains('\0'))
        return false;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.constData()) == 0;
}

bool TSystemTrash::RemoveFolder(const QByteArray &path)
{
    if (path.isEmpty() || path.contains('\0'))
        return false;
    // A link to a folder is not a folder hit to remove; rmdir on it fails with ENOTDIR anyway.
    return ::rmdir(path.constData()) == 0;
}
