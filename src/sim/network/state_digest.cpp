/*
 * Reduces the state of a network game to a digest of nine values, so that peers can tell whether
 * they still agree and roughly where they drifted apart. compute_state_digest runs FNV-1a over the
 * map's pools, state block, tiles and rules in a fixed order, and that order is part of the
 * result: a peer that fed the same data in another order would get another digest.
 * DailySnapshot::take pairs the digest with a cleaned copy of the map when the session keeps
 * saves. digest_diff_report then compares two snapshots, first by section and then, given both
 * copies, field by field. The wire functions carry the digest between peers as 64 bytes.
 */
#include "sim/network/state_digest.hpp"

#include <fmt/format.h>
#include <algorithm>

#include "formats/savefields/savefields.hpp"
#include "sim/core/fnv.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/network/net.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

using formats::HeaderBlock;
using formats::Map;
using formats::MapPool;
using formats::SlotPool;
using formats::StateBlock;

namespace {

// A running FNV-1a hash fed with little-endian values.
struct Fnv {
    std::uint64_t h = FNV_OFFSET;

    void byte(std::uint8_t b) { h = fnv1a64_byte(h, b); }
    void bytes(formats::ByteView b) { h = fnv1a64(h, b); }
    void text(std::string_view t) { h = fnv1a64(h, t); }
    void u32(std::uint32_t v) { h = fnv1a64_u32(h, v); }
    // The low half goes first, which keeps all eight bytes in little-endian order.
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    // The value passes through an unsigned type so that the shift brings in no sign bits: -2 feeds
    // FE, then FF.
    void i16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        byte(static_cast<std::uint8_t>(u));
        byte(static_cast<std::uint8_t>(u >> 8));
    }
};

// A deterministic text of all nine fields of a rule, in field order; the
// digest needs only that peers of one build render a rule alike.
std::string quoted(const std::string& s) {
    // Quotes and backslashes inside the text are escaped so that its end stays unambiguous and two
    // different rules cannot render alike by moving a quote: a"b becomes "a\"b".
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string rule_text(const formats::Rule& r) {
    auto bytes = [](const formats::Bytes& b) { return fmt::format("[{}]", fmt::join(b, ", ")); };
    auto blobs = std::string("[");
    for (std::size_t i = 0; i < r.raw_blobs.size(); ++i) {
        if (i) blobs += ", ";
        blobs += bytes(r.raw_blobs[i]);
    }
    blobs += "]";
    return fmt::format(
        "Rule {{ fixed: {}, condition: {}, tokens_a: [{}], tokens_b: [{}], message: {}, "
        "text2: {}, text3: {}, title: {}, raw_blobs: {} }}",
        bytes(r.fixed), quoted(r.condition), fmt::join(r.tokens_a, ", "),
        fmt::join(r.tokens_b, ", "), quoted(r.message), quoted(r.text2), quoted(r.text3),
        quoted(r.title), blobs);
}

// Starts from a fresh offset, so a pool's section depends on that pool alone and a difference
// points to it.
std::uint64_t hash_pool(const Map& map, MapPool which, bool with_links,
                        std::optional<RecordSkip> skip = std::nullopt) {
    return hash_slot_pool(FNV_OFFSET, map.pool(which), skip, with_links);
}

// Hashes the state block around the uncompared range. A block that ends before or inside the range
// gives only the bytes in front of it, and the tail is fed only when there are bytes past the
// range's end.
void hash_state_block(Fnv& f, formats::ByteView state) {
    f.bytes(state.first(std::min(state.size(), StateBlock::uncompared.at)));
    if (state.size() > StateBlock::uncompared.end())
        f.bytes(state.subspan(StateBlock::uncompared.end()));
}

std::string hex32(std::uint32_t v) {
    return fmt::format("0x{:08x}", v);
}

}  // namespace

std::uint64_t hash_slot_pool(std::uint64_t h, const SlotPool& pool, std::optional<RecordSkip> skip,
                             bool with_links) {
    Fnv f{h};
    f.u64(pool.slots);
    f.u64(pool.count);
    // Without links, two pools with equal records but a different list order or link arrays give
    // the same hash.
    if (with_links) {
        f.u32(pool.head);
        f.u32(pool.tail);
    }
    for (const auto& rec : pool.records) {
        f.u64(rec.id);
        formats::ByteView b = rec.bytes;
        // A record too short to hold the whole skip range is hashed in full. With a skip of [10,
        // 14), a 12-byte record goes in whole, while a 20-byte one gives bytes 0 to 9 and 14 to
        // 19.
        if (skip && skip->begin <= skip->end && b.size() >= skip->end) {
            f.bytes(b.first(skip->begin));
            f.bytes(b.subspan(skip->end));
        } else {
            f.bytes(b);
        }
    }
    f.bytes(pool.bitmap);
    if (with_links) {
        for (std::uint64_t id : pool.order)
            f.u32(static_cast<std::uint32_t>(id));
        for (std::uint16_t v : pool.next)
            f.u32(v);
        for (std::uint16_t v : pool.prev)
            f.u32(v);
    }
    return f.h;
}

