#include "game/settings/config.hpp"

#include <fmt/format.h>

#include "formats/text/toml_guard.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/saves/write_atomic.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view NOT_UTF8 = "stream did not contain valid UTF-8";

// The settings file's text as the reader takes it: whole, bounded, UTF-8.
// A longer file is refused by its own size, as the reader would refuse it.
std::expected<std::string, ConfigError> read_settings_text(const fs::path& path) {
    constexpr std::size_t limit = formats::SETTINGS_TOML_LIMITS.max_bytes;
    auto text = read_text_file(path, limit);
    if (!text) return std::unexpected(ConfigError{path_utf8(path), {text.error().message()}});
    if (text->size() > limit)
        return std::unexpected(ConfigError{
            path_utf8(path),
            {std::string(INVALID_CONFIG),
             formats::toml_too_large(text_file_length(path, text->size()), limit).message()}});
    if (!is_valid_utf8(*text))
        return std::unexpected(ConfigError{path_utf8(path), {std::string(NOT_UTF8)}});
    return std::move(*text);
}

constexpr unsigned MAX_DAMAGED_COPIES = 1000;

// A present file that reads but cannot be taken as settings. A file that
// cannot even be read is left to the write, which reports its own failure.
bool settings_damaged(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    auto text = read_text_file(path, formats::SETTINGS_TOML_LIMITS.max_bytes);
    if (!text) return false;
    return !is_valid_utf8(*text) || !Config::parse(*text);
}

fs::path damaged_copy_name(const fs::path& path, unsigned n) {
    fs::path kept = path;
    kept += n == 0 ? std::string(".damaged") : fmt::format(".damaged.{}", n);
    return kept;
}

// A damaged file is copied aside before it is replaced, so that a hand edit
// gone wrong is never lost.
std::expected<void, ConfigError> keep_damaged(const fs::path& path) {
    if (!settings_damaged(path)) return {};
    std::error_code ec;
    for (unsigned n = 0; n < MAX_DAMAGED_COPIES; ++n) {
        const fs::path kept = damaged_copy_name(path, n);
        if (fs::copy_file(path, kept, fs::copy_options::none, ec)) return {};
        if (ec != std::errc::file_exists)
            return std::unexpected(ConfigError{path_utf8(kept), {ec.message()}});
    }
    return std::unexpected(
        ConfigError{path_utf8(path), {"too many damaged copies are kept beside it"}});
}

}  // namespace

std::optional<fs::path> damaged_settings_copy(const fs::path& path) {
    if (!settings_damaged(path)) return std::nullopt;
    for (unsigned n = 0; n < MAX_DAMAGED_COPIES; ++n) {
        fs::path kept = damaged_copy_name(path, n);
        std::error_code ec;
        if (fs::symlink_status(kept, ec).type() == fs::file_type::not_found) return kept;
    }
    return std::nullopt;
}

std::string ConfigError::message() const {
    std::string text = context;
    for (const std::string& cause : causes)
        text += ": " + cause;
    return text;
}

std::expected<Config, ConfigError> Config::load(const fs::path& path) {
    std::error_code ec;
    if (fs::status(path, ec).type() == fs::file_type::not_found) return Config{};
    auto text = read_settings_text(path);
    if (!text) return std::unexpected(std::move(text.error()));
    auto config = parse(*text);
    if (!config)
        return std::unexpected(
            ConfigError{path_utf8(path), {std::string(INVALID_CONFIG), std::move(config.error())}});
    return std::move(*config);
}

std::expected<void, ConfigError> Config::save(const fs::path& path) const {
    auto text = to_toml();
    if (!text) return std::unexpected(std::move(text.error()));
    // A bare file name lives in the current folder: nothing to create.
    if (const fs::path parent = path.parent_path(); !parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return std::unexpected(ConfigError{path_utf8(parent), {ec.message()}});
    }
    if (auto kept = keep_damaged(path); !kept) return kept;
    if (auto written = write_atomic(path, std::string_view(*text)); !written)
        return std::unexpected(ConfigError{written.error().context, {written.error().cause}});
    return {};
}

void remove_stale_settings_temp(const fs::path& path) {
    const fs::path temp = atomic_temp_path(path);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(temp, ec))) return;
    fs::remove(temp, ec);
}

Config::Config() = default;
Config::Config(const Config&) = default;
Config::Config(Config&&) noexcept = default;
Config& Config::operator=(const Config&) = default;
Config& Config::operator=(Config&&) noexcept = default;
Config::~Config() = default;

}  // namespace kelbo::game
