/*
 * Builds picture and window files in memory from small descriptions and gathers them, by file
 * name, into one art kit. A KitPicture describes a frame. kit_picture_index and kit_picture_opaque
 * answer for a single pixel from that description and its coordinates alone, and kit_picture_file
 * asks them for each pixel, run-length encodes the result and wraps it as a record. Window files
 * refer to pictures by file name and frame number, so a frame's place in its list matters as much
 * as its look. The main-window strips get their holes from frame measures scaled to picture rows,
 * which ties those constants to the picture heights used in interface_art_kit.
 */
#include "support/interface_art_kit.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "formats/images/lad.hpp"
#include "support/imb_writer.hpp"

namespace kelbo::support {

namespace {

// A panel pixel. Unflagged frames read a grey ramp of 32 levels, eight
// indices each, so the pixel is picked by level: the panel's tone (dark for
// the window, light for paper) varied by seed, a grain one level lighter, and a one-pixel bevel
// lighter at the top and left, darker at the bottom and right.
std::uint8_t panel_index(const KitPicture& p, std::int32_t x, std::int32_t y) {
    // Halving the coordinates with integer division makes the grain 2 x 2 pixel blocks, about one
    // block in seven.
    const std::int32_t grain = ((x / 2) * 3 + (y / 2) * 5) % 7 == 0 ? 1 : 0;
    // Only seed % 3 counts here, so seeds 0 and 3 give the same panel.
    std::int32_t level = p.panel_tone + p.seed % 3 + grain;
    // The light edge is tested first, so the top right and bottom left corners are light, not
    // dark.
    if (x == 0 || y == 0)
        level += 4;
    else if (x == p.width - 1 || y == p.height - 1)
        level -= 3;
    // The clamp keeps the level on the ramp, and the + 1 keeps the index off 0, so results run
    // from 1 to 249. With tone 7 and seed 0, a plain inner pixel is level 7, index 57; the corner
    // (0, 0) has grain and bevel, level 7 + 1 + 4 = 12, index 97.
    return static_cast<std::uint8_t>(8 * std::clamp(level, 0, 31) + 1);
}

// The right and bottom edges are exclusive, so holes laid side by side meet without a gap or an
// overlap, and a hole of zero width or height holds no pixel.
bool in_hole(const KitHole& h, std::int32_t x, std::int32_t y) {
    return x >= h.x && y >= h.y && x < h.x + h.width && y < h.y + h.height;
}

// The main-window frame measures (1024 x 768 units) of the boxes the strips
// leave open: the radar, the list box and the messages.
constexpr std::int32_t RADAR_X0 = 21, RADAR_X1 = 257, RADAR_Y0 = 467, RADAR_Y1 = 711;
// The X1 and Y1 bounds are exclusive: widths and heights are taken as end minus start.
constexpr std::int32_t LIST_X0 = 287, LIST_X1 = 699, LIST_Y0 = 526, LIST_Y1 = 684;
constexpr std::int32_t MESSAGES_X0 = 766, MESSAGES_X1 = 1003, MESSAGES_Y0 = 497, MESSAGES_Y1 = 711;
// Where the strips sit (rows in frame units) and where each is cut in three:
// the outer pieces are stretched, the middle one is tiled at its own size.
constexpr std::int32_t UPPER_Y0 = 403, UPPER_Y1 = 508;
// The two cuts fall inside the list box (287 to 699), which is why its opening needs three holes
// in the lower strip.
constexpr std::int32_t LOWER_Y0 = 508, LOWER_Y1 = 768, LOWER_CUT0 = 520, LOWER_CUT1 = 633;
// Heights of the strip pictures in their own rows, not in frame units: 40 rows cover 105 units and
// 300 rows cover 260. The holes and the pictures in mwfrme.imb must both use them, or the openings
// shift.
constexpr std::int32_t UPPER_HEIGHT = 40, LOWER_HEIGHT = 300;

// The picture rows of a stretched strip that lie wholly inside the frame rows
// y0..y1, clamped to the picture.
KitHole stretched_hole(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                       std::int32_t strip_y0, std::int32_t strip_y1, std::int32_t height) {
    // Only rows are scaled. Columns pass through unchanged, as the strip pictures are 1024 wide
    // like the frame.
    const std::int32_t span = strip_y1 - strip_y0;
    // The top rounds up and the bottom rounds down, so a row only partly inside the box stays
    // opaque. For the radar in the upper strip, (467 - 403) * 40 / 105 = 24.4 gives row 25.
    const std::int32_t top =
        std::clamp((std::max(y0 - strip_y0, 0) * height + span - 1) / span, 0, height);
    // A box that reaches below the strip is cut at the picture's last row: the radar's 308 * 40 /
    // 105 = 117 becomes 40, leaving a hole of rows 25 to 39.
    const std::int32_t bottom = std::clamp((std::max(y1 - strip_y0, 0) * height) / span, 0, height);
    return KitHole{x0, top, x1 - x0, std::max(bottom - top, 0)};
}

// The list box starts at 526, below this strip's end at 508, so only the radar and the messages
// need holes here.
std::vector<KitHole> upper_strip_holes() {
    return {
        stretched_hole(RADAR_X0, RADAR_X1, RADAR_Y0, RADAR_Y1, UPPER_Y0, UPPER_Y1, UPPER_HEIGHT),
        stretched_hole(MESSAGES_X0, MESSAGES_X1, MESSAGES_Y0, MESSAGES_Y1, UPPER_Y0, UPPER_Y1,
                       UPPER_HEIGHT)};
}

// Continues the radar and message openings from the strip above: both start before 508, so their
// holes begin at row 0 here.
std::vector<KitHole> lower_strip_holes() {
    const auto lower = [](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
        return stretched_hole(x0, x1, y0, y1, LOWER_Y0, LOWER_Y1, LOWER_HEIGHT);
    };
    // The list backdrop is cut from rows 228 on (under the radar's bottom
    // rim), so the radar hole stops above them.
    KitHole radar = lower(RADAR_X0, RADAR_X1, RADAR_Y0, RADAR_Y1);
    // Scaling alone would give 203 * 300 / 260 = 234 rows; this cuts the hole to 228.
    radar.height = std::min(radar.height, 228 - radar.y);
    // The three list holes adjoin at columns 520 and 633 but differ in rows: the stretched outer
    // ones cover rows 21 to 202, the middle one rows 18 to 175, because it is not scaled.
    return {radar, lower(MESSAGES_X0, MESSAGES_X1, MESSAGES_Y0, MESSAGES_Y1),
            lower(LIST_X0, LOWER_CUT0, LIST_Y0, LIST_Y1),
            lower(LOWER_CUT1, LIST_X1, LIST_Y0, LIST_Y1),
            // The tiled middle piece keeps its rows one to one.
            KitHole{LOWER_CUT0, LIST_Y0 - LOWER_Y0, LOWER_CUT1 - LOWER_CUT0, LIST_Y1 - LIST_Y0}};
}

// A frame picture stretched over a box: a panel ring around a clear middle.
KitPicture ring_picture(std::int32_t width, std::int32_t height, std::uint8_t seed,
                        std::int32_t thickness) {
    // The thickness comes off both sides: 100 x 60 with thickness 4 leaves a 92 x 52 hole. It must
    // stay under half the smaller side for a middle to remain.
    return KitPicture{
        .width = width,
        .height = height,
        .seed = seed,
        .panel = true,
        .holes = {KitHole{thickness, thickness, width - 2 * thickness, height - 2 * thickness}}};
}

}  // namespace

// A fill wins over the panel look, and the panel look over the running pattern. In the pattern a
// step right adds 1 and a step down adds 2, wrapping from 255 to 1: seed 9 at (3, 4) gives 1 + 20
// = 21.
std::uint8_t kit_picture_index(const KitPicture& p, std::int32_t x, std::int32_t y) {
    if (p.fill) return *p.fill;
    if (p.panel) return panel_index(p, x, y);
    return static_cast<std::uint8_t>(1 + (p.seed + x + 2 * y) % 255);
}

// The border is taken from all four sides, so a border of 2 on a 30 x 20 picture leaves 26 x 16
// opaque pixels before holes. A border of 0 removes nothing.
bool kit_picture_opaque(const KitPicture& p, std::int32_t x, std::int32_t y) {
    if (x < p.border || y < p.border || x >= p.width - p.border || y >= p.height - p.border)
        return false;
    return std::none_of(p.holes.begin(), p.holes.end(),
                        [&](const KitHole& h) { return in_hole(h, x, y); });
}

// Fields not set here keep the defaults of WinControlSpec.
WinControlSpec kit_picture_control(std::string name, std::uint16_t frame, std::uint16_t x,
                                   std::uint16_t y, std::uint16_t id, std::uint8_t overlay) {
    WinControlSpec c;
    c.name = std::move(name);
    c.frame = frame;
    c.x = x;
    c.y = y;
    c.id = id;
    c.overlay = overlay;
    return c;
}

formats::Bytes kit_window(std::uint32_t width, std::uint32_t height,
                          std::vector<WinControlSpec> controls) {
    WinSpec win;
    win.name = "window";
    win.width = width;
    win.height = height;
    win.controls = std::move(controls);
    return write_win(win);
}

// Draws each frame in two planes, colour indices and an opacity mask, and encodes them together.
formats::Bytes kit_picture_file(const std::vector<std::optional<KitPicture>>& frames) {
    // One record per entry from the start, so an absent frame leaves an empty record and later
    // frames keep their numbers.
    std::vector<ImbRecord> records(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (!frames[k]) continue;
        const KitPicture& p = *frames[k];
        // Palette 0 and no palette both store 0 here; the frame flag set below tells them apart.
        records[k].header[1] = std::max(p.palette, 0);
        // Width and height must not be negative, as the product is unsigned and would become a
        // huge size.
        const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
        Bytes indices(n), mask(n);
        for (std::int32_t y = 0; y < p.height; ++y)
            for (std::int32_t x = 0; x < p.width; ++x) {
                // Both planes are laid out row by row, without padding between rows.
                const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
                indices[i] = kit_picture_index(p, x, y);
                // Transparent pixels still get an index in the other plane; the mask alone marks
                // them as clear.
                mask[i] = kit_picture_opaque(p, x, y) ? 1 : 0;
            }
        ImbFrame f;
        f.flags = p.palette >= 0 ? formats::SPRITE_FLAG_RECORD_PALETTE : 0;
        f.encoding = formats::SPRITE_ENCODING_RLE_ROWS;
        f.offset_x = p.offset_x;
        f.offset_y = p.offset_y;
        f.width = p.width;
        f.height = p.height;
        f.pixels = rle_encode(p.width, p.height, indices, mask);
        ImbGroup group;
        group.frames.push_back(std::move(f));
        records[k].groups.push_back(std::move(group));
    }
    return write_imb(records);
}

// Seeds step by 11, so neighbouring frames start at clearly different indices: 1, 12, 23. The cast
// wraps at 256, so frame 24 has seed 8, but no seed repeats within the first 256 frames.
formats::Bytes kit_picture_frames(std::size_t count, std::int32_t width, std::int32_t height) {
    std::vector<std::optional<KitPicture>> frames;
    for (std::size_t k = 0; k < count; ++k)
        frames.push_back(KitPicture{
            .width = width, .height = height, .seed = static_cast<std::uint8_t>(k * 11)});
    return kit_picture_file(frames);
}

// As a panel uses only seed % 3, the frames cycle through three tones and frames 0, 3 and 6 look
// the same.
formats::Bytes kit_panel_frames(std::size_t count, std::int32_t width, std::int32_t height) {
    std::vector<std::optional<KitPicture>> frames;
    for (std::size_t k = 0; k < count; ++k)
        frames.push_back(KitPicture{
            .width = width, .height = height, .seed = static_cast<std::uint8_t>(k), .panel = true});
    return kit_picture_file(frames);
}

// Frame counts, and the frames given their own size, must cover the frame numbers that the window
// files name. Pictures and windows can be added in either order, since a window holds only the
// name and number.
ClassicArtKit interface_art_kit() {
    ClassicArtKit kit;
    kit.add("PALT0000.PAL", kit_palette_file(0));
    kit.add("setup.imb", kit_picture_file({KitPicture{.width = 160, .height = 120, .border = 3}}));
    kit.add("setupb.imb", kit_picture_file({KitPicture{.width = 40, .height = 24, .border = 1},
                                            KitPicture{.width = 38, .height = 26, .seed = 9}}));
    kit.add("setupp.imb", kit_picture_frames(3, 48, 48));
    kit.add("mainbut.imb", kit_panel_frames(44, 24, 24));
    // The bound is inclusive: 41 files of each kind, numbered 00 to 40 with two digits.
    for (int i = 0; i <= 40; ++i) {
        kit.add(fmt::format("brlogo{:02}.imb", i),
                kit_picture_file({KitPicture{.width = 32, .height = 32, .palette = 0}}));
        kit.add(fmt::format("brplyr{:02}.imb", i), kit_picture_frames(1, 32, 40));
    }
    kit.add("eagled.imb", kit_panel_frames(9, 64, 16));
    // Paper is light, so the dark texts printed on it read.
    kit.add("paper.imb", kit_picture_file({KitPicture{
                             .width = 128, .height = 96, .panel = true, .panel_tone = 24}}));
    kit.add("yearend.imb", kit_picture_frames(5, 96, 64));
    kit.add("winlose.imb", kit_picture_frames(3, 96, 64));
    const std::array<std::string_view, 8> tools{"bpraisea", "bppaintt", "bpfillte", "bpaddtre",
                                                "bpremtre", "bpterrit", "bpaddbui", "bpbulldz"};
    for (std::size_t t = 0; t < tools.size(); ++t) {
        // The frame alternates between 0 and 1 from tool to tool, so both frames of the two-frame
        // pictures get used.
        std::vector<WinControlSpec> controls{kit_picture_control(
            std::string(tools[t]) + ".imb", static_cast<std::uint16_t>(t % 2), 0, 0, 2000)};
        // This window alone takes a second control, from another picture file; bpmisc.imb is given
        // two frames below, so frame 1 exists.
        if (tools[t] == "bppaintt")
            controls.push_back(kit_picture_control("bpmisc.imb", 1, 0, 0, 7));
        kit.add(std::string(tools[t]) + ".win", kit_window(200, 100, std::move(controls)));
        kit.add(std::string(tools[t]) + ".imb", kit_picture_frames(2, 40, 30));
    }
    kit.add("bpovervw.imb", kit_picture_frames(9, 40, 30));
    kit.add("bpmisc.imb", kit_picture_frames(2, 40, 30));
    kit.add("credits.imb",
            kit_picture_file({KitPicture{.width = 160, .height = 120, .border = 2}}));
    kit.add("hiscore.imb",
            kit_picture_file({KitPicture{.width = 160, .height = 120, .border = 2}}));

    // Position is the frame number: the upper strip is frame 2 and the lower strip frame 3.
    kit.add("mwfrme.imb", kit_picture_file({KitPicture{.width = 120, .height = 200, .panel = true},
                                            KitPicture{.width = 16, .height = 16, .panel = true},
                                            KitPicture{.width = 1024,
                                                       .height = UPPER_HEIGHT,
                                                       .seed = 1,
                                                       .panel = true,
                                                       .holes = upper_strip_holes()},
                                            KitPicture{.width = 1024,
                                                       .height = LOWER_HEIGHT,
                                                       .seed = 1,
                                                       .panel = true,
                                                       .holes = lower_strip_holes()}}));
    kit.add("mwfrma.imb",
            kit_picture_file({ring_picture(100, 60, 3, 4), ring_picture(100, 60, 3, 4),
                              ring_picture(100, 60, 3, 4)}));
    kit.add("maintab.imb", kit_panel_frames(4, 70, 20));
    std::vector<std::optional<KitPicture>> compass;
    // Offsets repeat every five frames, from (0, 0) to (40, 20), while the seed runs on.
    for (int k = 0; k < 20; ++k)
        compass.push_back(KitPicture{.width = 30,
                                     .height = 20,
                                     .offset_x = 10 * (k % 5),
                                     .offset_y = 5 * (k % 5),
                                     .seed = static_cast<std::uint8_t>(k),
                                     .border = 2,
                                     .panel = true});
    kit.add("compass.imb", kit_picture_file(compass));
    kit.add("brlogo.imb", kit_panel_frames(1, 200, 60));
    kit.add("mainmisc.imb", kit_panel_frames(3, 30, 30));

    std::vector<std::optional<KitPicture>> trainbuy;
    for (int k = 0; k < 29; ++k)
        trainbuy.push_back(
            KitPicture{.width = 40, .height = 30, .seed = static_cast<std::uint8_t>(k)});
    // Replaces two of the 29 equal frames in place, so the numbers of the others do not move. The
    // windows below use frames 0, 1 and 7, which stay 40 x 30.
    trainbuy[6] = KitPicture{.width = 293, .height = 153, .seed = 6};
    trainbuy[8] = KitPicture{.width = 400, .height = 400, .seed = 8};
    kit.add("trainbuy.imb", kit_picture_file(trainbuy));
    // Both windows draw on trainbuy.imb. The third control is the only one with its overlay value
    // set to 1.
    for (const char* name : {"trainbuy", "buildbuy"}) {
        kit.add(std::string(name) + ".win",
                kit_window(320, 520,
                           {kit_picture_control("trainbuy.imb", 0, 10, 20),
                            kit_picture_control("trainbuy.imb", 1, 60, 80),
                            kit_picture_control("trainbuy.imb", 7, 30, 40, 0, 1)}));
    }
    kit.add("trainblb.imb", kit_picture_frames(6, 30, 20));
    kit.add("side11_8.imb", kit_picture_frames(139, 16, 12));
    kit.add("buildbuy.imb", kit_picture_frames(2, 60, 24));
    // The add-station form: the picture, five style pictures over its right
    // part and, as frame 5, the strip under it.
    std::vector<std::optional<KitPicture>> add_station{
        KitPicture{.width = 458, .height = 166, .seed = 0, .panel = true}};
    // The loop runs to 6 so that the last style picture lands on frame 6; frame 5 is only a
    // placeholder, replaced right after. At offset 336 a width of 112 ends at column 448, inside
    // the 458 of the form. The largest seed, 240, still fits its byte.
    for (std::uint8_t k = 1; k <= 6; ++k)
        add_station.push_back(KitPicture{.width = 112,
                                         .height = 80,
                                         .offset_x = 336,
                                         .offset_y = 2,
                                         .seed = static_cast<std::uint8_t>(40 * k)});
    add_station[5] =
        KitPicture{.width = 458, .height = 50, .seed = 5, .panel = true, .panel_tone = 10};
    kit.add("bpaddstn.imb", kit_picture_file(add_station));
    for (const char* name : {"statna", "statnb", "statnc", "telep", "telegr", "rests",  "restl",
                             "saloo",  "post",   "custom", "sand",  "water",  "hotell", "hotels",
                             "liquid", "refrig", "grain",  "wareh", "round",  "engin"})
        kit.add(fmt::format("bm{}.imb", name), kit_picture_frames(1, 64, 48));
    kit.add("cr1BOXCR.imb",
            kit_sprite_file({.groups = 4, .width = 50, .height = 30, .palette = 0}));
    kit.add("cr1COALC.imb",
            kit_sprite_file({.groups = 4, .width = 46, .height = 28, .palette = 0}));

    // The station view: a grained backdrop per view style and a shaded
    // picture per building, each a little further down and to the right,
    // so that a composed view shows which buildings it holds.
    for (int n = 1; n <= 13; ++n)
        kit.add(fmt::format("sdmbkg{}.imb", n),
                kit_picture_file({KitPicture{.width = 1024,
                                             .height = 569,
                                             .seed = static_cast<std::uint8_t>(n),
                                             .panel = true,
                                             .panel_tone = 9 + n}}));
    // A name's place in this list sets its offset and seed, so reordering the list moves the
    // pictures.
    const std::array<std::string_view, 29> buildings{
        "STAT1", "STAT2", "STAT3", "PHONE", "GRAPH", "RESTS", "RESTB", "SALOO", "POSTO", "CUSTM",
        "SANDT", "WATER", "TURNT", "TRAK2", "TRAK1", "HOTLB", "HOTLS", "LIQID", "REFRG", "GRAIN",
        "WAREH", "ROUND", "ENGIN", "ELEC1", "ELEC2", "ELEC3", "ROAD_", "ROADB", "trees"};
    // The last of the 29, at offset (840, 420), ends at (1000, 540), within the 1024 x 569
    // backdrop; a thirtieth would end at column 1030, past its right edge. Seeds wrap at 256
    // (entry 7 gets 259 - 256 = 3) yet stay distinct over the list.
    for (std::size_t i = 0; i < buildings.size(); ++i)
        kit.add(fmt::format("SDV{}.imb", buildings[i]),
                kit_picture_file({KitPicture{.width = 160,
                                             .height = 120,
                                             .offset_x = static_cast<std::int32_t>(30 * i),
                                             .offset_y = static_cast<std::int32_t>(15 * i),
                                             .seed = static_cast<std::uint8_t>(37 * i),
                                             .border = 2}}));
    return kit;
}

}  // namespace kelbo::support
