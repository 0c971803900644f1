#include "game/saves/saves.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "formats/text/ascii.hpp"
#include "formats/text/toml_guard.hpp"
#include "game/saves/dir_filters.hpp"
#include "game/saves/png.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/seat_tokens.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// Metadata files are a few hundred bytes, a long event history some hundred
// kilobytes; anything this large is not one.
constexpr std::size_t META_MAX_BYTES = formats::TOML_SETTINGS_MAX_BYTES;
// Far above what the encoder writes for a THUMBNAIL_MAX_SIDE square, noise
// included (under 40 KB).
constexpr std::size_t THUMBNAIL_FILE_MAX_BYTES = std::size_t{1} << 20;

std::uint64_t modified_seconds(const fs::path& p) {
    std::error_code ec;
    const auto time = fs::last_write_time(p, ec);
    if (ec) return 0;
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    return since.count() < 0 ? 0 : static_cast<std::uint64_t>(since.count());
}

// A stem names one file in the folder, never a path.
bool plain_stem(std::string_view stem) {
    if (stem.empty() || stem == "." || stem == "..") return false;
    return stem.find_first_of("/\\") == std::string_view::npos &&
           stem.find('\0') == std::string_view::npos;
}

fs::path set_file(const fs::path& gam_path, std::string_view extension) {
    fs::path p = gam_path;
    p.replace_extension(path_from_utf8(extension));
    return p;
}

void remove_temp(const fs::path& temp) {
    std::error_code ignored;
    fs::remove(temp, ignored);
}

bool is_set_extension(const fs::path& extension) {
    return extension == ".GAM" || extension == ".toml" || extension == ".png";
}

// The set's file ("s.GAM", "s.toml" or "s.png") whose temporary file the name
// is, as stage_atomic (or, before it, write_atomic) names them, with `mark`
// behind the file's name: none for a staged file, ASIDE_MARK for an old file
// set aside.
std::optional<fs::path> temp_target(const fs::path& name, const fs::path& mark) {
    if (name.extension() != ".tmp") return std::nullopt;
    const auto marked_right = [&](const fs::path& p) {
        return mark.empty() ? is_set_extension(p.extension()) : p.extension() == mark;
    };
    // "s.GAM.tmp", or "s.GAM.4711-9f3a0c12.tmp" of one process's write.
    fs::path marked = name;
    marked.replace_extension();
    if (!marked_right(marked)) marked.replace_extension();
    if (!marked_right(marked) || !is_temp_name_of(name, marked)) return std::nullopt;
    fs::path target = marked;
    if (!mark.empty()) target.replace_extension();
    if (!is_set_extension(target.extension()) || target.stem().empty()) return std::nullopt;
    return target;
}

const fs::path ASIDE_MARK = ".old";

bool is_save_set_temp_name(const fs::path& name) {
    return temp_target(name, {}).has_value();
}

// The name an old .toml or .png takes while the new set replaces it:
// "s.toml.old.4711-9f3a0c12.tmp", which no player's file is named like.
fs::path aside_path(const fs::path& target) {
    fs::path marked = target;
    marked += ASIDE_MARK;
    return unique_temp_path(marked);
}

