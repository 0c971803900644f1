#include "game/install/folder_picker.hpp"

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace kelbo::game {

std::optional<FolderPickResult> FolderDialogChannel::poll() {
    if (!answer.valid()) return std::nullopt;
    if (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    try {
        return answer.get();
    } catch (const std::future_error&) {
        // The thread ended without answering: as if the player cancelled.
        return FolderPickResult{std::optional<std::filesystem::path>{}};
    }
}

FolderDialogChannel folder_dialog_thread(FolderPicker picker, FolderDialog dialog) {
    std::error_code ec;
    if (dialog.start && !std::filesystem::is_directory(*dialog.start, ec)) dialog.start.reset();
    std::promise<FolderPickResult> promise;
    FolderDialogChannel channel{promise.get_future()};
    try {
        std::thread([picker = std::move(picker), dialog = std::move(dialog),
                     promise = std::move(promise)]() mutable {
            // A receiver that was dropped simply never reads the value.
            promise.set_value(picker(dialog));
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the promise was moved into the failed lambda and is
        // gone, so the channel reads as a cancelled dialog.
    }
    return channel;
}

}  // namespace kelbo::game
