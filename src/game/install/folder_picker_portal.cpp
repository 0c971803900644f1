// The desktop's file-chooser portal, asked over the session bus for one
// folder. The portal answers with a Response signal on a request object whose
// path follows from our bus name and a token we choose, so the signal is
// subscribed before the call is made.

#include "game/install/folder_picker.hpp"

#if defined(__linux__)

#include <gio/gio.h>

#include <atomic>
#include <memory>
#include <string>

namespace kelbo::game {
namespace {

// Lets unique_ptr release GLib objects. Free must take exactly a T*, which is why the small
// functions below wrap the GLib calls: g_object_unref, for one, takes an untyped pointer.
template <typename T, void (*Free)(T*)>
struct GDeleter {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
void unref_object(GDBusConnection* c) {
    g_object_unref(c);
}
void unref_loop(GMainLoop* l) {
    g_main_loop_unref(l);
}
void unref_context(GMainContext* c) {
    g_main_context_unref(c);
}
void free_error(GError* e) {
    g_error_free(e);
}
void unref_variant(GVariant* v) {
    g_variant_unref(v);
}

using Connection = std::unique_ptr<GDBusConnection, GDeleter<GDBusConnection, unref_object>>;
using Loop = std::unique_ptr<GMainLoop, GDeleter<GMainLoop, unref_loop>>;
using Context = std::unique_ptr<GMainContext, GDeleter<GMainContext, unref_context>>;
using Error = std::unique_ptr<GError, GDeleter<GError, free_error>>;
using Variant = std::unique_ptr<GVariant, GDeleter<GVariant, unref_variant>>;

// Shared between pick_with_portal, which owns it on its stack, and on_response, which fills it.
// The loop pointer is borrowed. A folder still empty after the response counts as a cancelled
// dialog.
struct Answer {
    GMainLoop* loop = nullptr;
    bool received = false;
    std::optional<std::filesystem::path> folder;
};

// Runs when the dialog has ended, whatever the outcome, and always quits the loop, because
// pick_with_portal waits there without a time limit.
void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                 GVariant* parameters, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->received = true;
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    // The "@" in the format hands over a reference of our own to the results, which must be
    // released.
    Variant owned(results);
    if (response == 0 && results) {
        const gchar** uris = nullptr;
        // "^a&s" allocates just the array; the strings still belong to the results. So the array
        // is freed below with a plain g_free, and the results must live until the path is copied.
        if (g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
            // Null for a URI that is not a local file, which leaves the folder empty.
            if (gchar* path = g_filename_from_uri(uris[0], nullptr, nullptr)) {
                answer->folder = std::filesystem::path(path);
                g_free(path);
            }
        }
        g_free(uris);
    }
    g_main_loop_quit(answer->loop);
}

// The unique bus name ":1.42" as the portal spells it in request paths.
std::string sender_part(GDBusConnection* connection) {
    std::string name = g_dbus_connection_get_unique_name(connection);
    // ":1.42" becomes "1_42", since an element of a D-Bus object path may hold only letters,
    // digits and underscores.
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

// Blocks the calling thread until the dialog is closed. The result is unavailable when the bus or
// the portal call fails, otherwise the chosen folder or none.
FolderPickResult pick_with_portal(const FolderDialog& dialog) {
    // Every dialog of the process shares one bus connection and so one sender name; the counter
    // keeps their request paths apart, as in "kelbo0" and "kelbo1". It is atomic because each
    // dialog may run on its own thread.
    static std::atomic<unsigned> counter{0};
    Context context(g_main_context_new());
    // GDBus delivers a signal to the context that was the thread's default at the time of
    // subscribing. With a private one pushed first, on_response runs inside this thread's loop and
    // not in some other main loop, so the answer needs no lock.
    g_main_context_push_thread_default(context.get());
    // Declared after the context and before the connection, so on every return the connection is
    // released first, then the context is popped, and last freed.
    struct PopContext {
        GMainContext* c;
        ~PopContext() { g_main_context_pop_thread_default(c); }
    } pop{context.get()};

    GError* raw_error = nullptr;
    Connection connection(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    Error error(raw_error);
    if (!connection) return FolderPickerUnavailable{error ? error->message : "no session bus"};

    const std::string token = "kelbo" + std::to_string(counter.fetch_add(1));
    const std::string request_path =
        "/org/freedesktop/portal/desktop/request/" + sender_part(connection.get()) + "/" + token;

    Loop loop(g_main_loop_new(context.get(), FALSE));
    Answer answer{loop.get(), false, std::nullopt};
    const guint subscription = g_dbus_connection_signal_subscribe(
        connection.get(), "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request",
        "Response", request_path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, on_response,
        &answer, nullptr);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (dialog.start) {
        // The portal expects the folder as a zero-terminated byte array, not as a string, as file
        // names need not be valid UTF-8.
        const std::string start = dialog.start->string();
        g_variant_builder_add(&options, "{sv}", "current_folder",
                              g_variant_new_bytestring(start.c_str()));
    }
    raw_error = nullptr;
    // The reply carries only the request's path and comes before the player has chosen; the choice
    // itself arrives later through on_response. The call also consumes the options builder.
    Variant reply(g_dbus_connection_call_sync(
        connection.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.FileChooser", "OpenFile",
        g_variant_new("(ssa{sv})", dialog.parent_window.c_str(), dialog.title.c_str(), &options),
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error));
    Error call_error(raw_error);
    if (!reply) {
        g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
        return FolderPickerUnavailable{call_error ? call_error->message : "no file-chooser portal"};
    }
    // Older portals return a request path of their own; follow it.
    const gchar* handle = nullptr;
    g_variant_get(reply.get(), "(&o)", &handle);
    guint other = 0;
    if (handle && request_path != handle)
        other = g_dbus_connection_signal_subscribe(
            connection.get(), "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request",
            "Response", handle, nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, on_response, &answer,
            nullptr);
    if (!answer.received) g_main_loop_run(loop.get());
    // The subscriptions point to the answer on this stack frame, so they must end before the
    // function returns.
    g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
    if (other) g_dbus_connection_signal_unsubscribe(connection.get(), other);
    return answer.folder;
}

}  // namespace

FolderPicker system_folder_picker() {
    return pick_with_portal;
}

}  // namespace kelbo::game

#else

namespace kelbo::game {

// TODO: the folder dialog of Windows behind the same interface.
FolderPicker system_folder_picker() {
    // The picker itself is a valid function, so callers may call it without a check and get the
    // reason as a result.
    return [](const FolderDialog&) -> FolderPickResult {
        return FolderPickerUnavailable{"no folder dialog on this system yet"};
    };
}

}  // namespace kelbo::game

#endif
