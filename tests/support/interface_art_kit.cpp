#include "support/interface_art_kit.hpp"

#include <fmt/format.h>

#include "support/imb_writer.hpp"

namespace kelbo::support {

namespace {

constexpr std::uint8_t RECORD_PALETTE_FLAG = 0x02;
constexpr std::uint32_t RLE_ENCODING = 3;

}  // namespace

std::uint8_t kit_picture_index(const KitPicture& p, std::int32_t x, std::int32_t y) {
    if (p.fill) return *p.fill;
    return static_cast<std::uint8_t>(1 + (p.seed + x + 2 * y) % 255);
}

bool kit_picture_opaque(const KitPicture& p, std::int32_t x, std::int32_t y) {
    return x >= p.border && y >= p.border && x < p.width - p.border && y < p.height - p.border;
}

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

formats::Bytes kit_picture_file(const std::vector<std::optional<KitPicture>>& frames) {
    std::vector<ImbRecord> records(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (!frames[k]) continue;
        const KitPicture& p = *frames[k];
        records[k].header[1] = std::max(p.palette, 0);
        const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
        Bytes indices(n), mask(n);
        for (std::int32_t y = 0; y < p.height; ++y)
            for (std::int32_t x = 0; x < p.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
                indices[i] = kit_picture_index(p, x, y);
                mask[i] = kit_picture_opaque(p, x, y) ? 1 : 0;
            }
        ImbFrame f;
        f.flags = p.palette >= 0 ? RECORD_PALETTE_FLAG : 0;
        f.encoding = RLE_ENCODING;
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

formats::Bytes kit_picture_frames(std::size_t count, std::int32_t width, std::int32_t height) {
    std::vector<std::optional<KitPicture>> frames;
    for (std::size_t k = 0; k < count; ++k)
        frames.push_back(KitPicture{
            .width = width, .height = height, .seed = static_cast<std::uint8_t>(k * 11)});
    return kit_picture_file(frames);
}

ClassicArtKit interface_art_kit() {
    ClassicArtKit kit;
    kit.add("PALT0000.PAL", kit_palette_file(0));
    kit.add("setup.imb", kit_picture_file({KitPicture{.width = 160, .height = 120, .border = 3}}));
    kit.add("setupb.imb", kit_picture_file({KitPicture{.width = 40, .height = 24, .border = 1},
                                            KitPicture{.width = 38, .height = 26, .seed = 9}}));
    kit.add("setupp.imb", kit_picture_frames(3, 48, 48));
    kit.add("mainbut.imb", kit_picture_frames(44, 24, 24));
    for (int i = 0; i <= 40; ++i) {
        kit.add(fmt::format("brlogo{:02}.imb", i),
                kit_picture_file({KitPicture{.width = 32, .height = 32, .palette = 0}}));
        kit.add(fmt::format("brplyr{:02}.imb", i), kit_picture_frames(1, 32, 40));
    }
    kit.add("eagled.imb", kit_picture_frames(9, 64, 16));
    kit.add("paper.imb", kit_picture_frames(1, 128, 96));
    kit.add("yearend.imb", kit_picture_frames(5, 96, 64));
    kit.add("winlose.imb", kit_picture_frames(3, 96, 64));
    const std::array<std::string_view, 8> tools{"bpraisea", "bppaintt", "bpfillte", "bpaddtre",
                                                "bpremtre", "bpterrit", "bpaddbui", "bpbulldz"};
    for (std::size_t t = 0; t < tools.size(); ++t) {
        std::vector<WinControlSpec> controls{kit_picture_control(
            std::string(tools[t]) + ".imb", static_cast<std::uint16_t>(t % 2), 0, 0, 2000)};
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

    kit.add("mwfrme.imb", kit_picture_file({KitPicture{.width = 120, .height = 200},
                                            KitPicture{.width = 16, .height = 16},
                                            KitPicture{.width = 1024, .height = 40, .seed = 3},
                                            KitPicture{.width = 1024, .height = 300, .seed = 5}}));
    kit.add("mwfrma.imb", kit_picture_frames(3, 100, 60));
    kit.add("maintab.imb", kit_picture_frames(4, 70, 20));
    std::vector<std::optional<KitPicture>> compass;
    for (int k = 0; k < 20; ++k)
        compass.push_back(KitPicture{.width = 30,
                                     .height = 20,
                                     .offset_x = 10 * (k % 5),
                                     .offset_y = 5 * (k % 5),
                                     .seed = static_cast<std::uint8_t>(k),
                                     .border = 2});
    kit.add("compass.imb", kit_picture_file(compass));
    kit.add("brlogo.imb", kit_picture_frames(1, 200, 60));
    kit.add("mainmisc.imb", kit_picture_frames(3, 30, 30));

    std::vector<std::optional<KitPicture>> trainbuy;
    for (int k = 0; k < 29; ++k)
        trainbuy.push_back(
            KitPicture{.width = 40, .height = 30, .seed = static_cast<std::uint8_t>(k)});
    trainbuy[6] = KitPicture{.width = 293, .height = 153, .seed = 6};
    trainbuy[8] = KitPicture{.width = 400, .height = 400, .seed = 8};
    kit.add("trainbuy.imb", kit_picture_file(trainbuy));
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
    kit.add("bpaddstn.imb", kit_picture_frames(7, 48, 32));
    for (const char* name : {"statna", "statnb", "statnc", "telep", "telegr", "rests",  "restl",
                             "saloo",  "post",   "custom", "sand",  "water",  "hotell", "hotels",
                             "liquid", "refrig", "grain",  "wareh", "round",  "engin"})
        kit.add(fmt::format("bm{}.imb", name), kit_picture_frames(1, 64, 48));
    kit.add("cr1BOXCR.imb",
            kit_sprite_file({.groups = 4, .width = 50, .height = 30, .palette = 0}));
    kit.add("cr1COALC.imb",
            kit_sprite_file({.groups = 4, .width = 46, .height = 28, .palette = 0}));

    for (int n = 1; n <= 13; ++n)
        kit.add(fmt::format("sdmbkg{}.imb", n),
                kit_sprite_file({.width = 1024, .height = 569, .palette = 0}));
    const std::array<std::string_view, 29> buildings{
        "STAT1", "STAT2", "STAT3", "PHONE", "GRAPH", "RESTS", "RESTB", "SALOO", "POSTO", "CUSTM",
        "SANDT", "WATER", "TURNT", "TRAK2", "TRAK1", "HOTLB", "HOTLS", "LIQID", "REFRG", "GRAIN",
        "WAREH", "ROUND", "ENGIN", "ELEC1", "ELEC2", "ELEC3", "ROAD_", "ROADB", "trees"};
    for (std::size_t i = 0; i < buildings.size(); ++i)
        kit.add(fmt::format("SDV{}.imb", buildings[i]),
                kit_sprite_file({.width = 160,
                                 .height = 120,
                                 .offset_x = static_cast<std::int32_t>(30 * i),
                                 .offset_y = static_cast<std::int32_t>(15 * i),
                                 .palette = 0}));
    return kit;
}

}  // namespace kelbo::support
