// The interface pictures from outside archives: every picture file, window
// layout and palette the artwork reader asks for may be broken or missing,
// and whatever it reads, each id it hands out names an image of its list
// whose pixels fill its size (or an image without pixels, one too large for
// the skin). The reading step alone: packing into the skin's atlas is the
// same work for any input and costs a large atlas per run.
//
// Input: up to four archives in the archive set's order, each after a
// four-byte length.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "game/artwork/artwork.hpp"
#include "input_reader.hpp"

namespace {

using namespace kelbo;

void require(bool ok) {
    if (!ok) std::abort();
}

struct IdCheck {
    const ui::UiImageList& list;

    void operator()(std::uint32_t id) const { require(id < list.images.size()); }
    void operator()(const std::optional<std::uint32_t>& id) const {
        if (id) (*this)(*id);
    }
    void operator()(const std::pair<std::uint32_t, std::uint32_t>& ids) const {
        (*this)(ids.first);
        (*this)(ids.second);
    }
    void operator()(const game::ArtPiece& piece) const {
        if (piece.present != 0) (*this)(piece.image);
    }
    template <typename T>
    void operator()(const std::optional<T>& held) const {
        if (held) (*this)(*held);
    }
    template <typename T, std::size_t N>
    void operator()(const std::array<T, N>& ids) const {
        for (const auto& id : ids)
            (*this)(id);
    }
};

void check_ids(const game::ArtworkPictures& p) {
    const IdCheck id{p.list};
    id(p.ids.logos);
    id(p.ids.portraits);
    for (const auto& [frame, pair] : p.ids.main_buttons)
        id(pair);
    id(p.ids.setup_background);
    id(p.panel);
    id(p.buttons);

    const game::ArtworkImages& im = p.ids.images;
    id(im.dialog_frame);
    id(im.paper);
    id(im.year_end);
    id(im.win_lose);
    id(im.station_view_canvas);
    id(im.editor_tools);
    id(im.editor_misc);
    id(im.credits);
    id(im.hiscore);
    id(im.video_canvas);
    id(im.dialog_buttons);

    const game::MainWindowArt& mw = im.main_window;
    id(mw.left_column);
    id(mw.strip_upper);
    id(mw.strip_lower);
    id(mw.frames);
    id(mw.list_backdrop);
    id(mw.tab_left);
    id(mw.tab_strip);
    id(mw.compass);
    id(mw.message_backdrop);
    id(mw.mainmisc);

    const game::BuyArt& buy = im.buy;
    id(buy.side_pieces);
    id(buy.station_pictures);
    id(buy.add_station_pieces);
    id(buy.train_window);
    id(buy.building_window);
    id(buy.purchase_canvas);
    id(buy.add_station_picture);
    id(buy.train_buttons);
    id(buy.train_extras);
    id(buy.trainblb_pieces);
    id(buy.building_buttons);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in(data, size);
    std::array<formats::Bytes, render::ARCHIVE_COUNT> files;
    for (auto& file : files) {
        const auto piece = in.piece32();
        file.assign(piece.begin(), piece.end());
    }
    auto archives = render::ArchiveSet::from_files(std::move(files));
    if (!archives) {
        require(!archives.error().message.empty());
        return 0;
    }
    const game::ArtworkPictures pictures = game::read_artwork(*archives);
    check_ids(pictures);
    for (const ui::UiImage& image : pictures.list.images)
        require(image.pixels.empty() ||
                image.pixels.size() == std::size_t{image.width} * image.height * 4);
    return 0;
}
