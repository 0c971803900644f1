// Writes the seed corpora of the harnesses whose inputs are laid out by the
// fuzz input readers (folders, archive lists) from the project's own writers
// of classic files:
//   fuzz_write_seeds fuzz/corpus
// rewrites fuzz/corpus/{music,video,sfx,artwork,net_message}, adds the
// record-code seeds to fuzz/corpus/exe and the damaged saves of the test
// installation's game to the corpora of the harnesses that run a World.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "../folder_input.hpp"
#include "../input_reader.hpp"
#include "formats/exe/data_image.hpp"
#include "net/codec/message.hpp"
#include "render/assets.hpp"
#include "support/classic_art_kit.hpp"
#include "support/exe_image_builder.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/interface_art_kit.hpp"
#include "support/latin1.hpp"
#include "support/pk2_writer.hpp"

namespace {

using namespace kelbo;
using fuzz::FolderEntry;
using Bytes = std::vector<std::uint8_t>;

namespace fs = std::filesystem;

// Every write_* function below lays out an input as bytes and hands it over here, one file per
// seed. The folder is created on first use and an existing file of that name is replaced, so a
// second run gives the same set of names. Empty bytes still give a file of length zero, which is
// what the "empty" seeds are.
void write_seed(const fs::path& folder, std::string_view name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Truncated to the first `n` bytes.
Bytes cut(Bytes bytes, std::size_t n) {
    // The minimum keeps resize from growing a short input with zeros: 3 bytes cut to 17 stay 3
    // bytes.
    bytes.resize(std::min(n, bytes.size()));
    return bytes;
}

// No terminating zero is added. A string literal passed here becomes a view that ends at its first
// zero byte, so data with zeros inside has to be written as Bytes.
Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Copies byte for byte without any character conversion, so a Latin-1 name keeps its single high
// bytes inside a FolderEntry path.
std::string from_bytes(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// --- music: steps, then the folder --------------------------------------

Bytes music_seed(std::string_view steps, const std::vector<FolderEntry>& entries) {
    // The steps go in before the folder, and the harness has to take the pieces in this same
    // order. A change of order here makes every music seed mean something else.
    Bytes out;
    fuzz::put_piece8(out, steps);
    fuzz::put_folder(out, entries);
    return out;
}

void write_music(const fs::path& to) {
    // The 11 counts the bytes of the literal without its terminating zero, so it has to change
    // together with the literal.
    const std::string steps = std::string("\x08\x01\x02\x03\x10\x11\x0b\x04\x21\x02\x03", 11);
    // The track names mix .mp3, .MP3 and .mP3 and stand out of alphabetical order, with one .txt
    // file among them, so matching of extensions and sorting both have something to work on.
    write_seed(to, "titles_and_themes",
               music_seed(steps, {{"data2/Title.mp3", text_bytes("ID3")},
                                  {"data2/cajun.mp3"},
                                  {"data2/Western.MP3"},
                                  {"data2/banjo.mP3"},
                                  {"data2/notes.txt"},
                                  {"data2/Reel.mp3"}}));
    // Names at the edge of what counts as a track: a folder called dir.mp3, an extension with no
    // stem, a stem with no extension and a stem of 41 letters. The accented name is given as UTF-8
    // (C3 A9) and stored as the one Latin-1 byte E9; the last name holds FF FE, which is not valid
    // UTF-8.
    write_seed(to, "odd_entries",
               music_seed(steps, {{"data2/dir.mp3", {}, true},
                                  {"data2/.mp3"},
                                  {"data2/noext"},
                                  {"data2/" + std::string(41, 'a') + ".mp3"},
                                  {"data2/" + from_bytes(support::to_latin1("Caf\xc3\xa9.mp3"))},
                                  {"data2/broken\xff\xfe.mp3"}}));
    // Numbering runs from 100 to 161, so all 62 names have three digits and their byte order is
    // also their numeric order. That is two tracks more than sixty.
    std::vector<FolderEntry> many;
    for (int i = 0; i < 62; ++i)
        many.push_back({"data2/track" + std::to_string(100 + i) + ".mp3"});
    write_seed(to, "over_sixty", music_seed(steps, many));
    write_seed(to, "one_track", music_seed("\x01\x03\x03\x02\x00", {{"data2/a.mp3"}}));
    // Only data/ exists here, while the next seed has data2 as a plain file instead of a folder:
    // two different ways for the music folder to be unusable.
    write_seed(to, "no_music_folder", music_seed("", {{"data/KB3.PK2"}}));
    write_seed(to, "music_folder_a_file", music_seed("\x01", {{"data2", text_bytes("x")}}));
    write_seed(to, "empty", {});
}

// --- video: the asked name, the probe output, then the folder -------------

Bytes video_seed(std::string_view name, std::string_view probe,
                 const std::vector<FolderEntry>& entries) {
    // The asked name comes first, then the probe text, then the folder. The probe text is canned
    // output, so no probing program is needed to reach the code that parses it.
    Bytes out;
    fuzz::put_piece8(out, name);
    fuzz::put_piece8(out, probe);
    fuzz::put_folder(out, entries);
    return out;
}

void write_video(const fs::path& to) {
    // The asked name is "intro" but the file is INTRO.SMK, so it is found only if case is ignored.
    // The neighbours share either the stem or the extension, not both.
    write_seed(
        to, "found_fraction",
        video_seed(
            "intro", "640,480,15/1\n",
            {{"anim/INTRO.SMK", text_bytes("SMK2")}, {"anim/intro.txt"}, {"anim/other.smk"}}));
    // The rate is a decimal instead of a fraction, with blanks around the fields and a CR LF at
    // the end.
    write_seed(to, "found_decimal",
               video_seed("Ending", " 320,200,12.5 \r\n", {{"anim/ending.Smk"}}));
    // The probe text is well formed, with 30000/1001 being about 29.97, but the matching name
    // belongs to a folder and not to a file.
    write_seed(to, "folder_named_like_video",
               video_seed("win", "1024,768,30000/1001", {{"anim/win.smk", {}, true}}));
    // The rate 0/0 has no quotient, and neither file has both the stem "lose" and the extension.
    write_seed(to, "no_extension", video_seed("lose", "8,8,0/0", {{"anim/lose"}, {"anim/.smk"}}));
    write_seed(to, "no_anim_folder", video_seed("intro", "640,480", {{"data/intro.smk"}}));
    write_seed(to, "anim_a_file", video_seed("intro", "a,b,c", {{"anim", text_bytes("x")}}));
    // 4294967296 is 2 to the 32nd, one more than an unsigned 32-bit number holds, and 1e40 is
    // beyond the range of a float though not of a double.
    write_seed(to, "huge_numbers",
               video_seed("x", "4294967296,1,1e40", {{"anim/x.smk"}, {"anim/y.smk"}}));
    // Both parts are negative, so the quotient is a positive 5: a check of the result alone does
    // not notice the signs.
    write_seed(to, "negative_rate", video_seed("x", "16,16,-5/-1", {}));
    // Each ordered comparison with NaN is false, so a test such as rate <= 0 does not catch it.
    write_seed(to, "nan_rate", video_seed("x", "640,480,nan", {}));
    write_seed(to, "extra_fields", video_seed("x", "640,480,25,1,2,3", {}));
    write_seed(to, "empty", {});
}

// --- sfx: archives in search order ---------------------------------------

Bytes pcm16(std::size_t n, std::int16_t v) {
    // Gives n equal samples as 2n bytes, low byte first. For example -32768 becomes 00 80 and
    // 16384 becomes 00 40.
    Bytes b;
    for (std::size_t i = 0; i < n; ++i) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return b;
}

Bytes archives_seed(const std::vector<Bytes>& archives) {
    // Position is search order, the first archive being searched first. An empty archive still
    // gets its own piece and so keeps the later ones in their places.
    Bytes out;
    for (const Bytes& a : archives)
        fuzz::put_piece32(out, a);
    return out;
}

void write_sfx(const fs::path& to) {
    using support::write_pk2;
    // Names are in mixed case on purpose: the patch in the next seed but one spells BUTTU61M.RAW
    // in lower case. Sizes range from 64 samples down to a single one.
    const Bytes base = write_pk2({{"BUTTU61M.RAW", pcm16(64, 16384)},
                                  {"buttd61m.raw", pcm16(3, -32768)},
                                  {"clock82m.raw", Bytes{0, 128, 255, 1}},
                                  {"flyby61m.raw", pcm16(1, 1)},
                                  {"other.raw", pcm16(2, 5)}});
    write_seed(to, "base_only", archives_seed({base}));
    // The patch comes first, so its 4 samples should win over the base's 64 for the same name. The
    // empty piece between them stands for a slot without an archive.
    write_seed(to, "patch_overrides",
               archives_seed({write_pk2({{"buttu61m.raw", pcm16(4, -1)}}), Bytes{}, base}));
    // Three bytes are an odd count, so they cannot be a whole number of 16-bit samples.
    write_seed(to, "partial_frame", archives_seed({write_pk2({{"scrol61m.raw", Bytes{1, 2, 3}}})}));
    write_seed(to, "empty_sample", archives_seed({write_pk2({{"chug161m.raw", Bytes{}}})}));
    // The first archive ends after 17 bytes. The sound harness keeps only the archives that parse
    // and reads on, so the whole copy behind it is still reached.
    write_seed(to, "broken_archive", archives_seed({cut(base, 17), base}));
    // Four archives are the most the sound harness takes, and each of the first three brings a
    // name of its own.
    write_seed(to, "four_archives",
               archives_seed({write_pk2({{"whis161m.raw", pcm16(2, 7)}}),
                              write_pk2({{"whis261m.raw", pcm16(2, 7)}}),
                              write_pk2({{"whis361m.raw", pcm16(2, 7)}}), base}));
    write_seed(to, "empty", {});
}

// --- artwork: the archive set's four archives -----------------------------

Bytes base_archive_seed(const support::ClassicArtKit& kit) {
    // The three empty pieces put the kit into the fourth and last slot, the base archive, where
    // files in any earlier archive would hide its own.
    return archives_seed({Bytes{}, Bytes{}, Bytes{}, kit.archive()});
}

// The interface kit's files whose names start with one of the prefixes,
// with the palette file.
support::ClassicArtKit kit_part(const support::ClassicArtKit& full,
                                std::initializer_list<std::string_view> prefixes) {
    support::ClassicArtKit part;
    for (const auto& f : full.files) {
        // The palette is taken whatever the prefixes are, so a caller that wants a kit without it
        // has to remove it afterwards, as the palette_missing seed does.
        bool wanted = f.name == "PALT0000.PAL";
        // Prefixes are compared with case, and a dot can be part of one: "brlogo." takes
        // brlogo.imb but not the names starting with brlogo0, which belong to the logos seed.
        for (const auto p : prefixes)
            wanted = wanted || f.name.starts_with(p);
        if (wanted) part.add(f.name, f.data);
    }
    return part;
}

void write_artwork(const fs::path& to) {
    const support::ClassicArtKit full = support::interface_art_kit();
    write_seed(to, "setup_screens", base_archive_seed(kit_part(full, {"setup", "mainbut"})));
    write_seed(to, "dialogs",
               base_archive_seed(kit_part(
                   full, {"eagled", "paper", "yearend", "winlose", "credits", "hiscore"})));
    write_seed(to, "logos", base_archive_seed(kit_part(full, {"brlogo0", "brplyr0"})));
    write_seed(to, "editor_tools", base_archive_seed(kit_part(full, {"bp"})));
    write_seed(
        to, "main_window",
        base_archive_seed(kit_part(full, {"mw", "maintab", "compass", "brlogo.", "mainmisc"})));
    // The station view's backgrounds are only looked for here: a stand-in
    // keeps the seed small.
    support::ClassicArtKit buy =
        kit_part(full, {"trainbuy", "buildbuy", "trainblb", "side", "bpaddstn", "bm", "cr1"});
    buy.add("sdmbkg1.imb", Bytes{0});
    write_seed(to, "buy_windows", base_archive_seed(buy));
    // The same readers over pictures a few pixels in size, which the
    // fuzzer mutates far faster than the kit's full-size ones.
    using support::kit_picture_frames;
    using support::KitPicture;
    support::ClassicArtKit small_main;
    // This kit starts empty instead of coming from kit_part, so the palette has to be added by
    // hand.
    small_main.add("PALT0000.PAL", support::kit_palette_file(0));
    small_main.add(
        "mwfrme.imb",
        support::kit_picture_file(
            {KitPicture{.width = 8, .height = 8}, KitPicture{.width = 4, .height = 4},
             KitPicture{.width = 1024, .height = 2}, KitPicture{.width = 1024, .height = 2}}));
    small_main.add("mwfrma.imb", kit_picture_frames(3, 6, 6));
    small_main.add("maintab.imb", kit_picture_frames(4, 6, 4));
    std::vector<std::optional<KitPicture>> compass;
    // The offsets cycle through 5 and 3 values, so frames 0 to 14 all have different pairs and 15
    // to 19 repeat the first five. Frame 7, for example, gets offsets 2 and 1.
    for (int k = 0; k < 20; ++k)
        compass.push_back(
            KitPicture{.width = 4, .height = 4, .offset_x = k % 5, .offset_y = k % 3});
    small_main.add("compass.imb", support::kit_picture_file(compass));
    small_main.add("brlogo.imb", kit_picture_frames(1, 8, 4));
    small_main.add("mainmisc.imb", kit_picture_frames(3, 4, 4));
    write_seed(to, "main_window_small", base_archive_seed(small_main));

    support::ClassicArtKit small_buy;
    small_buy.add("PALT0000.PAL", support::kit_palette_file(0));
    // All 29 frames share one small size except frame 6, which is made larger just below, so the
    // frames are not interchangeable.
    std::vector<std::optional<KitPicture>> trainbuy(29, KitPicture{.width = 4, .height = 4});
    trainbuy[6] = KitPicture{.width = 12, .height = 8, .seed = 6};
    small_buy.add("trainbuy.imb", support::kit_picture_file(trainbuy));
    // Both windows get the same controls, and these point at trainbuy.imb even in buildbuy.win.
    for (const char* name : {"trainbuy.win", "buildbuy.win"})
        small_buy.add(name, support::kit_window(
                                32, 48,
                                {support::kit_picture_control("trainbuy.imb", 0, 1, 2),
                                 support::kit_picture_control("trainbuy.imb", 1, 6, 8),
                                 support::kit_picture_control("trainbuy.imb", 7, 3, 4, 0, 1)}));
    small_buy.add("trainblb.imb", kit_picture_frames(6, 4, 4));
    small_buy.add("side11_8.imb", kit_picture_frames(139, 2, 2));
    small_buy.add("buildbuy.imb", kit_picture_frames(2, 6, 4));
    small_buy.add("bpaddstn.imb", kit_picture_frames(7, 6, 4));
    small_buy.add("bmstatna.imb", kit_picture_frames(1, 4, 4));
    small_buy.add("cr1BOXCR.imb",
                  support::kit_sprite_file({.groups = 4, .width = 6, .height = 4, .palette = 0}));
    write_seed(to, "buy_windows_small", base_archive_seed(small_buy));

    support::ClassicArtKit no_palette = kit_part(full, {"brlogo0", "setup"});
    // Has to follow kit_part, which puts the palette into every kit it returns.
    no_palette.remove("PALT0000.PAL");
    write_seed(to, "palette_missing", base_archive_seed(no_palette));
    // A patch archive whose picture is cut short hides the base's.
    const support::ClassicArtKit part = kit_part(full, {"setup", "eagled"});
    // The interface kit must contain setup.imb: the iterator is dereferenced below to get the
    // picture's bytes.
    const auto setup = std::find_if(part.files.begin(), part.files.end(),
                                    [](const auto& f) { return f.name == "setup.imb"; });
    // The patch sits in the first slot with only the first 40 bytes of setup.imb, while the whole
    // picture stays in the base archive in the fourth.
    write_seed(to, "patch_cut_picture",
               archives_seed({support::write_pk2({{"setup.imb", cut(setup->data, 40)}}), Bytes{},
                              Bytes{}, part.archive()}));
    // Just one piece is written, so the input ends after the first slot, unlike the other seeds,
    // which fill in empty pieces for the missing archives.
    write_seed(to, "broken_archive", archives_seed({cut(part.archive(), 30)}));
    write_seed(to, "empty", {});
}

// --- exe: record codes ----------------------------------------------------

void write_exe(const fs::path& to) {
    // Gives the virtual address of a row's code field: the row's address plus the field's offset
    // within the record.
    const auto code_at = [](std::uint32_t row) {
        return formats::car_row_va(row) + static_cast<std::uint32_t>(formats::CAR_CODE);
    };
    test::ExeImageBuilder codes;
    codes.set_bytes(code_at(0), text_bytes("BOXCR"));
    codes.set_bytes(code_at(1), text_bytes("COALC"));
    // Bytes that are not valid UTF-8: FF never occurs in it, C3 wants a continuation byte but is
    // followed by 28, and E2 82 is a three-byte sequence missing its last byte.
    codes.set_bytes(code_at(2), Bytes{0xFF, 0xC3, 0x28, 0xE2, 0x82});
    // A zero in the middle, with B after it, shows whether reading stops there. F0 9F begins a
    // four-byte UTF-8 sequence that never ends.
    codes.set_bytes(code_at(174), Bytes{'A', 0, 'B', 0xF0, 0x9F});
    write_seed(to, "record_codes.exe", codes.file());
    test::ExeImageBuilder split;
    split.set_bytes(code_at(7), text_bytes("TANKR"));
    // The section boundary falls inside the code, with TAN before it and KR after it, so a reader
    // that expects the field within one section fails here.
    split.split_at(code_at(7) + 3);
    write_seed(to, "record_code_across_sections.exe", split.file());
}

// --- net_message: one encoded message each --------------------------------

void write_net_message(const fs::path& to) {
    using net::NetMessage;
    namespace msg = net::msg;
    namespace wc = sim::cmd;
    // This command and the vote are used alone or in a batch and again in the snapshot's schedule,
    // so one change here reaches several seeds.
    const sim::WorldCommand lay_track{wc::Build{
        sim::BuildCommand{sim::build_cmd::LayTrack{1, 2, 3, 4, 5, 0, 4, true, false, 0}}}};
    const sim::WorldCommand vote{
        wc::Finance{sim::FinanceCommand{sim::finance_cmd::MergerVote{1, 2, true}}}};
    const sim::WorldCommand joined{wc::NetPlayerJoined{2, 7, 3, sim::Name31{'B', 'o'}}};
    const std::vector<net::PeerInfo> players = {{"Ann", "127.0.0.1:4000", 1, 7},
                                                {"Bo", "127.0.0.1:4001", 2, 1}};
    const sim::StateDigest digest{1, 1440, 2, 3, 4, 5, 6, 7, 8};

    // The times are whole days of 1440 minutes: the clock at 1440, until_minute at 2880 and
    // announced_until at 4320. The scheduled entries carry 2000 and 2100, between the first two.
    net::SnapshotRecord record;
    record.world.save = Bytes{0x48, 0x23, 0, 0, 0xff};
    record.world.clock = 1440;
    record.world.speed = 2;
    record.world.peers = {{"Ann", 1, 7}, {"Bo", 2, 1}};
    record.world.roster = {{10, 1, 2}, {11, 2, 1}};
    record.players = players;
    record.host_id = 1;
    record.your_id = 2;
    record.applied_seq = 3;
    record.until_minute = 2880;
    record.announced_until = 4320;
    record.scheduled = {{lay_track, 2000, 1}, {vote, 2100, 2}};

    // Seeds go through the real encoder, so after a change of the message layout a new run brings
    // them up to date. The byte lists at the end of this function do not follow and need editing
    // by hand.
    const auto seed = [&](std::string_view name, const NetMessage& message) {
        write_seed(to, name, message.encode());
    };
    seed("hello_joiner", NetMessage{msg::Hello{1, 0x1234, 7, "Ann", "127.0.0.1:4000", {}}});
    seed("hello_member", NetMessage{msg::Hello{1, 0x1234, 1, "Bo", "mem:2", 2}});
    seed("welcome", NetMessage{msg::Welcome{2, 1, true, players}});
    seed("refuse", NetMessage{msg::Refuse{"the game is full"}});
    seed("roster", NetMessage{msg::Roster{1, players}});
    seed("command", NetMessage{msg::Command{lay_track}});
    seed("command_batch",
         NetMessage{msg::CommandBatch{{{1, lay_track}, {2, vote}, {1, joined}}, 4, 1440, 2880}});
    seed("keep_alive", NetMessage{msg::KeepAlive{}});
    seed("probe", NetMessage{msg::Probe{}});
    seed("leave", NetMessage{msg::Leave{}});
    seed("ping", NetMessage{msg::Ping{1000}});
    seed("pong", NetMessage{msg::Pong{1000}});
    seed("state_check", NetMessage{msg::StateCheck{1440, digest}});
    seed("state_mismatch", NetMessage{msg::StateMismatch{1440, digest, 0x0a}});
    seed("state_report", NetMessage{msg::StateReport{1440, digest, Bytes{1, 2, 3}}});
    seed("snapshot_join", NetMessage{msg::Snapshot(net::SnapshotKind::Join, record)});
    seed("snapshot_loaded", NetMessage{msg::SnapshotLoaded{}});
    seed("host_change", NetMessage{msg::HostChange{2}});
    seed("chat", NetMessage{msg::Chat{"[MP_APPROVE:2]"}});
    seed("link_key", NetMessage{msg::LinkKey{}});
    seed("seat_claim", NetMessage{msg::SeatClaim{}});
    sim::SeatTokenHash key_hash;
    key_hash.bytes.fill(0x5a);
    // The numbers 10 and 11 are those of the snapshot's roster above. One entry has a filled hash,
    // the other a default one.
    seed("seat_key_list", NetMessage{msg::SeatKeyList{{{10, key_hash}, {11, {}}}}});
    // Refused ones: a wrong magic, a batch announcing too many commands, a
    // seat key list announcing more keys than a game has persons.
    write_seed(to, "hello_wrong_magic", Bytes{1, 'K', 'B', '3', 'X', 1, 0});
    // The last four bytes, low byte first, are 0x000186a1 or 100001. No commands follow, so the
    // count has to be refused before anything is reserved or read for it.
    write_seed(to, "batch_too_large",
               Bytes{8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xa1, 0x86, 1, 0});
    // After the first byte the count, low byte first, is 0x0101 or 257, again with nothing behind
    // it.
    write_seed(to, "seat_keys_too_many", Bytes{44, 1, 1, 0, 0});
}

// --- saved_game, snapshot, new_game: the example game damaged -------------

void write_sim_faults(const fs::path& corpus) {
    // Every car's last emission just below minute 0: once emitted once an
    // interval from minute 0 to the clock.
    const Bytes stamps =
        support::synthetic_save_with_cars([](sim::RecordSpan<sim::CarRecord> c, std::size_t) {
            c.set(sim::CarRecord::last_emission, -1);
        });
    // The first car names no train: refused on load, as it cannot step.
    const Bytes no_train =
        support::synthetic_save_with_cars([](sim::RecordSpan<sim::CarRecord> c, std::size_t i) {
            // Only the car at index 0 is changed; the others keep what the synthetic save gave
            // them.
            if (i == 0) c.set(sim::CarRecord::train, 999);
        });
    // A megabyte each: the refusal once, the run in every harness.
    for (const char* name : {"saved_game", "snapshot", "new_game"})
        write_seed(corpus / name, "car_emission_stamp_below_zero", stamps);
    write_seed(corpus / "saved_game", "car_naming_no_train", no_train);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path corpus(argv[1]);
    // Clearing first keeps seeds that were renamed or dropped from lingering, but it also deletes
    // anything else in these five folders, such as inputs a fuzzer added. The exe, saved_game,
    // snapshot and new_game folders are left out because this program only adds to them. A folder
    // that does not exist yet is no error for remove_all.
    for (const char* name : {"music", "video", "sfx", "artwork", "net_message"})
        fs::remove_all(corpus / name);
    write_music(corpus / "music");
    write_video(corpus / "video");
    write_sfx(corpus / "sfx");
    write_artwork(corpus / "artwork");
    write_exe(corpus / "exe");
    write_net_message(corpus / "net_message");
    write_sim_faults(corpus);
    return 0;
}
