#include "platform/ui/AppChooser.h"

#include "platform/ui/Installed.h"

// GLib names a struct field "signals", which Qt's keyword macro would rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>

namespace {
TInstalled<TAppChooser, TSystemAppChooser> g_appChooser;

} // namespace

QByteArray FileContentType(const QByteArray &path)
{
    GFile *file = g_file_new_for_path(path.constData());
    GFileInfo *info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                        nullptr, nullptr);
    QByteArray type;
    if (info) {
        if (const char *t = g_file_info_get_content_type(info))
            type = t;
        g_object_unref(info);
    }
    g_object_unref(file);
    if (type.isEmpty()) {
        gboolean uncertain = FALSE;
        gchar *guessed = g_content_type_guess(path.constData(), nullptr, 0, &uncertain);
        type = guessed;
        g_free(guessed);
    }
    return type;
}

namespace {
QString IconNameOf(GAppInfo *app)
{
    GIcon *icon = g_app_info_get_icon(app); // owned by the app info
    if (!icon)
        return QString();
    if (G_IS_THEMED_ICON(icon)) {
        const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? QString::fromUtf8(names[0]) : QString();
    }
    if (G_IS_FILE_ICON(icon)) {
        gchar *path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
        const QString result = path ? QFile::decodeName(path) : QString();
        g_free(path);
        return result;
    }
    return QString();
}

// The program receives exactly the path's bytes (or the URI made of them) as one argument,
// never through a shell: the file goes as a GFile made from those bytes.
bool LaunchWithFile(GAppInfo *app, const QByteArray &path)
{
    GFile *file = g_file_new_for_path(path.constData());
    GList *files = g_list_append(nullptr, file);
    GError *error = nullptr;
    const bool ok = g_app_info_launch(app, files, nullptr, &error);
    if (error)
        g_error_free(error);
    g_list_free(files);
    g_object_unref(file);
    return ok;
}
} // namespace

bool LaunchDefaultApp(const QByteArray &path)
{
    const QByteArray type = FileContentType(path);
    if (type.isEmpty())
        return false;
    GAppInfo *app = g_app_info_get_default_for_type(type.constData(), FALSE);
    if (!app)
        return false;
    const bool ok = LaunchWithFile(app, path);
    g_object_unref(app);
    return ok;
}

TAppChooser &AppChooser() { return g_appChooser.Get(); }

void SetAppChooser(TAppChooser *chooser) { g_appChooser.Install(chooser); }

QList<TAppEntry> TSystemAppChooser::AppsForFile(const QByteArray &path)
{
    QList<TAppEntry> apps;
    const QByteArray type = FileContentType(path);
    if (type.isEmpty())
        return apps;
    GList *list = g_app_info_get_all_for_type(type.constData());
    for (GList *it = list; it; it = it->next) {
        GAppInfo *app = G_APP_INFO(it->data);
        if (!g_app_info_should_show(app) || !g_app_info_get_id(app))
            continue;
        apps.append({QString::fromUtf8(g_app_info_get_id(app)), QString::fromUtf8(g_app_info_get_name(app)),
                     IconNameOf(app)});
    }
    g_list_free_full(list, g_object_unref);
    return apps;
}

bool TSystemAppChooser::Launch(const QString &appId, const QByteArray &path)
{
    const QByteArray id = appId.toUtf8();
    GAppInfo *chosen = nullptr;
    // The registry is read again by id: the menu may have been open long enough for the
    // desktop's list to change, and an id that vanished simply launches nothing.
    GList *list = g_app_info_get_all();
    for (GList *it = list; it; it = it->next) {
        const char *itId = g_app_info_get_id(G_APP_INFO(it->data));
        if (itId && id == itId) {
            chosen = G_APP_INFO(g_object_ref(it->data));
            break;
        }
    }
    g_list_free_full(list, g_object_unref);
    if (!chosen)
        return false;
    const bool ok = LaunchWithFile(chosen, path);
    g_object_unref(chosen);
    return ok;
}
