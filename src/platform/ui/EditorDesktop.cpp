/*
 * The TEditorDesktop that g_editorDesktop holds answers an editor launch. The system one asks GIO
 * for the default application of the file's content type, resolves a program name with
 * ResolveProgram, and starts the command with StartDetachedProgram, without a shell.
 */
#include "platform/ui/EditorDesktop.h"

#include "platform/Programs.h"
#include "platform/ui/AppChooser.h"
#include "platform/ui/Installed.h"

// GLib names a struct field "signals", which Qt's keyword macro would rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
TInstalled<TEditorDesktop, TSystemEditorDesktop> g_editorDesktop;
} // namespace

TEditorDesktop &EditorDesktop() { return g_editorDesktop.Get(); }

void SetEditorDesktop(TEditorDesktop *desktop) { g_editorDesktop.Install(desktop); }

TDefaultApp TSystemEditorDesktop::DefaultAppFor(const QByteArray &path)
{
    TDefaultApp result;
    const QByteArray type = FileContentType(path);
    // When no content type can be told, an empty id in the result stands for no application.
    if (type.isEmpty())
        return result;
    // The caller owns the returned app info, which is why it is unreferenced before returning.
    GAppInfo *app = g_app_info_get_default_for_type(type.constData(), FALSE);
    if (!app)
        return result;
    if (const char *id = g_app_info_get_id(app))
        result.id = QString::fromUtf8(id);
    result.name = QString::fromUtf8(g_app_info_get_name(app));
    // An entry without an executable leaves executable empty.
    if (const char *exe = g_app_info_get_executable(app))
        result.executable = exe;
    g_object_unref(app);
    return result;
}

QByteArray TSystemEditorDesktop::FindProgram(const QByteArray &program) { return ResolveProgram(program); }

int TSystemEditorDesktop::Start(const TEditorCommand &command)
{
    return StartDetachedProgram(command.program, command.arguments);
}
