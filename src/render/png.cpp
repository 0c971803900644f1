/*
 * Encodes and decodes PNG images in memory through libpng. encode_png and decode_png check what
 * they can first, then give libpng callbacks that move bytes between it and an IoState on their
 * own stack. The main libpng work runs in write_all, read_header and read_rows, each with its own
 * setjmp; false from one of them means that on_error left the reason in that IoState. Decoding
 * reads the header before the rows, since the pixel buffer is sized from it.
 */
#include "render/png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace kelbo::render {

namespace {

// libpng reports errors by a long jump. The frames that call setjmp below
// hold only trivially destructible locals; every C++ object lives in their
// callers, so a jump never skips a destructor.
struct IoState {
    const std::uint8_t* in = nullptr;
    std::size_t in_size = 0;
    std::size_t in_pos = 0;
    std::vector<std::uint8_t>* out = nullptr;
    // Filled by on_error. It lies outside the frames that call setjmp, so the text is still there
    // after the jump.
    char message[200] = {};
};

void on_error(png_structp png, png_const_charp msg) {
    auto* io = static_cast<IoState*>(png_get_error_ptr(png));
    std::strncpy(io->message, msg != nullptr ? msg : "PNG error", sizeof io->message - 1);
    // libpng requires that its error handler does not return; this goes back to the setjmp of the
    // step that is running.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t n) {
    auto* io = static_cast<IoState*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding n to in_pos, so no sum can overflow: with 10 of
    // 12 bytes read, n = 4 exceeds 2 and fails. png_error does not return, so the copy below stays
    // inside the input.
    if (n > io->in_size - io->in_pos) png_error(png, "truncated PNG data");
    std::memcpy(out, io->in + io->in_pos, n);
    io->in_pos += n;
}

void on_write(png_structp png, png_bytep data, png_size_t n) {
    auto* io = static_cast<IoState*>(png_get_io_ptr(png));
    io->out->insert(io->out->end(), data, data + n);
}

// The bytes are already in the vector. Without a flush function libpng would use its default,
// which takes the io pointer for a FILE.
void on_flush(png_structp) {}

int color_type_of(PngColor color) {
    switch (color) {
        case PngColor::Gray:
            return PNG_COLOR_TYPE_GRAY;
        case PngColor::Rgb:
            return PNG_COLOR_TYPE_RGB;
        case PngColor::Rgba:
            return PNG_COLOR_TYPE_RGBA;
    }
    return PNG_COLOR_TYPE_RGB;
}

bool write_all(png_structp png, png_infop info, const PngImage& image, png_bytepp rows,
               PngEffort effort) {
    // setjmp gives 0 when called and nonzero when on_error jumps back. It has to be called in this
    // frame, because a jump into a function that has returned is undefined.
    if (setjmp(png_jmpbuf(png))) return false;
    if (effort == PngEffort::Fast) {
        // A whole frame of map: the default level spends most of start-up's
        // last step squeezing a picture that hardly shrinks.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_IHDR(png, info, image.width, image.height, image.bit_depth, color_type_of(image.color),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int interlace = 0;
    std::size_t row_bytes = 0;
};

bool read_header(png_structp png, png_infop info, const PngLimits& limits, Header& h) {
    if (setjmp(png_jmpbuf(png))) return false;
    // The limits have to be set before png_read_info, which already parses the header and the
    // chunks ahead of the pixels.
    png_set_user_limits(png, limits.max_side, limits.max_side);
    png_set_chunk_malloc_max(png, limits.max_chunk_bytes);
    png_set_chunk_cache_max(png, limits.max_ancillary_chunks);
    png_read_info(png, info);
    png_get_IHDR(png, info, &h.width, &h.height, &h.bit_depth, &h.color_type, &h.interlace, nullptr,
                 nullptr);
    // Has to come before png_read_update_info, which settles the row layout; png_read_image then
    // runs all the interlace passes into full rows.
    if (h.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    h.row_bytes = png_get_rowbytes(png, info);
    return true;
}

bool read_rows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its last row fails too.
    png_read_end(png, info);
    return true;
}

}  // namespace

std::uint32_t png_channels(PngColor color) {
    switch (color) {
        case PngColor::Gray:
            return 1;
        case PngColor::Rgb:
            return 3;
        case PngColor::Rgba:
            return 4;
    }
    // Reached only by a value outside the enum; agrees with the RGB fallback of color_type_of.
    return 3;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const PngImage& image,
                                                                 PngEffort effort) {
    if (image.bit_depth != 8 && image.bit_depth != 16)
        return std::unexpected("unsupported PNG bit depth");
    if (image.width == 0 || image.height == 0 || image.width > PNG_USER_WIDTH_MAX ||
        image.height > PNG_USER_HEIGHT_MAX)
        return std::unexpected("unsupported PNG size");
    const std::size_t row_bytes =
        std::size_t{image.width} * png_channels(image.color) * (image.bit_depth / 8u);
    // The row pointers below are computed from this size, so a shorter buffer would let libpng
    // read past its end. A 100-pixel RGB row at 16 bits takes 100 * 3 * 2 = 600 bytes.
    if (image.pixels.size() != row_bytes * image.height)
        return std::unexpected("pixel data does not match the image size");

    std::vector<std::uint8_t> out;
    IoState io;
    io.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (png == nullptr) return std::unexpected("cannot start the PNG encoder");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected("cannot start the PNG encoder");
    }
    png_set_write_fn(png, &io, on_write, on_flush);
    std::vector<png_bytep> rows(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + row_bytes * y);
    const bool ok = write_all(png, info, image, rows.data(), effort);
    png_destroy_write_struct(&png, &info);
    if (!ok) return std::unexpected(std::string(io.message));
    return out;
}

