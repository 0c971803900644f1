/*
 * Loads and saves RGBA images through libpng's simplified API and judges a drawn frame against a
 * stored one. The golden comparison either rewrites the stored image or reads it back and hands
 * both to the pixel comparison. Failures travel as text: the reader and writer put it in the error
 * of their result, the comparisons return it directly, with an empty string meaning success.
 */
#include "support/png_image.hpp"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace kelbo::test {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::expected<RgbaImage, std::string> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::unexpected("cannot read " + path + ": " + image.message);
    // Asking for RGBA after the header is read makes libpng convert other PNG layouts.
    // PNG_IMAGE_SIZE depends on the format, so this must come before the buffer is sized.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::unexpected("cannot decode " + path + ": " + image.message);
    }
    return out;
}

std::expected<void, std::string> write_png(const std::string& path, const RgbaImage& img) {
    // libpng receives only a pointer to the pixels and trusts width and height, so a shorter
    // buffer would be read past its end.
    if (img.pixels.size() != static_cast<std::size_t>(img.width) * img.height * 4)
        return std::unexpected("image size does not match its pixels");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = img.width;
    image.height = img.height;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, img.pixels.data(), 0, nullptr))
        return std::unexpected("cannot write " + path + ": " + image.message);
    return {};
}

std::string compare_images(const RgbaImage& frame, const RgbaImage& want, int tolerance,
                           double max_share) {
    if (want.width != frame.width || want.height != frame.height)
        return "the image is " + std::to_string(want.width) + "x" + std::to_string(want.height) +
               ", the frame " + std::to_string(frame.width) + "x" + std::to_string(frame.height);
    std::size_t beyond = 0;
    for (std::size_t p = 0; p + 4 <= frame.pixels.size() && p + 4 <= want.pixels.size(); p += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int{frame.pixels[p + c]} - int{want.pixels[p + c]}) > tolerance) {
                // A pixel counts once however many of its channels are off, hence the break.
                ++beyond;
                break;
            }
    // With the default share of 0.001, a 100 x 100 frame may have 10 differing pixels; the 11th
    // fails it.
    const double share =
        static_cast<double>(beyond) / (static_cast<double>(frame.pixels.size()) / 4);
    if (share > max_share) return std::to_string(beyond) + " pixels differ beyond the tolerance";
    return "";
}

std::string compare_golden(const std::string& name, const RgbaImage& frame, int tolerance,
                           double max_share) {
    const std::string path = "golden/" + name + ".png";
    // Only the variable's presence counts, so setting it to 0 also rewrites the golden and skips
    // the comparison.
    if (std::getenv("KELBO_UPDATE_GOLDENS") != nullptr) {
        std::filesystem::create_directories("golden");
        auto written = write_png(path, frame);
        return written ? "" : written.error();
    }
    auto golden = read_png(path);
    if (!golden) return golden.error() + " (set KELBO_UPDATE_GOLDENS=1 to write it)";
    const std::string failure = compare_images(frame, *golden, tolerance, max_share);
    return failure.empty() ? "" : path + ": " + failure;
}

}  // namespace kelbo::test