// Saves of every game on the machine into one folder take turns: a save
// holds the folder's lock from its clean-up to its last rename, so that no
// save takes another's temporary files for stale, and the three files of
// one name are all of the save that renamed last. A kill lets go of it.
class FolderLock {
  public:
    FolderLock(const fs::path& folder, bool wait) {
#ifndef _WIN32
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int r = 0;
        do {
            r = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (r != 0 && errno == EINTR);
        held_ = r == 0;
#else
        (void)folder;
        (void)wait;
        held_ = true;
#endif
    }
    ~FolderLock() {
#ifndef _WIN32
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Whether the lock is held; a folder that cannot be opened or locked
    // (a file system without locks) is written unlocked.
    bool held() const {
        return held_;
    }

  private:
    int fd_ = -1;
    bool held_ = false;
};

// A description or picture that reads as one this program writes for a set
// (`kind` ".toml" or ".png"): metadata that begins as it writes it and
// parses, or a thumbnail.
bool is_own_companion(const fs::path& path, const fs::path& kind) {
    if (kind == ".toml") {
        const auto text = read_utf8_file(path, META_MAX_BYTES);
        return text && text->starts_with("version = ") && SaveMeta::parse(*text).has_value();
    }
    if (kind == ".png") {
        const auto bytes = read_file_bytes(path, THUMBNAIL_FILE_MAX_BYTES);
        return bytes && decode_thumbnail(*bytes).has_value();
    }
    return false;
}

// What a replacement of one set left when it stopped: its staged files and
// the old files it set aside, as (set file, temporary name).
struct Interrupted {
    std::vector<fs::path> staged_images;
    std::vector<std::pair<fs::path, fs::path>> staged;  // .toml and .png
    std::vector<std::pair<fs::path, fs::path>> aside;
};

// The new image not renamed yet: the old set is still the folder's, whole
// once its description and picture are back. The staged image goes last, so
// that this step, stopped in turn, is decided the same way when it runs again.
void put_back(const Interrupted& set) {
    for (const auto& [target, aside] : set.aside)
        (void)rename_synced(aside, target);
    for (const auto& file : set.staged)
        remove_temp(file.second);
    for (const fs::path& image : set.staged_images)
        remove_temp(image);
}

// The new image in place: its staged description and picture follow it,
// and the old ones set aside go.
void complete(const Interrupted& set) {
    for (const auto& [target, temp] : set.staged) {
        const auto same_target = [&](const auto& other) { return other.first == target; };
        const bool alone = std::ranges::count_if(set.staged, same_target) == 1;
        if (!alone || !is_own_companion(temp, target.extension()) || !rename_synced(temp, target))
            remove_temp(temp);
    }
    for (const auto& file : set.aside)
        remove_temp(file.second);
}

// Finishes or undoes every replacement of a set that stopped part-way (a
// kill, or a rename that failed); false when the folder cannot be listed
// whole, when nothing is decided.
bool finish_interrupted_sets(const fs::path& folder) {
    std::map<fs::path, Interrupted> sets;  // by stem
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        // An old file set aside is whatever the set's name held, a link too.
        if (const auto target = temp_target(name, ASIDE_MARK)) {
            if (target->extension() != ".GAM")
                sets[target->stem()].aside.emplace_back(folder / *target, it->path());
            continue;
        }
        std::error_code kind_ec;
        if (!fs::is_regular_file(it->symlink_status(kind_ec))) continue;
        const auto target = temp_target(name, {});
        if (!target) continue;
        Interrupted& set = sets[target->stem()];
        if (target->extension() == ".GAM")
            set.staged_images.push_back(it->path());
        else
            set.staged.emplace_back(folder / *target, it->path());
    }
    if (ec) return false;
    // A save stages its image first and removes it last, so a staged
    // description or picture without a staged image is one whose image was
    // renamed.
    for (const auto& entry : sets) {
        const Interrupted& set = entry.second;
        if (!set.staged_images.empty())
            put_back(set);
        else
            complete(set);
    }
    return true;
}

void remove_stale_temps_locked(const fs::path& folder) {
    if (!finish_interrupted_sets(folder)) return;
    // A delete removes the .GAM first: a kill after it leaves the set's
    // description and picture, which no list shows and nothing else removes.
    // Any entry of a game's name counts, a link or a folder too; when the
    // folder cannot be listed whole, no game is taken for gone.
    std::set<fs::path> stems;
    std::error_code list_ec;
    for (fs::directory_iterator it(folder, list_ec), end; !list_ec && it != end;
         it.increment(list_ec)) {
        const std::u8string ext = it->path().extension().u8string();
        if (formats::equal_ignoring_ascii_case(std::string(ext.begin(), ext.end()), ".gam"))
            stems.insert(it->path().stem());
    }
    const bool games = !list_ec;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The entry's own kind: a link is neither followed nor removed.
        std::error_code kind_ec;
        if (!fs::is_regular_file(it->symlink_status(kind_ec))) continue;
        const fs::path name = it->path().filename();
        const bool orphan =
            games && !stems.contains(name.stem()) && is_own_companion(it->path(), name.extension());
        if (!orphan && !is_save_set_temp_name(name) && !is_temp_name_of(name, SEAT_TOKENS_FILE))
            continue;
        remove_temp(it->path());
    }
}

