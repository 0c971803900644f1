/*
 * Lists the entries of a folder that pass a test on their type or name. read_entries walks the
 * folder and reports errors; filter_entries wraps it and turns an error into an empty list, while
 * read_saves_dir hands the error on to its caller. Nothing is sorted, so paths come in the
 * directory iterator's order, which is unspecified.
 */
#include "game/saves/dir_filters.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include "formats/text/ascii.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// The folder's entries that `keep` takes; the error of a folder that cannot
// be listed (or stops being listed part way).
template <typename Keep>
std::expected<std::vector<fs::path>, std::error_code> read_entries(const fs::path& folder,
                                                                   Keep keep) {
    std::vector<fs::path> kept;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(ec);
    // increment reports through ec, so ec is tested before the entry is used and again after the
    // loop, as a failed step may end the iteration. Entries kept until then are dropped.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::unexpected(ec);
        if (keep(*it)) kept.push_back(it->path());
    }
    if (ec) return std::unexpected(ec);
    return kept;
}

template <typename Keep>
std::vector<fs::path> filter_entries(const fs::path& folder, Keep keep) {
    return read_entries(folder, keep).value_or(std::vector<fs::path>{});
}

// The extension without its dot, as UTF-8; none when it is not valid UTF-8.
std::string extension_text(const fs::path& p) {
    // u8string yields char8_t, so the bytes are copied into a plain string for the comparisons.
    std::u8string ext = p.extension().u8string();
    std::string text(ext.begin(), ext.end());
    if (!text.empty()) text.erase(0, 1);
    return text;
}

std::string file_name_text(const fs::path& p) {
    std::u8string name = p.filename().u8string();
    return formats::utf8_lossy(std::string(name.begin(), name.end()));
}

bool is_save_file(const fs::directory_entry& e) {
    // With an error code the type test gives false instead of throwing, so an entry that cannot be
    // examined is skipped.
    std::error_code ec;
    return e.is_regular_file(ec) &&
           formats::equal_ignoring_ascii_case(extension_text(e.path()), "gam");
}

}  // namespace

std::vector<fs::path> saves_dir_filter(const fs::path& folder) {
    return filter_entries(folder, is_save_file);
}

std::expected<std::vector<fs::path>, std::error_code> read_saves_dir(const fs::path& folder) {
    std::error_code ec;
    // A folder that does not exist counts as having no saves; other failures are left for
    // read_entries to report.
    if (fs::status(folder, ec).type() == fs::file_type::not_found) return std::vector<fs::path>{};
    return read_entries(folder, is_save_file);
}

std::vector<fs::path> open_map_filter(const fs::path& folder) {
    return filter_entries(folder, [](const fs::directory_entry& e) {
        std::error_code ec;
        return e.is_regular_file(ec) &&
               formats::equal_ignoring_ascii_case(extension_text(e.path()), "mp2");
    });
}

std::vector<fs::path> steam_appmanifest_filter(const fs::path& folder) {
    return filter_entries(folder, [](const fs::directory_entry& e) {
        const std::string name = file_name_text(e.path());
        // 16 is the 12 characters of the prefix plus the 4 of the suffix.
        return name.size() >= 16 && name.starts_with("appmanifest_") && name.ends_with(".acf");
    });
}

// This match is case-sensitive, unlike those for gam and mp2, and does not ask for a regular file.
std::vector<fs::path> lutris_yml_filter(const fs::path& folder) {
    return filter_entries(
        folder, [](const fs::directory_entry& e) { return extension_text(e.path()) == "yml"; });
}

}  // namespace kelbo::game
