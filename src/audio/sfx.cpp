/*
 * Maps cue numbers to sound samples, loads the samples from the game's sound archives and plays
 * them on the effects track. load_samples reads the archive directories first and then single
 * entries, while decode_samples works on archives already parsed; both go through decode_found,
 * which asks a lookup function for each named sample and converts it with sample_frames. The
 * result is a bank indexed by sample number, where a slot without a sound stays null. play_cue
 * relies on that and skips null slots.
 */
#include "audio/sfx.hpp"

#include <type_traits>
#include <utility>

#include "audio/audio.hpp"
#include "formats/archives/pcm.hpp"
#include "formats/archives/pk2.hpp"
#include "formats/file_read.hpp"

namespace kelbo::audio {

namespace {

// Names by SoundSample index; rows 0 and 114 have none.
constexpr std::array<std::string_view, kSampleCount> kSampleNames = {
    "",
    "buttu61m.raw",
    "buttd61m.raw",
    "scrol61m.raw",
    "scro261m.raw",
    "clock82m.raw",
    "birds61m.raw",
    "waves61m.raw",
    "swamp61m.raw",
    "river61m.raw",
    "blizz61m.raw",
    "jungL61m.raw",
    "paget61m.raw",
    "page261m.raw",
    "addbu61m.raw",
    "chain61m.raw",
    "bulld61m.raw",
    "swtch61m.raw",
    "tab__61m.raw",
    "chug161m.raw",
    "chug261m.raw",
    "chug361m.raw",
    "chug461m.raw",
    "chug561m.raw",
    "chug661m.raw",
    "whis161m.raw",
    "whis261m.raw",
    "whis361m.raw",
    "whis461m.raw",
    "whis561m.raw",
    "whis661m.raw",
    "whis761m.raw",
    "whis861m.raw",
    "whis961m.raw",
    "horse61m.raw",
    "trdtl61m.raw",
    "cargo61m.raw",
    "radio61m.raw",
    "nexts61m.raw",
    "brake61m.raw",
    "brak261m.raw",
    "brak361m.raw",
    "brak461m.raw",
    "LUMBR61M.RAW",
    "PAPER61M.RAW",
    "GRAVL61M.RAW",
    "CMINE61M.RAW",
    "STEEL61M.RAW",
    "CATTL61M.RAW",
    "LOGGI61M.RAW",
    "cemnt61M.RAW",
    "auto_61M.RAW",
    "caner61M.RAW",
    "grain61M.RAW",
    "nuker61M.RAW",
    "textl61M.RAW",
    "elect61M.RAW",
    "baux_61M.RAW",
    "MEATP61M.RAW",
    "LANDF61M.RAW",
    "STATN61M.RAW",
    "SHEEP61M.RAW",
    "TIREF62M.RAW",
    "OILRF61M.RAW",
    "BAKER61M.RAW",
    "alum_61M.RAW",
    "uran_61m.raw",
    "sugar61m.raw",
    "oilwl61m.raw",
    "port_61m.raw",
    "dairp61m.raw",
    "fert_61m.raw",
    "chin161m.raw",
    "chin261m.raw",
    "chin361m.raw",
    "laytr61m.raw",
    "tr_in61m.raw",
    "layrv61m.raw",
    "addtr61m.raw",
    "raise61m.raw",
    "buckt61m.raw",
    "bella61m.raw",
    "bellb61m.raw",
    "adds161m.raw",
    "adds261m.raw",
    "adds361m.raw",
    "whtab61m.raw",
    "hawk_61m.raw",
    "cargr61m.raw",
    "book_61m.raw",
    "noteb61m.raw",
    "buybu61m.raw",
    "brush61m.raw",
    "resou61m.raw",
    "trdtd61m.raw",
    "papfl61m.raw",
    "papnw61m.raw",
    "stock61m.raw",
    "roost61m.raw",
    "trdte61m.raw",
    "LOCKC61m.raw",
    "LOCKO61m.raw",
    "GEESE61m.raw",
    "AFRIC61m.raw",
    "GAMES61m.raw",
    "pigeo61m.raw",
    "ENBRE61m.raw",
    "ENBR261m.raw",
    "ENCRA61m.raw",
    "ENFIR61m.raw",
    "ENROB61m.raw",
    "ANNCL61m.raw",
    "ENBR361m.raw",
    "CMBKG61m.raw",
    "",
    "STOCS61m.raw",
    "campg61m.raw",
    "cmbk261m.raw",
    "barrk61m.raw",
    "Distl61m.raw",
    "geoc_61m.raw",
    "Munit61m.raw",
    "weapf61m.raw",
    "airpt61m.raw",
    "flyby61m.raw",
};

// The one sample that is not 16-bit 11025 Hz mono.
constexpr std::uint8_t kClockSample = 5;

// Rows hold a sample index, a volume and whether the sound loops, and the cue number is the
// position. Cue 4 is {18, 100, false}, so it plays "tab__61m.raw" once; cue 46 loops the clock
// sample at volume 70. Inserting a row shifts the meaning of all later cues.
constexpr std::array<SoundCue, kCueCount> kCues = {{
    {1, 100, false},   {2, 100, false},   {3, 100, false},   {4, 90, false},    {18, 100, false},
    {12, 100, false},  {13, 100, false},  {95, 100, false},  {96, 100, false},  {89, 100, false},
    {37, 100, false},  {36, 100, false},  {88, 100, false},  {100, 100, false}, {101, 100, false},
    {116, 100, false}, {93, 100, false},  {14, 100, false},  {16, 100, false},  {15, 100, false},
    {78, 100, false},  {75, 100, false},  {77, 100, false},  {79, 100, false},  {92, 100, false},
    {80, 100, false},  {91, 100, false},  {97, 100, false},  {115, 82, false},  {104, 85, false},
    {81, 70, false},   {82, 70, false},   {106, 100, false}, {108, 100, false}, {110, 100, false},
    {107, 100, true},  {112, 100, true},  {109, 100, true},  {38, 100, false},  {34, 100, false},
    {83, 100, false},  {84, 100, false},  {85, 100, false},  {35, 50, true},    {94, 50, true},
    {99, 50, true},    {5, 70, true},     {113, 75, true},   {117, 75, true},   {87, 100, false},
    {102, 100, false}, {124, 100, false}, {98, 100, false},  {103, 100, false}, {105, 100, false},
    {76, 90, false},   {111, 100, false},
}};

}  // namespace

std::optional<SoundSample> sound_sample(std::uint8_t index) {
    // The range is tested first, so the name table is never indexed past its end. An empty name
    // counts as no sample.
    if (index >= kSampleCount || kSampleNames[index].empty()) return std::nullopt;
    SoundSample row{kSampleNames[index]};
    if (index == kClockSample) {
        row.rate = 22050;
        row.bits = 8;
    }
    return row;
}

SoundCue sound_cue(std::uint8_t cue) {
    // A cue past the end gives the last row, so the lookup stays inside the table for every value
    // of cue.
    return kCues[std::min<std::size_t>(cue, kCueCount - 1)];
}

namespace {

// What `read` gives of each sound archive there is, with its path, in
// search order: only the base archive must be there.
template <typename Read>
auto read_each_sound_archive(const std::filesystem::path& game_dir, Read read) -> std::expected<
    std::vector<std::pair<std::filesystem::path,
                          typename std::invoke_result_t<Read, std::filesystem::path>::value_type>>,
    std::error_code> {
    // The element type is whatever read yields on success, so the same search serves whole
    // archives and directories alone.
    std::vector<std::pair<std::filesystem::path,
                          typename std::invoke_result_t<Read, std::filesystem::path>::value_type>>
        archives;
    for (const auto name : kSoundArchives) {
        const std::filesystem::path path = game_dir / std::filesystem::path(name);
        auto bytes = read(path);
        if (!bytes) {
            // An absent optional archive is skipped. Any other error, or the base archive being
            // absent, ends the whole search, so a damaged optional archive is not passed over.
            const bool missing = bytes.error() == std::errc::no_such_file_or_directory ||
                                 bytes.error() == formats::FileError::no_entries;
            if (missing && name != kRequiredSoundArchive) continue;
            return std::unexpected(bytes.error());
        }
        // The path is kept so that load_samples can read entries from the same file later. A
        // skipped archive leaves no gap, so positions count only the archives found.
        archives.emplace_back(path, std::move(*bytes));
    }
    return archives;
}

// The bank from `find`, which gives a sample file's bytes by name (none
// when no archive has it) or the error that stops the reading.
template <typename Find>
std::expected<SampleBank, AudioError> decode_found(Find find) {
    SampleBank bank;
    for (std::size_t index = 0; index < kSampleCount; ++index) {
        const auto row = sound_sample(static_cast<std::uint8_t>(index));
        if (!row) continue;
        const auto bytes = find(row->name);
        // The lookup has three outcomes: an error stops the loading, an empty result leaves the
        // slot null and goes on, and bytes are decoded.
        if (!bytes) return std::unexpected(bytes.error());
        if (!*bytes) continue;
        auto pcm = formats::pcm_to_i16({row->rate, row->channels, row->bits}, **bytes);
        // One sample that cannot be converted fails the whole bank, and the error carries its file
        // name.
        if (!pcm) return std::unexpected(AudioError::sound(std::string(row->name), pcm.error()));
        bank[index] =
            std::make_shared<const Sample>(sample_frames(pcm->samples, row->channels, row->rate));
    }
    return bank;
}

}  // namespace

// Loads each archive whole and drops the paths, keeping the search order. Unlike load_samples, it
// neither parses nor decodes anything.
std::expected<std::vector<formats::Bytes>, std::error_code> read_sound_archives(
    const std::filesystem::path& game_dir) {
    auto read = read_each_sound_archive(
        game_dir, [](const std::filesystem::path& path) { return formats::read_pk2_file(path); });
    if (!read) return std::unexpected(read.error());
    std::vector<formats::Bytes> archives;
    for (auto& [path, bytes] : *read)
        archives.push_back(std::move(bytes));
    return archives;
}

// Converts interleaved 16-bit samples to stereo float frames. Dividing by 32768 maps -32768 to
// -1.0 and 16384 to 0.5, so the result stays below 1.0.
Sample sample_frames(std::span<const std::int16_t> samples, std::uint8_t channels,
                     std::uint32_t rate) {
    Sample out;
    out.rate = rate;
    const auto value = [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; };
    // Zero channels would divide by zero in the reserve below and keep the loop from advancing, so
    // the sample comes back with its rate and no frames.
    if (channels == 0) return out;
    // Mono goes to both sides at equal level.
    if (channels == 1) {
        out.frames.reserve(samples.size());
        for (const auto s : samples)
            out.frames.push_back({value(s), value(s)});
        return out;
    }
    out.frames.reserve(samples.size() / channels);
    // Uses the first two channels of each group and drops an incomplete one at the end: five
    // stereo samples give two frames, and the fifth is left out.
    for (std::size_t i = 0; i + channels <= samples.size(); i += channels)
        out.frames.push_back({value(samples[i]), value(samples[i + 1])});
    return out;
}

// Takes archives that are already parsed and finds each sample in memory, so it reads no files
// itself.
std::expected<SampleBank, AudioError> decode_samples(std::span<const formats::Pk2> archives) {
    return decode_found(
        [&](std::string_view name) -> std::expected<std::optional<formats::ByteView>, AudioError> {
            return formats::Pk2::find(archives, name);
        });
}

std::expected<SampleBank, AudioError> load_samples(const std::filesystem::path& game_dir) {
    // Only the directories are read whole; each sample is read from its
    // archive, the first in search order that holds it.
    const auto heads = read_each_sound_archive(
        game_dir, [](const std::filesystem::path& path) { return formats::read_pk2_index(path); });
    if (!heads) return std::unexpected(AudioError::input_output(heads.error()));
    std::vector<std::pair<std::filesystem::path, formats::Pk2>> archives;
    archives.reserve(heads->size());
    for (std::size_t i = 0; i < heads->size(); ++i) {
        const auto& [path, head] = (*heads)[i];
        auto pk2 = formats::Pk2::parse_directory(head.bytes, head.size);
        // One directory that cannot be parsed fails the load, even that of an optional archive; i
        // is its position among the archives found.
        if (!pk2) return std::unexpected(AudioError::archive(i, pk2.error().message()));
        archives.emplace_back(path, std::move(*pk2));
    }
    return decode_found(
        [&](std::string_view name) -> std::expected<std::optional<formats::Bytes>, AudioError> {
            // Entries are matched by the hash of the name alone, computed once per sample before
            // the search.
            const std::uint32_t hash = formats::pk2_name_hash(name);
            for (const auto& [path, pk2] : archives)
                for (const formats::Pk2Entry& e : pk2.entries) {
                    if (e.hash != hash) continue;
                    // Entry offsets count from the start of the archive's data, so data_start is
                    // added to get the position in the file.
                    auto bytes = formats::read_pk2_entry(path, pk2.data_start + e.offset, e.length);
                    if (!bytes) return std::unexpected(AudioError::input_output(bytes.error()));
                    return std::move(*bytes);
                }
            // Not an error: decode_found leaves the slot null, and play_cue then stays silent for
            // that sample.
            return std::nullopt;
        });
}

// Does nothing when audio is not active, when the cue's row names no sample or when the sample was
// in no archive, so callers need not check first.
void Audio::play_cue(std::uint8_t cue) {
    if (!active) return;
    const SoundCue row = sound_cue(cue);
    // Also guards the index into the bank below, since sound_sample refuses numbers outside the
    // table.
    if (!sound_sample(row.sample)) return;
    const auto& slot = active->samples[row.sample];
    if (!slot) return;
    // A full effects track drops the cue; nobody is told.
    (void)active->engine->play_static(active->effects_track, slot,
                                      {volume_gain_db(row.volume), row.looped});
}

}  // namespace kelbo::audio