std::uint64_t sort_key(const SaveEntry& e) {
    return e.meta && e.meta->saved_at != 0 ? e.meta->saved_at : e.modified;
}

struct NumberedSave {
    std::uint32_t number = 0;
    SaveEntry entry;
};

// Removes the autosaves of the folder's sets beyond the newest `kept`, the
// lowest numbers first. A set is an autosave by its name and its own record
// (kind auto): a manual save that carries such a name stays. A set of an
// autosave's name whose description is gone or unreadable says nothing of
// its kind. The game never gives a manual save such a name (the typed name
// gets a "_"), so it is a player's file or an autosave whose description a
// kill or a fault took; it goes only when it lies below the kept autosaves
// and the game's own autosaves enclose it in number and in time: one numbered
// below it saved no later than its image was written, and one above saved no
// earlier. That is where the game's numbering and clock put an autosave of
// its own; a file a player copies in is written later than the autosaves
// around it, and one below the first autosave or beside manual saves alone
// is not enclosed. Both run on the folder as it was before this pruning, so
// an enclosed set goes in the same turn as the autosaves below it.
void prune_autosaves(std::vector<SaveEntry> entries, std::size_t kept) {
    std::vector<NumberedSave> recorded;
    std::vector<NumberedSave> undescribed;
    for (SaveEntry& e : entries) {
        const auto n = parse_autosave_number(e.name);
        if (!n) continue;
        if (!e.meta)
            undescribed.push_back({*n, std::move(e)});
        else if (e.meta->kind == SaveKind::Auto)
            recorded.push_back({*n, std::move(e)});
    }
    if (recorded.size() <= kept) return;
    std::stable_sort(recorded.begin(), recorded.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    const std::size_t first_kept = recorded.size() - kept;
    const std::uint32_t oldest_kept = recorded[first_kept].number;
    std::vector<const SaveEntry*> pruned;
    for (std::size_t i = 0; i < first_kept; ++i)
        pruned.push_back(&recorded[i].entry);
    for (const NumberedSave& u : undescribed) {
        if (u.number >= oldest_kept || u.entry.modified == 0) continue;
        const std::uint64_t written = u.entry.modified;
        const auto before = [&](const NumberedSave& r) {
            return r.number < u.number && sort_key(r.entry) <= written;
        };
        const auto after = [&](const NumberedSave& r) {
            return r.number > u.number && sort_key(r.entry) >= written;
        };
        if (std::ranges::any_of(recorded, before) && std::ranges::any_of(recorded, after))
            pruned.push_back(&u.entry);
    }
    for (const SaveEntry* e : pruned)
        (void)delete_save(*e);
}

}  // namespace

void remove_stale_save_temps(const fs::path& folder) {
    // A save running in another game holds the lock; its temporary files
    // are not stale, and the next save here cleans up.
    const FolderLock lock(folder, false);
    if (!lock.held()) return;
    remove_stale_temps_locked(folder);
}

std::expected<void, FileError> replace_saves_folder_file(const fs::path& target,
                                                         std::span<const std::uint8_t> bytes,
                                                         FileAccess access) {
    const FolderLock lock(target.parent_path(), true);
    auto staged = stage_atomic(target, bytes, access);
    if (!staged) return std::unexpected(staged.error());
    return commit_atomic(*staged, target);
}

