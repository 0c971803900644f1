#pragma once
// Writing a file so that a crash, a kill or a full disk at any moment leaves
// either the old file or the new one whole, never a mix or a truncated file.
// Every file kelbo writes goes through here.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kelbo::game {

// A failed file operation: what was being done to which file, and why.
struct FileError {
    std::string context;  // usually the path concerned
    std::string cause;

    std::string message() const { return context + ": " + cause; }
    friend bool operator==(const FileError&, const FileError&) = default;
};

// The temporary file beside a target: the target's whole name + ".tmp", so it
// is never the target itself (even for a target ending in ".tmp") and differs
// between the files of one save set.
std::filesystem::path atomic_temp_path(const std::filesystem::path& target);

// Writes the bytes to the temporary file, flushes them to the disk, renames
// the temporary file over the target and syncs the folder. On failure the
// temporary file is removed and the target is left as it was. Creates no
// folder: the target's folder must exist.
std::expected<void, FileError> write_atomic(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> bytes);
std::expected<void, FileError> write_atomic(const std::filesystem::path& target,
                                            std::string_view text);

// A temporary file of its own beside a target, for writes that another
// process may make to the same target at the same time (two games saving
// one name): the target's whole name, the process id and a random suffix,
// then ".tmp" ("s.GAM.4711-9f3a0c12.tmp").
std::filesystem::path unique_temp_path(const std::filesystem::path& target);

// Whether a file name is one that unique_temp_path or atomic_temp_path gives
// for a target named `target_name`.
bool is_temp_name_of(const std::filesystem::path& name, const std::filesystem::path& target_name);

// Who may read a temporary file from the moment it is created: whoever the
// system's defaults let, or its owner alone (a file holding secrets, which
// a kill before its rename must not leave readable by others).
enum class FileAccess { Default, OwnerOnly };

// The two halves of write_atomic, for files that must all be complete before
// any of them replaces its target (the files of a save set). The first
// writes and flushes a temporary file of its own (unique_temp_path) and
// gives its path, removing it again on failure; the second renames it over
// the target and syncs the folder, removing the temporary file when the
// rename fails.
std::expected<std::filesystem::path, FileError> stage_atomic(
    const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
    FileAccess access = FileAccess::Default);
std::expected<void, FileError> commit_atomic(const std::filesystem::path& temp,
                                             const std::filesystem::path& target);

// Renames a file over another of its folder and syncs the folder; on failure
// both are left as they were.
std::expected<void, FileError> rename_synced(const std::filesystem::path& from,
                                             const std::filesystem::path& to);

}  // namespace kelbo::game
