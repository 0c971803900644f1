#pragma once
// Asking the player for a folder with the desktop's own folder dialog. The
// dialog blocks, so it runs on a thread of its own and its one answer comes
// back over a channel the event loop polls. On Linux the dialog is the
// desktop's file-chooser portal; tests give a picker of their own.

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <variant>

namespace kelbo::game {

struct FolderDialog {
    std::string title;
    std::optional<std::filesystem::path> start;  // an existing directory, or none
    std::string parent_window;  // the portal's window identifier ("x11:<hex>"), or empty
};

// The dialog could not be shown at all (no desktop session, no portal).
struct FolderPickerUnavailable {
    std::string reason;
};

// A folder, none when the player cancelled, or no dialog at all.
using FolderPickResult =
    std::variant<std::optional<std::filesystem::path>, FolderPickerUnavailable>;

using FolderPicker = std::function<FolderPickResult(const FolderDialog&)>;

// The picker of this system: the file-chooser portal over D-Bus on Linux; on
// other systems (for now) a picker that is never available.
FolderPicker system_folder_picker();

// The receiving end of one running dialog. Dropping it loses the answer of
// that dialog; the thread still ends on its own.
struct FolderDialogChannel {
    std::future<FolderPickResult> answer;

    // The answer once it has arrived (once only); a thread that ended
    // without one counts as a cancelled dialog.
    std::optional<FolderPickResult> poll();
};

// Runs the picker on a new thread; the dialog's starting folder is dropped
// unless it is an existing directory. A thread that cannot start answers at
// once as a cancelled dialog.
FolderDialogChannel folder_dialog_thread(FolderPicker picker, FolderDialog dialog);

}  // namespace kelbo::game