StateDigest compute_state_digest(const World& world, const Map* map) {
    StateDigest d;
    const WorldSession* session = world.session ? &*world.session : nullptr;
    const std::uint64_t command_hash = session ? session->command_hash : 0;

    Fnv roster;
    if (session)
        for (const auto& peer : session->peers)
            roster.u32(peer.net_id);
    d.roster = roster.h;
    d.rng = world.seed_word;
    d.clock = static_cast<std::uint32_t>(world.clock);

    if (!map) {
        // Without a map the command hash is stored as it is, not run through FNV, and the pool
        // sections keep their default values.
        d.other = command_hash;
        return d;
    }

    d.companies = hash_pool(*map, MapPool::Companies, true);
    d.persons =
        hash_pool(*map, MapPool::Persons, true,
                  RecordSkip{PersonRecord::identity_bytes.at, PersonRecord::identity_bytes.end()});

    // The train extras continue the hash of the train pool, so a difference in an extra's cars or
    // route is reported under trains and not under other.
    Fnv trains{hash_pool(*map, MapPool::Trains, true)};
    for (const auto& extra : map->train_extras) {
        trains.u64(extra.train_id);
        trains.bytes(extra.cars);
        trains.bytes(extra.route);
    }
    d.trains = trains.h;
    d.industries = hash_pool(*map, MapPool::Objects, true);
    d.stations = hash_pool(*map, MapPool::Stations, true);

    // Pool78 is the one pool hashed without its links; normalised_save_copy evens out the same
    // links, so the field comparison does not list what the digest ignores.
    Fnv other{hash_slot_pool(FNV_OFFSET, map->pool(MapPool::Pool78), std::nullopt, false)};
    for (MapPool p :
         {MapPool::Structures, MapPool::Pool70, MapPool::Pool58, MapPool::Pool7c, MapPool::Pool80,
          MapPool::TrackPieces, MapPool::Places, MapPool::Territories, MapPool::Pool88})
        other.h = hash_slot_pool(other.h, map->pool(p), std::nullopt, true);
    hash_state_block(other, map->state);
    for (const auto& tile : map->tiles) {
        for (std::size_t i = 0; i < formats::TILE_SIZE; ++i) {
            std::uint8_t b = tile.bytes[i];
            // Only the one mark bit is dropped and the rest of the byte still counts: marks of
            // 0x35 are hashed as 0x15.
            if (i == formats::TileFields::marks.at)
                b = static_cast<std::uint8_t>(b & ~TILE_UNCOMPARED_MARK);
            other.byte(b);
        }
    }
    for (std::int16_t e : map->elevation)
        other.i16(e);
    for (const auto& rule : map->rules)
        other.text(rule_text(rule));
    if (world.sim) {
        for (const auto& entry : world.sim->roster) {
            other.u32(entry.person);
            other.byte(entry.level);
            other.byte(entry.flag);
        }
    }
    other.u64(command_hash);
    d.other = other.h;
    return d;
}

std::uint8_t digest_diff_bits(const StateDigest& a, const StateDigest& b) {
    std::uint8_t bits = 0;
    if (a.rng != b.rng) bits |= DIGEST_RNG;
    if (a.companies != b.companies) bits |= DIGEST_COMPANIES;
    if (a.persons != b.persons) bits |= DIGEST_PERSONS;
    if (a.trains != b.trains) bits |= DIGEST_TRAINS;
    if (a.industries != b.industries) bits |= DIGEST_INDUSTRIES;
    if (a.stations != b.stations) bits |= DIGEST_STATIONS;
    if (a.other != b.other) bits |= DIGEST_OTHER;
    // Clock and roster share a bit because the eight bits of the byte must cover nine digest
    // fields.
    if (a.roster != b.roster || a.clock != b.clock) bits |= DIGEST_CLOCK_ROSTER;
    return bits;
}

