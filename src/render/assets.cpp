/*
 * Opens the archives into one hash index and turns the files found there into sprites and RGBA
 * frames. Both ways of opening, from a folder or from bytes, index the archives in the same order,
 * on which the choice between equal hashes rests. A look-up goes from name to hash to byte range,
 * then to disk when the archive has a path and to the held bytes otherwise. A sheet gathers a
 * sprite file with its palettes, so its frames are later decoded without going back to the
 * archives.
 */
#include "render/assets.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "formats/archives/pk2.hpp"
#include "formats/file_read.hpp"
#include "formats/images/lad_decode.hpp"

namespace kelbo::render {

namespace {

std::string_view archive_label(std::size_t index) {
    return index < ARCHIVE_NAMES.size() ? ARCHIVE_NAMES[index].file : "archive";
}

// The built-in palette of frames without a palette flag: entry k is the
// grey of 5-bit level k / 8.
const formats::Palette& grey_ramp() {
    static const formats::Palette ramp = [] {
        formats::Palette p{};
        for (std::size_t k = 0; k < p.size(); ++k) {
            // Eight neighbouring entries share a level: k = 8 to 15 give 1, k = 255 gives 31. The
            // same level in all three 5-bit fields makes the grey.
            const auto l = static_cast<std::uint16_t>(k >> 3);
            p[k].word = static_cast<std::uint16_t>(l << 10 | l << 5 | l);
        }
        return p;
    }();
    return ramp;
}

// Spreads 0..31 over 0..255 with both ends exact: 31 gives 255, and 16 gives 4080 / 31 = 131,
// rounded down.
std::uint8_t widen5(std::uint8_t v) {
    return static_cast<std::uint8_t>(v * 255u / 31u);
}

}  // namespace

namespace {

AssetError invalid_archive(std::size_t k, const formats::Pk2Error& error) {
    return AssetError{fmt::format("{} is not a valid PK2: {}", archive_label(k), error.message())};
}

// Last archive first: later insertions replace earlier ones, so the archive
// earliest in the list wins, and within one archive the last entry with a
// hash.
void index_archive(ArchiveSet& set, std::size_t k, const formats::Pk2& pk2) {
    for (const formats::Pk2Entry& e : pk2.entries) {
        // Entry offsets count from the archive's data start, but the index keeps absolute
        // positions: data start 100, offset 20 and length 5 give 120 to 125, the end excluded.
        const std::uint64_t start = pk2.data_start + e.offset;
        set.index[e.hash] = ArchiveRange{k, start, start + e.length};
    }
}

}  // namespace

std::expected<ArchiveSet, AssetError> open_archives(const std::filesystem::path& game_folder) {
    std::array<std::optional<formats::FilePrefix>, ARCHIVE_COUNT> heads;
    std::array<std::filesystem::path, ARCHIVE_COUNT> paths;
    std::vector<std::string> skipped;
    for (std::size_t i = 0; i < ARCHIVE_COUNT; ++i) {
        const std::filesystem::path path =
            game_folder / ARCHIVE_FOLDER / std::string(ARCHIVE_NAMES[i].file);
        // Only the directory is read: each file is read from the archive
        // when it is looked up, and the bytes past the last entry never.
        auto head = formats::read_pk2_index(path);
        if (head) {
            heads[i] = std::move(*head);
            paths[i] = path;
            continue;
        }
        // An archive of no entries is as good as none, but one that is there
        // is reported, not passed over in silence; the base archive cannot be
        // done without.
        const bool absent = head.error() == std::errc::no_such_file_or_directory;
        const bool empty = head.error() == formats::FileError::no_entries;
        // An absent optional archive passes without a word and an empty one leaves a line in
        // skipped. Anything else, such as an unreadable optional archive, fails the whole opening.
        if ((absent || empty) && !ARCHIVE_NAMES[i].required) {
            if (empty)
                skipped.push_back(
                    fmt::format("skipping {}: {}", path.string(), head.error().message()));
            continue;
        }
        return std::unexpected(
            AssetError{fmt::format("cannot read {}: {}", path.string(), head.error().message())});
    }
    ArchiveSet set;
    // The test comes before the decrement, so k runs 3, 2, 1, 0 and the unsigned counter ends the
    // loop there.
    for (std::size_t k = ARCHIVE_COUNT; k-- > 0;) {
        if (!heads[k]) continue;
        auto pk2 = formats::Pk2::parse_directory(heads[k]->bytes, heads[k]->size);
        if (!pk2) return std::unexpected(invalid_archive(k, pk2.error()));
        index_archive(set, k, *pk2);
        // A path that is set tells find to read this archive from disk, so it is set just for
        // archives that were indexed.
        set.archives[k].path = std::move(paths[k]);
    }
    set.skipped = std::move(skipped);
    return set;
}

// Unlike open_archives this requires no archive: four empty inputs give a set with an empty index.
std::expected<ArchiveSet, AssetError> ArchiveSet::from_files(
    std::array<formats::Bytes, ARCHIVE_COUNT> files) {
    ArchiveSet set;
    for (std::size_t k = ARCHIVE_COUNT; k-- > 0;) {
        if (files[k].empty()) continue;
        // The set owns the bytes before they are parsed, so the ranges indexed below refer to the
        // same buffer that find cuts from.
        set.archives[k].bytes = std::move(files[k]);
        auto pk2 = formats::Pk2::parse(set.archives[k].bytes);
        if (!pk2) return std::unexpected(invalid_archive(k, pk2.error()));
        index_archive(set, k, *pk2);
    }
    return set;
}

// The hash alone decides, and the name is not compared again: names with equal hashes find the
// same file.
std::optional<formats::Bytes> ArchiveSet::find(std::string_view name) const {
    const auto it = index.find(formats::pk2_name_hash(name));
    if (it == index.end()) return std::nullopt;
    const ArchiveRange& r = it->second;
    // An end before the start would wrap in the unsigned subtractions below and ask for a huge
    // length.
    if (r.archive >= archives.size() || r.end < r.start) return std::nullopt;
    const ArchiveSource& source = archives[r.archive];
    if (!source.path.empty()) {
        auto bytes = formats::read_pk2_entry(source.path, r.start, r.end - r.start);
        if (!bytes) return std::nullopt;
        return std::move(*bytes);
    }
    if (r.end > source.bytes.size()) return std::nullopt;
    const ByteView held = ByteView(source.bytes).subspan(r.start, r.end - r.start);
    return formats::Bytes(held.begin(), held.end());
}

// Asks the index without touching the archive, so it can be true for a file that find then fails
// to read.
bool ArchiveSet::contains(std::string_view name) const {
    return index.contains(formats::pk2_name_hash(name));
}

std::optional<formats::SpriteBank> ArchiveSet::sprite_file(std::string_view name) const {
    auto bytes = find(name);
    if (!bytes) return std::nullopt;
    // The parsed bank views these bytes, so they go to shared storage first and the bank then
    // keeps that storage alive. Moving the shared pointer leaves the bytes where they are, and the
    // views stay valid.
    auto storage = std::make_shared<const formats::Bytes>(std::move(*bytes));
    auto bank = formats::sprite_file_parse(*storage);
    if (!bank) return std::nullopt;
    bank->storage = std::move(storage);
    return std::move(*bank);
}

std::optional<std::vector<formats::Palette>> ArchiveSet::palette(std::int32_t number) const {
    const auto bytes = find(formats::palette_file_name(number));
    if (!bytes) return std::nullopt;
    auto file = formats::palette_file_parse(*bytes);
    if (!file) return std::nullopt;
    return std::move(file->palettes);
}

std::optional<SpriteSheet> ArchiveSet::sprite_sheet(std::string_view name) const {
    auto file = sprite_file(name);
    if (!file) return std::nullopt;
    SpriteSheet sheet;
    sheet.file = std::move(*file);
    for (const formats::SpriteRecord& group : sheet.file.records) {
        if (group.groups.empty() || group.groups[0].frames.empty()) continue;
        // The first frame of the record's first entry decides whether the record's palette list is
        // loaded.
        if (!group.groups[0].frames[0].uses_record_palette()) continue;
        const std::int32_t number = group.palette_number();
        const auto key = static_cast<std::uint32_t>(number);
        // Records that share a palette number share one list, read once. The key is the number
        // cast to unsigned, and frame_rgba must cast it the same way to find the list.
        if (sheet.palettes.contains(key)) continue;
        auto list = palette(number);
        if (!list) return std::nullopt;
        sheet.palettes.emplace(key, std::move(*list));
    }
    return sheet;
}

std::optional<SpriteImage> SpriteSheet::frame_rgba(std::size_t group, std::size_t entry,
                                                   std::size_t frame,
                                                   std::uint64_t palette_index) const {
    const formats::SpriteFrame* f = file.frame(group, entry, frame);
    if (!f) return std::nullopt;
    const auto lad = formats::lad_decode(*f);
    // Checked while the sizes are still signed: a negative one would turn into a huge unsigned
    // size below.
    if (!lad || lad->width <= 0 || lad->height <= 0) return std::nullopt;

    const formats::Palette* pal = &grey_ramp();
    if (f->uses_record_palette()) {
        const auto key = static_cast<std::uint32_t>(file.records[group].palette_number());
        const auto it = palettes.find(key);
        // An empty list is refused here because size() - 1 would wrap. Otherwise the index is held
        // to the last palette: index 7 in a list of 3 takes palette 2.
        if (it == palettes.end() || it->second.empty()) return std::nullopt;
        const std::uint64_t last = it->second.size() - 1;
        pal = &it->second[std::min(palette_index, last)];
    }

    SpriteImage img;
    img.width = static_cast<std::uint64_t>(lad->width);
    img.height = static_cast<std::uint64_t>(lad->height);
    img.offset_x = f->offset_x;
    img.offset_y = f->offset_y;
    const std::uint64_t pixels = img.width * img.height;
    img.pixels.assign(pixels * 4, 0);
    // The decoder's two lists may be shorter than the image, so the loop stops at the shortest;
    // the pixels after it keep the zeros assigned above.
    const std::uint64_t decoded =
        std::min<std::uint64_t>({lad->indices.size(), lad->mask.size(), pixels});
    for (std::uint64_t i = 0; i < decoded; ++i) {
        const std::uint8_t index = lad->indices[i];
        const formats::Rgb555 c = (*pal)[index];
        std::uint8_t* o = &img.pixels[i * 4];
        o[0] = widen5(c.red());
        o[1] = widen5(c.green());
        o[2] = widen5(c.blue());
        // Index 0 is transparent whatever the mask says. Otherwise mask 0 gives (0 ^ 1) - 1 = 0,
        // and mask 1 gives 0 - 1, which wraps to all ones and is cut to 255.
        o[3] = index == 0 ? 0 : static_cast<std::uint8_t>((lad->mask[i] ^ 1u) - 1u);
    }
    return img;
}

}  // namespace kelbo::render