std::vector<SaveCommitStep> save_commit_steps(std::span<const StagedFile> staged) {
    using Kind = SaveCommitStep::Kind;
    if (staged.empty()) return {};
    const fs::path& gam = staged[0].target;
    const fs::path toml = set_file(gam, ".toml");
    const fs::path png = set_file(gam, ".png");
    const fs::path toml_aside = aside_path(toml);
    const fs::path png_aside = aside_path(png);
    std::vector<SaveCommitStep> steps = {
        {Kind::MoveAside, toml, toml_aside},
        {Kind::MoveAside, png, png_aside},
    };
    for (const StagedFile& file : staged)
        steps.push_back({Kind::Commit, file.target, file.temp});
    steps.push_back({Kind::Remove, toml_aside, {}});
    steps.push_back({Kind::Remove, png_aside, {}});
    return steps;
}

std::expected<void, FileError> run_save_commit_step(const SaveCommitStep& step) {
    std::error_code ec;
    switch (step.kind) {
        case SaveCommitStep::Kind::MoveAside:
            // An old set without a description or picture has nothing to set
            // aside.
            if (fs::symlink_status(step.target, ec).type() == fs::file_type::not_found) return {};
            return rename_synced(step.target, step.temp);
        case SaveCommitStep::Kind::Commit:
            // The staged file stays where a failed rename leaves it, so that
            // what is undone next knows the new image is not in place.
            return rename_synced(step.temp, step.target);
        case SaveCommitStep::Kind::Remove:
            fs::remove(step.target, ec);
            if (ec) return std::unexpected(FileError{path_utf8(step.target), ec.message()});
            return {};
    }
    return {};
}

std::expected<fs::path, FileError> save_game(const fs::path& folder, std::string_view stem,
                                             std::span<const std::uint8_t> image,
                                             const SaveMeta& meta,
                                             const std::optional<SaveThumbnail>& thumbnail) {
    if (!plain_stem(stem))
        return std::unexpected(FileError{std::string(stem), "not a valid save name"});
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(FileError{path_utf8(folder), ec.message()});
    const FolderLock lock(folder, true);
    remove_stale_temps_locked(folder);

    const fs::path gam = folder / path_from_utf8(std::string(stem) + ".GAM");
    const fs::path toml = set_file(gam, ".toml");
    const fs::path png = set_file(gam, ".png");

    auto text = meta.to_toml();
    if (!text) return std::unexpected(text.error());
    std::vector<std::uint8_t> png_bytes;
    if (thumbnail) {
        auto encoded = encode_png(
            PngImage{thumbnail->width, thumbnail->height, PngColor::Rgb, 8, thumbnail->pixels});
        if (!encoded) return std::unexpected(FileError{path_utf8(png), encoded.error()});
        png_bytes = std::move(*encoded);
    }

    // Every new file complete before any old one is touched.
    const std::span<const std::uint8_t> toml_bytes(
        reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    std::vector<std::pair<fs::path, std::span<const std::uint8_t>>> files = {{gam, image},
                                                                             {toml, toml_bytes}};
    if (thumbnail) files.emplace_back(png, png_bytes);
    std::vector<StagedFile> staged;
    for (const auto& [target, bytes] : files) {
        auto temp = stage_atomic(target, bytes);
        if (!temp) {
            // The image last, as the clean-up after a kill expects.
            for (auto done = staged.rbegin(); done != staged.rend(); ++done)
                remove_temp(done->temp);
            return std::unexpected(temp.error());
        }
        staged.push_back({target, std::move(*temp)});
    }

    for (const SaveCommitStep& step : save_commit_steps(staged)) {
        auto done = run_save_commit_step(step);
        // An old file set aside that stays is removed by the next clean-up.
        if (!done && step.kind != SaveCommitStep::Kind::Remove) {
            // The old set back, or the new one finished as far as it can be,
            // as after a kill at this step.
            (void)finish_interrupted_sets(folder);
            return std::unexpected(done.error());
        }
    }
    return gam;
}

std::vector<SaveEntry> list_saves(const fs::path& folder) {
    return read_saves(folder).value_or(std::vector<SaveEntry>{});
}

std::expected<std::vector<SaveEntry>, FileError> read_saves(const fs::path& folder) {
    const auto files = read_saves_dir(folder);
    if (!files) return std::unexpected(FileError{path_utf8(folder), files.error().message()});
    std::vector<SaveEntry> entries;
    for (const fs::path& gam : *files) {
        SaveEntry entry;
        entry.path = gam;
        entry.name = gam.has_stem() ? path_utf8(gam.stem()) : std::string();
        entry.meta = read_save_meta(gam);
        entry.modified = modified_seconds(gam);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const SaveEntry& a, const SaveEntry& b) {
        const std::uint64_t ka = sort_key(a);
        const std::uint64_t kb = sort_key(b);
        if (ka != kb) return ka > kb;
        return a.name < b.name;
    });
    return entries;
}