std::expected<PngImage, std::string> decode_png(std::span<const std::uint8_t> bytes,
                                                const PngLimits& limits) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return std::unexpected("not a PNG file");
    IoState io;
    io.in = bytes.data();
    io.in_size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (png == nullptr) return std::unexpected("cannot start the PNG decoder");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::unexpected("cannot start the PNG decoder");
    }
    png_set_read_fn(png, &io, on_read);

    // Frees libpng's structs on every return below. Declared after png and info, so it is
    // destroyed while both still exist.
    struct Cleanup {
        png_structp* png;
        png_infop* info;
        ~Cleanup() { png_destroy_read_struct(png, info, nullptr); }
    } cleanup{&png, &info};

    Header h;
    if (!read_header(png, info, limits, h)) return std::unexpected(std::string(io.message));
    if (h.width > limits.max_side || h.height > limits.max_side)
        return std::unexpected("PNG image too large");

    PngImage image;
    image.width = h.width;
    image.height = h.height;
    if (h.bit_depth != 8 && h.bit_depth != 16) return std::unexpected("unsupported PNG bit depth");
    image.bit_depth = static_cast<std::uint8_t>(h.bit_depth);
    switch (h.color_type) {
        case PNG_COLOR_TYPE_GRAY:
            image.color = PngColor::Gray;
            break;
        case PNG_COLOR_TYPE_RGB:
            image.color = PngColor::Rgb;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            image.color = PngColor::Rgba;
            break;
        default:
            return std::unexpected("unsupported PNG colour type");
    }
    const std::size_t expected_row =
        std::size_t{h.width} * png_channels(image.color) * (image.bit_depth / 8u);
    // The buffer and the row pointers use libpng's row length; requiring it to equal the packed
    // length keeps the result in the layout encode_png accepts.
    if (h.row_bytes != expected_row) return std::unexpected("unexpected PNG row length");

    image.pixels.resize(h.row_bytes * h.height);
    std::vector<png_bytep> rows(h.height);
    for (png_uint_32 y = 0; y < h.height; ++y)
        rows[y] = image.pixels.data() + h.row_bytes * y;
    if (!read_rows(png, info, rows.data())) return std::unexpected(std::string(io.message));
    return image;
}

}  // namespace kelbo::render
