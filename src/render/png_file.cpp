/*
 * Turns an RGBA picture into a PNG file. The picture is checked and encoded wholly in memory
 * first, so an encoder error leaves the disk untouched too; then the bytes go through a temporary
 * file.
 */
#include "render/png_file.hpp"

#include <fmt/format.h>

#include <fstream>
#include <system_error>
#include <vector>

#include "render/png.hpp"

namespace kelbo::render {

std::expected<void, std::string> write_png(const std::filesystem::path& path, std::uint32_t width,
                                           std::uint32_t height,
                                           std::span<const std::uint8_t> pixels) {
    const std::string where = path.string();
    if (width < 1 || height < 1)
        return std::unexpected(
            fmt::format("{}: the image is {} x {} pixels", where, width, height));
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    const std::uint64_t expected = std::uint64_t{width} * height * 4;
    if (pixels.size() != expected)
        return std::unexpected(fmt::format("{}: {} bytes of pixels for {} x {} (needs {})", where,
                                           pixels.size(), width, height, expected));
    PngImage image{width, height, PngColor::Rgba, 8, {pixels.begin(), pixels.end()}};
    auto bytes = encode_png(image);
    if (!bytes) return std::unexpected(fmt::format("{}: {}", where, bytes.error()));

    std::filesystem::path tmp = path;
    tmp += ".tmp";
    std::error_code ec;
    {
        // The stream's scope ends before the rename, so the file is closed by then.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return std::unexpected(fmt::format("{}: cannot create the file", tmp.string()));
        out.write(reinterpret_cast<const char*>(bytes->data()),
                  static_cast<std::streamsize>(bytes->size()));
        // Pushes the buffered bytes out now, so that a full disk shows in the stream state tested
        // next.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return std::unexpected(fmt::format("{}: the write failed", tmp.string()));
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // A second code, so that removing the temporary file does not overwrite the rename error
        // reported below.
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return std::unexpected(fmt::format("{}: {}", where, ec.message()));
    }
    return {};
}

}  // namespace kelbo::render