std::vector<std::string> digest_section_names(std::uint8_t bits) {
    // Entry i names the bit 1 << i, so this order must follow the DIGEST_ constants. Bits 0x41
    // give "rng" and "other".
    static constexpr std::array<const char*, 8> NAMES = {
        "rng", "companies", "persons", "trains", "industries", "stations", "other", "clock/roster"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (bits & (1u << i)) out.emplace_back(NAMES[i]);
    return out;
}

std::array<std::uint8_t, STATE_DIGEST_WIRE_LEN> digest_to_wire(const StateDigest& d) {
    std::array<std::uint8_t, STATE_DIGEST_WIRE_LEN> out{};
    // Two 4-byte values fill offsets 0 to 7 and seven 8-byte hashes follow from 8 to 63.
    // digest_from_wire reads the same offsets, so a change here must be made there too.
    formats::MutableByteView w = out;
    formats::store_le(w, 0, d.rng);
    formats::store_le(w, 4, d.clock);
    formats::store_le(w, 8, d.roster);
    formats::store_le(w, 16, d.companies);
    formats::store_le(w, 24, d.persons);
    formats::store_le(w, 32, d.trains);
    formats::store_le(w, 40, d.industries);
    formats::store_le(w, 48, d.stations);
    formats::store_le(w, 56, d.other);
    return out;
}

std::optional<StateDigest> digest_from_wire(formats::ByteView w) {
    if (w.size() != STATE_DIGEST_WIRE_LEN) return std::nullopt;
    StateDigest d;
    // Every offset lies inside the 64 bytes, so each load has a value.
    d.rng = formats::load_u32(w, 0).value_or(0);
    d.clock = formats::load_u32(w, 4).value_or(0);
    d.roster = formats::load_u64(w, 8).value_or(0);
    d.companies = formats::load_u64(w, 16).value_or(0);
    d.persons = formats::load_u64(w, 24).value_or(0);
    d.trains = formats::load_u64(w, 32).value_or(0);
    d.industries = formats::load_u64(w, 40).value_or(0);
    d.stations = formats::load_u64(w, 48).value_or(0);
    d.other = formats::load_u64(w, 56).value_or(0);
    return d;
}

std::vector<std::string> digest_diff_report(const DailySnapshot& mine,
                                            const DailySnapshot& theirs) {
    std::vector<std::string> lines;
    const std::uint8_t bits = digest_diff_bits(mine.digest, theirs.digest);
    // This line is written even when the digests agree; its group list is then empty.
    lines.push_back(fmt::format("minute {} vs {}; groups: {}", mine.minute, theirs.minute,
                                fmt::join(digest_section_names(bits), ", ")));
    // The rng section holds the seed word itself and not a hash of it, so both values are worth
    // printing.
    if (mine.digest.rng != theirs.digest.rng)
        lines.push_back(
            fmt::format("rng: {} | {}", hex32(mine.digest.rng), hex32(theirs.digest.rng)));
    if (mine.save && theirs.save) {
        auto side = [](const std::optional<formats::SaveFieldValue>& v) {
            // A field that only one of the two saves has still gets a line, with <absent> on the
            // other side.
            return v ? formats::to_string(*v) : std::string("<absent>");
        };
        const formats::SaveDiffList diffs = formats::savefields_diff(
            *mine.save, *theirs.save, {.max_fields = SAVE_DIFF_LIMIT, .unnoted_only = true});
        for (const auto& diff : diffs.fields)
            lines.push_back(fmt::format("{}: {} | {}", diff.path, side(diff.a), side(diff.b)));
        if (diffs.more > 0)
            lines.push_back(fmt::format("... and {} more fields differ", diffs.more));
    }
    return lines;
}

Map normalised_save_copy(const Map& map) {
    Map copy = map;
    // The range is zeroed only as far as the state block reaches, so a block that ends inside it
    // is handled as well.
    if (copy.state.size() > StateBlock::uncompared.at) {
        const std::size_t end = std::min(copy.state.size(), StateBlock::uncompared.end());
        std::fill(copy.state.begin() + StateBlock::uncompared.at, copy.state.begin() + end, 0);
    }
    for (auto& rec : copy.pool(PersonRecord::pool).records) {
        const auto p = record_span<PersonRecord>(copy, rec.bytes);
        if (p.has(PersonRecord::identity)) p.set(PersonRecord::identity, 0);
    }
    // The links of this pool are left out of the digest. Head, tail and link arrays become zero
    // and the order is sorted, so two peers that hold the same ids in a different order compare
    // equal.
    SlotPool& anim = copy.pool(MapPool::Pool78);
    anim.head = 0;
    anim.tail = 0;
    std::fill(anim.next.begin(), anim.next.end(), 0);
    std::fill(anim.prev.begin(), anim.prev.end(), 0);
    anim.order.sort();
    // The local player's company and one more per-computer header word.
    // Each word is cleared only when the header reaches past its end.
    const auto header = header_block(copy);
    const std::size_t n = copy.header.size();
    // The first branch clears both words after checking only local_company, so it relies on
    // local_word lying before it. The second branch serves a header that ends between the two.
    if (n > HeaderBlock::local_company.at + 4) {
        header.set(HeaderBlock::local_company, 0);
        header.set(HeaderBlock::local_word, 0);
    } else if (n > HeaderBlock::local_word.at + 4) {
        header.set(HeaderBlock::local_word, 0);
    }
    return copy;
}

DailySnapshot DailySnapshot::take(const World& world, const Map* map) {
    DailySnapshot snap;
    snap.digest = compute_state_digest(world, map);
    snap.minute = static_cast<std::uint32_t>(world.clock);
    // Without a map, a session or its keep_saves setting the snapshot holds only digest and
    // minute, and a report made from it has no field lines.
    if (map && world.session && world.session->keep_saves) snap.save = normalised_save_copy(*map);
    return snap;
}

}  // namespace kelbo::sim