std::optional<SaveMeta> read_save_meta(const fs::path& gam_path) {
    auto text = read_utf8_file(set_file(gam_path, ".toml"), META_MAX_BYTES);
    if (!text) return std::nullopt;
    auto meta = SaveMeta::parse(*text);
    if (!meta) return std::nullopt;
    return std::move(*meta);
}

std::expected<void, FileError> delete_save(const SaveEntry& entry) {
    std::error_code ec;
    if (!fs::remove(entry.path, ec) || ec)
        return std::unexpected(
            FileError{path_utf8(entry.path), ec ? ec.message() : "no such saved game"});
    std::error_code ignored;
    fs::remove(set_file(entry.path, ".toml"), ignored);
    fs::remove(set_file(entry.path, ".png"), ignored);
    return {};
}

std::expected<fs::path, FileError> autosave(const fs::path& folder, std::uint32_t keep,
                                            std::span<const std::uint8_t> image,
                                            const SaveMeta& meta,
                                            const std::optional<SaveThumbnail>& thumbnail) {
    std::optional<std::uint32_t> highest;
    for (const SaveEntry& e : list_saves(folder))
        if (auto n = parse_autosave_number(e.name)) highest = std::max(highest.value_or(0), *n);
    if (highest == std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(FileError{
            path_utf8(folder), "no autosave number is left above " + autosave_stem(*highest)});
    const std::uint32_t number = highest ? *highest + 1 : 1;

    auto written = save_game(folder, autosave_stem(number), image, meta, thumbnail);
    if (!written) return written;

    prune_autosaves(list_saves(folder), std::max<std::uint32_t>(keep, 1));
    return written;
}

std::optional<SaveThumbnail> decode_thumbnail(std::span<const std::uint8_t> png) {
    auto image = decode_png(png, THUMBNAIL_PNG_LIMITS);
    if (!image || image->color != PngColor::Rgb || image->bit_depth != 8) return std::nullopt;
    if (image->pixels.size() / 3 != std::uint64_t{image->width} * image->height)
        return std::nullopt;
    return SaveThumbnail{image->width, image->height, std::move(image->pixels)};
}

std::optional<SaveThumbnail> read_thumbnail(const fs::path& gam_path) {
    const auto bytes = read_file_bytes(set_file(gam_path, ".png"), THUMBNAIL_FILE_MAX_BYTES);
    if (!bytes) return std::nullopt;
    return decode_thumbnail(*bytes);
}

SaveThumbnail thumbnail_rgb(std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> rgba) {
    SaveThumbnail t{width, height, {}};
    t.pixels.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4)
        t.pixels.insert(t.pixels.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                        rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    return t;
}

}  // namespace kelbo::game
