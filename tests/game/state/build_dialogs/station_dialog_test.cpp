// The station dialog and the building purchase on the tree: the empty frame
// without a game, "Buy buildings" by owner and scenario, the improvement
// bits as the picture takes them, the picture composed once per change, the
// purchase rows, the detail and its cost lines; and the small byte readers.
#include "game/state/build_dialogs/station_dialog.hpp"

#include <gtest/gtest.h>

#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/info/money.hpp"
#include "game/state/build_dialogs/classic_bytes.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "support/data_image_builder.hpp"
#include "support/interface_art_kit.hpp"

#include "build_dialogs_fixture.hpp"

namespace kelbo::game {
namespace {

// Both dialogs are drawn from live game state: station(k) gives a writable view of a record, and
// the next draw picks up whatever was set through it. Its argument is a position in `stations`,
// whereas dialog() takes the station's id.
struct StationDialogGame : FleetGame {
    explicit StationDialogGame(const Fixture& f) : FleetGame(fleet_game(f, 6)) {
        app.lang = Lang::create(std::nullopt, {}, "en");
        app.window_width = 1280;
        app.window_height = 620;
    }
    sim::Sim& sim() { return *app.game()->world.sim; }
    sim::RecordSpan<sim::StationRecord> station(std::size_t k) {
        return *sim::find_record_mut<sim::StationRecord>(sim().map, stations[k]);
    }
    ui::UiTree dialog(std::uint32_t id) {
        ui::UiTree t(100);
        draw_station_dialog(app, t, id);
        return t;
    }
    ui::UiTree purchase(const BuildingPurchaseDialog& d) {
        ui::UiTree t(100);
        draw_building_purchase(app, t, d);
        return t;
    }
    // Improvements 0 .. n - 1 on offer from 1850 to 1900 at 1,000 + 100 i.
    void offer_improvements(std::uint32_t n) {
        test::ClassicDataWriter data;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Rows lie 27 bytes apart and start with the price, followed by the first and the last
            // year. Improvement 2 gets 1000 + 200 = 1200 at the table's address plus 54.
            const std::uint32_t va = 0x5500CF + 27 * i;
            data.set_u32(va, 1000 + 100 * i).set_u32(va + 4, 1850).set_u32(va + 8, 1900);
            data.set_u32(va + 12, 1);
        }
        // Replaces the whole image, so a second call with a smaller n would not keep the earlier
        // rows.
        app.data_tables->data_image = *formats::DataImage::from_bytes(data.data());
    }
};

// Drawing must cope with two gaps: a running game whose tables are gone, and an app with no game
// at all. Both leave one node, the frame.
TEST(StationDialog, TheFrameAloneWithoutAGameOrItsTables) {
    Fixture f;
    App none = running(f);
    none.data_tables.reset();
    ui::UiTree tree(100);
    draw_station_dialog(none, tree, 1);
    EXPECT_EQ(tree.nodes.size(), 1u);
    App menu = Fixture().app();
    ui::UiTree front(100);
    draw_station_dialog(menu, front, 1);
    EXPECT_EQ(front.nodes.size(), 1u);
}

TEST(StationDialog, BuyBuildingsByOwnerAndScenario) {
    Fixture f;
    const struct {
        const char* name;
        bool own;
        std::uint8_t allowed;
        // A block cut to 464 bytes counts as not allowing improvements, although the flag was set
        // to 1 just before the cut.
        std::size_t state_size;  // 0: as it is
        bool enabled;
    } cases[] = {
        {"own, allowed", true, 1, 0, true},
        {"another company's", false, 1, 0, false},
        {"not in this scenario", true, 0, 0, false},
        {"a state block of 464 bytes", true, 1, 464, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StationDialogGame g(f);
        formats::Map& map = g.sim().map;
        sim::state_block(map).set(formats::StateBlock::allow_improvements, c.allowed);
        if (c.state_size) map.state.resize(c.state_size);
        const std::uint32_t id = c.own ? g.stations[0] : g.stations[0] + 1;
        // Confirms that the id after the first station really belongs to someone else; otherwise
        // the case would test nothing about ownership.
        ASSERT_EQ(sim::find_record<sim::StationRecord>(map, id)->get(sim::StationRecord::owner) ==
                      g.company,
                  c.own);
        const ui::UiTree tree = g.dialog(id);
        EXPECT_EQ(widget_of<ui::Button>(tree, 5100)->enabled, c.enabled);
        EXPECT_TRUE(widget_of<ui::Button>(tree, 5199)->enabled);
    }
}

// Some bits exclude each other and others are derived. Bit 14 is in all the results. Bits 12, 13,
// 24 and 25 are dropped from the input when the track is plain, and come from the track flags
// instead: flag 1 gives bit 13, flag 0x10 gives bit 23, and both together also give bit 24.
TEST(StationDialog, ImprovementBitsAsThePictureTakesThem) {
    // The masks are combined as 0x01 | 0x10 = 0x11 in `both`, which brings out the bits that need
    // more than one track flag.
    const StationTrackFlags plain{}, f0{1, false}, f4{0x10, true}, both{0x11, true};
    const struct {
        std::uint32_t bits;
        StationTrackFlags track;
        std::uint32_t want;
    } cases[] = {
        {0b0111, plain, 0b0100 | 1u << 14},  // 2 clears 0 and 1
        {0b0011, plain, 0b0010 | 1u << 14},  // 1 clears 0
        {1u << 13 | 1u << 24 | 1u << 12 | 1u << 25, plain, 1u << 14},
        {0, f0, 1u << 13 | 1u << 14},
        {0, f4, 1u << 14 | 1u << 23},
        {0, both, 1u << 13 | 1u << 14 | 1u << 23 | 1u << 24},
        {1u << 21, both,
         1u << 12 | 1u << 13 | 1u << 14 | 1u << 21 | 1u << 23 | 1u << 24 | 1u << 25},
        {1u << 5 | 1u << 6, plain, 1u << 6 | 1u << 14 | 1u << 26},
        {1u << 7, plain, 1u << 7 | 1u << 14 | 1u << 26},
        {1u << 15 | 1u << 16, plain, 1u << 15 | 1u << 14 | 1u << 27},
        {1u << 16, plain, 1u << 16 | 1u << 14 | 1u << 27},
        {1u << 3 | 1u << 4, plain, 1u << 3 | 1u << 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalised_improvement_bits(c.bits, c.track), c.want) << std::hex << c.bits;
}

// The uploads are not drained between draws, so their count is the number of times the picture was
// composed: one after the first draw, still one after the resize, two after the new improvement.
TEST(StationDialog, ThePictureIsComposedOncePerChangeOfItsKey) {
    Fixture f;
    StationDialogGame g(f);
    const auto kit = support::interface_art_kit();
    g.app.artwork = load_artwork(archives_of(kit));
    g.app.archives = std::make_shared<const ArchiveSet>(archives_of(kit));
    // The canvas handle is dereferenced below, so loading the art must have produced it.
    ASSERT_TRUE(g.app.artwork.images.station_view_canvas);
    // The station's building, of variant 2.
    formats::Map& map = g.sim().map;
    const auto building =
        *sim::pool_alloc(map, sim::IndustryRecord::pool,
                         formats::Bytes(map.pool(sim::IndustryRecord::pool).record_size, 0));
    sim::find_record_mut<sim::IndustryRecord>(map, building)
        ->set(sim::IndustryRecord::architecture, 2);
    g.station(0).set(sim::StationRecord::building, static_cast<std::int32_t>(building));
    g.station(0).set(sim::StationRecord::scenery_class, 4);

    const ui::UiTree first = g.dialog(g.stations[0]);
    ASSERT_EQ(g.app.image_uploads.size(), 1u);
    EXPECT_EQ(g.app.image_uploads[0].image, *g.app.artwork.images.station_view_canvas);
    // The key joins the station's scenery class 4, its building's variant 2 and the normalised
    // bits. It is compared in full, because a part left out of it would let a stale picture stay
    // on screen.
    EXPECT_EQ(g.app.game()->caches.station_view_key,
              (StationViewKey{
                  4, 2,
                  normalised_improvement_bits(
                      0, station_track_flags(g.sim(), static_cast<std::int32_t>(g.stations[0])))}));
    EXPECT_TRUE(std::ranges::any_of(first.nodes, [&](const ui::UiNode& n) {
        const auto* i = std::get_if<ui::Image>(&n.widget);
        return i && i->image == *g.app.artwork.images.station_view_canvas;
    }));
    // A resize draws the same picture: nothing composed.
    g.app.window_width = 1600;
    g.app.window_height = 900;
    g.dialog(g.stations[0]);
    EXPECT_EQ(g.app.image_uploads.size(), 1u);
    // A new improvement is a new picture.
    g.station(0).set(sim::StationRecord::improvements, 1 << 3);
    g.dialog(g.stations[0]);
    EXPECT_EQ(g.app.image_uploads.size(), 2u);
    // The low byte is enough to find bit 3; the normalised bits also carry derived ones such as
    // bit 14.
    EXPECT_EQ(g.app.game()->caches.station_view_key->bits & 0xFF, 1u << 3);
    // A station without its building has the picture of all zeros.
    EXPECT_EQ(station_view_key(g.sim(), static_cast<std::int32_t>(g.stations[1])),
              StationViewKey{});
    // Id 0 is no station and gives the same zero key.
    EXPECT_EQ(station_view_key(g.sim(), 0), StationViewKey{});
}

// With 25 improvements offered from 1850 to 1900 and the year at 1860, there are more than twenty
// to buy, so the row limit takes effect. The ids follow the improvement's index and not its row,
// and a row has two hotspots.
TEST(BuildingPurchase, TwentyRowsAndTheDetailOfTheSelectedOne) {
    Fixture f;
    StationDialogGame g(f);
    g.offer_improvements(25);
    g.app.window_width = 790;
    g.app.window_height = 594;  // scale 1
    sim::find_record_mut<sim::CompanyRecord>(g.sim().map, g.company)
        ->set(sim::CompanyRecord::balance[0], 12345.6);
    const ui::UiTree tree = g.purchase(building_purchase_dialog(g.stations[0]));
    const auto offers = station_improvement_offers(
        *g.app.data_tables, g.sim(), static_cast<std::int32_t>(g.stations[0]), 1860, 1);
    const auto purchasable = purchasable_improvements(offers);
    // Entry 20 is read below as the first improvement without a row, so the list must reach that
    // far.
    ASSERT_GT(purchasable.size(), 20u);
    // The first twenty to buy have a row, the others none.
    for (std::size_t r = 0; r < purchasable.size(); ++r) {
        const auto k = static_cast<std::uint32_t>(purchasable[r].index);
        EXPECT_EQ(widget_of<ui::Hotspot>(tree, 5400 + k) != nullptr, r < 20) << k;
        EXPECT_EQ(widget_of<ui::Hotspot>(tree, 5110 + k) != nullptr, r < 20) << k;
    }
    EXPECT_TRUE(has_label_text(tree, "[ ]"));
    EXPECT_TRUE(has_label_text(tree, "Improvement " + std::to_string(purchasable[19].index)));
    EXPECT_FALSE(has_label_text(tree, "Improvement " + std::to_string(purchasable[20].index)));
    // None selected: no detail.
    for (const std::string& text : label_texts(tree))
        EXPECT_FALSE(text.starts_with("Cost") || text.starts_with("(Available")) << text;

    // Rounds to the nearest thousand in integer arithmetic: 1200 gives 1700 / 1000 = 1 and so
    // $1,000, while 1500 gives $2,000. The cash line is rounded the same way, 12345.6 to $12,000.
    const auto rounded = [](std::int64_t p) {
        return format_money(static_cast<double>((p + 500) / 1000 * 1000));
    };
    // The cases select improvement 2 but take its price from position 2 of the list, which is
    // right only while the two agree.
    ASSERT_EQ(purchasable[2].index, 2);
    const std::string price = "Cost " + rounded(purchasable[2].price);
    // The line for the checked buildings appears once something besides the selected improvement
    // is ticked; otherwise it would repeat the cost above it.
    const struct {
        std::uint32_t checked;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {price, "(Available $12,000)"}},
        {1u << 2, {price, "(Available $12,000)"}},  // only the selected one ticked
        {1u << 2 | 1u << 5,
         {price,
          "(Checked buildings cost " +
              rounded(station_improvements_price(g.app, g.stations[0], 1u << 2 | 1u << 5)) + ")",
          "(Available $12,000)"}},
    };
    for (const auto& c : cases) {
        const ui::UiTree t = g.purchase(building_purchase_dialog(g.stations[0], c.checked, 2));
        std::vector<std::string> lines;
        // Keeps the cost lines in drawing order, so the comparison covers their sequence as well
        // as their text.
        for (const std::string& text : label_texts(t))
            if (text.starts_with("Cost ") || text.starts_with("(")) lines.push_back(text);
        EXPECT_EQ(lines, c.lines) << c.checked;
        EXPECT_EQ(std::ranges::count(label_texts(t), "[x]"), std::popcount(c.checked));
    }
}

TEST(BuildingPurchase, ThePictureOfTheSelectionOrOfImprovementZero) {
    Fixture f;
    StationDialogGame g(f);
    g.offer_improvements(4);
    g.app.artwork = load_artwork(archives_of(support::interface_art_kit()));
    const BuyArt& art = g.app.artwork.images.buy;
    // These handles are dereferenced below, so the kit must supply all three.
    ASSERT_TRUE(art.station_pictures[0] && art.station_pictures[3] && art.building_buttons);
    // Tells whether some image node of the tree uses the given picture, wherever it is placed.
    const auto shows = [](const ui::UiTree& t, std::uint32_t image) {
        return std::ranges::any_of(t.nodes, [&](const ui::UiNode& n) {
            const auto* i = std::get_if<ui::Image>(&n.widget);
            return i && i->image == image;
        });
    };
    const ui::UiTree none = g.purchase(building_purchase_dialog(g.stations[0]));
    EXPECT_TRUE(shows(none, *art.station_pictures[0]));
    EXPECT_TRUE(shows(none, art.building_buttons->first));
    EXPECT_FALSE(shows(none, art.building_buttons->second));
    // Improvement 1 is ticked and 3 is selected, which shows that the picture follows the
    // selection and not the tick.
    const ui::UiTree three = g.purchase(building_purchase_dialog(g.stations[0], 1u << 1, 3));
    EXPECT_TRUE(shows(three, *art.station_pictures[3]));
    EXPECT_FALSE(shows(three, *art.station_pictures[0]));
    EXPECT_TRUE(shows(three, art.building_buttons->second));
}

TEST(StationWithMostImprovements, OnlyExistingStationsCompete) {
    Fixture f;
    StationDialogGame g(f);
    // 0b0111 and 0b1011 differ in value but both have three bits set, so the two stations tie on
    // the number of improvements.
    g.station(0).set(sim::StationRecord::improvements, 0b0111);
    g.station(1).set(sim::StationRecord::improvements, 0b1011);
    const auto a = static_cast<std::int32_t>(g.stations[0]);
    const auto b = static_cast<std::int32_t>(g.stations[1]);
    const struct {
        std::vector<std::int32_t> ids;
        // The best count and station found so far, passed in. A station with as many or more takes
        // over; with fewer, as 3 against 5, the pair comes back unchanged, as it does for an empty
        // list.
        std::uint32_t count, id;
        std::pair<std::uint32_t, std::uint32_t> want;
    } cases[] = {
        {{a, b}, 0, 0, {3, static_cast<std::uint32_t>(b)}},  // a tie: the later
        {{b, a}, 0, 0, {3, static_cast<std::uint32_t>(a)}},
        {{a, 999, 0, -4}, 0, 0, {3, static_cast<std::uint32_t>(a)}},
        {{999, 0}, 0, 0, {0, 0}},  // missing and 0 do not win a count of 0
        {{a}, 5, 77, {5, 77}},
        {{}, 2, 9, {2, 9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(station_with_most_improvements(c.ids, c.count, c.id, g.sim()), c.want);
}

TEST(ClassicBytes, PaddedWordsAndLatin1Ranges) {
    const formats::Bytes two{0x01, 0x02};
    const formats::Bytes five{0x78, 0x56, 0x34, 0x12, 0xFF};
    // The lowest byte comes first, and bytes past the end count as zero: 0x01, 0x02 read as
    // 0x0201.
    EXPECT_EQ(read_u32_le_padded(two, 0), 0x0201u);
    EXPECT_EQ(read_u32_le_padded(two, 1), 0x02u);
    EXPECT_EQ(read_u32_le_padded(two, 2), 0u);
    // Adding 1 to this offset would wrap to 0 and reach the first byte, so the bounds test must
    // not depend on such a sum.
    EXPECT_EQ(read_u32_le_padded(two, ~std::size_t{0}), 0u);
    EXPECT_EQ(read_u32_le_padded(five, 0), 0x12345678u);
    // Starting one byte later, the fifth byte becomes the highest one.
    EXPECT_EQ(read_u32_le_padded(five, 1), 0xFF123456u);
    const formats::Bytes text{'A', 'b', 0xE9, 'c', 0, 'z'};
    // The byte 0xE9 becomes the two UTF-8 bytes C3 A9. The literal is split because a hex escape
    // takes in all hex digits that follow, and the "c" would become part of it.
    EXPECT_EQ(latin1_text_range(text, 0, 6),
              "Ab\xC3\xA9"
              "c");  // stops at the NUL
    // The end of the range is exclusive: 1 to 3 covers "b" and 0xE9.
    EXPECT_EQ(latin1_text_range(text, 1, 3), "b\xC3\xA9");
    EXPECT_EQ(latin1_text_range(text, 5, 99), "z");  // stops at the end
    // An end before the start gives an empty text, and so does a start past the end of the data.
    EXPECT_EQ(latin1_text_range(text, 4, 2), "");
    EXPECT_EQ(latin1_text_range(text, 9, 12), "");
}

}  // namespace
}  // namespace kelbo::game
