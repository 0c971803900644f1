/*
 * Draws a frame into an sRGB texture through a framebuffer and returns its pixels as tightly
 * packed rows, top row first. A render call checks the size, makes the context current, builds or
 * reuses the target, runs the caller's draw and reads the result back. Reading goes straight into
 * the pixel memory where the driver can flip rows, and otherwise through a padded buffer that is
 * mapped and copied in reverse row order. The one-shot function runs the same path on a temporary
 * OffscreenFrames, so both behave alike.
 */
#include "gpu/offscreen.hpp"

#include <fmt/format.h>

#include <cstring>

#include "gpu/egl_context.hpp"
#include "gpu/gl.hpp"
#include "gpu/objects.hpp"

namespace kelbo::gpu {
namespace {

// Has to stay a multiple of 4, since the padded row is handed to GL as a count of 4-byte pixels.
constexpr std::uint32_t copy_row_alignment = 256;

// Puts back the bindings and pack state that one call changes, on every way out.
struct ReadbackState {
    ReadbackState() = default;
    ReadbackState(const ReadbackState&) = delete;
    ReadbackState& operator=(const ReadbackState&) = delete;
    // Sets GL's defaults and not saved values, so bindings the caller had at these points are not
    // brought back. A pack buffer left bound would make a later glReadPixels take its memory
    // address for an offset into that buffer.
    ~ReadbackState() {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

// Deletes the fence of one read-back on every way out.
struct Fence {
    GLsync sync = nullptr;
    Fence() = default;
    Fence(const Fence&) = delete;
    Fence& operator=(const Fence&) = delete;
    ~Fence() {
        if (sync != nullptr) glDeleteSync(sync);
    }
};

Error frame_failure(std::uint32_t width, std::uint32_t height, std::string reason) {
    return Error{fmt::format("cannot render a frame of {} × {} pixels", width, height),
                 {std::move(reason)}};
}

Error readback_failure(std::string cause) {
    return Error{"cannot read the frame back from the GPU", {std::move(cause)}};
}

// Waits, with no time limit, until the GPU has done everything up to the fence.
std::expected<void, Error> wait_for_gpu() {
    Fence fence;
    fence.sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence.sync == nullptr) return std::unexpected(readback_failure("glFenceSync failed"));
    constexpr GLuint64 one_second = 1'000'000'000;
    for (;;) {
        // The flush bit sends the fence to the GPU; without it the fence could sit in the command
        // queue and this loop would never end. A timeout merely starts another wait of one second.
        const GLenum status = glClientWaitSync(fence.sync, GL_SYNC_FLUSH_COMMANDS_BIT, one_second);
        if (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED) return {};
        if (status != GL_TIMEOUT_EXPIRED) {
            return std::unexpected(readback_failure("waiting for the GPU failed"));
        }
    }
}

std::expected<Texture, Error> screenshot_texture(std::uint32_t width, std::uint32_t height) {
    Texture texture = make_texture(GL_TEXTURE_2D, "screenshot");
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // The texture has level 0 only. Capping the levels there keeps it complete, whatever minifying
    // filter is set later.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With sRGB storage and GL_FRAMEBUFFER_SRGB on, linear shader output is encoded as it is
    // written. The null pointer leaves the contents undefined until the first draw.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (auto checked = check_gl("creating the screenshot texture"); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    return texture;
}

}  // namespace

std::expected<std::shared_ptr<Context>, Error> gpu_init() {
    return open_offscreen_context();
}

std::uint32_t readback_row_bytes(std::uint32_t width) {
    const std::uint32_t bytes = width * 4;
    // Integer division rounds up after adding 255: a width of 1000 gives 4000 bytes, 4255 / 256 is
    // 16, and 16 × 256 is 4096. A width of 8192 gives 32768, so sizes that check_frame_size
    // accepts cannot overflow.
    return (bytes + copy_row_alignment - 1) / copy_row_alignment * copy_row_alignment;
}

std::expected<void, Error> check_frame_size(std::uint32_t width, std::uint32_t height) {
    const auto refused = [&](std::string reason) {
        return std::unexpected(frame_failure(width, height, std::move(reason)));
    };
    if (width == 0 || height == 0) return refused("the frame is empty");
    if (width > max_frame_side || height > max_frame_side) {
        return refused(fmt::format("the GPU draws at most {} pixels on a side", max_frame_side));
    }
    return {};
}

std::expected<std::vector<std::uint8_t>, Error> render_offscreen(Context& context,
                                                                 const DrawFrame& draw,
                                                                 std::uint32_t width,
                                                                 std::uint32_t height) {
    OffscreenFrames frames;
    if (auto pixels = frames.render(context, draw, width, height); !pixels) {
        return std::unexpected(std::move(pixels.error()));
    }
    // The bytes are moved out before the local object is destroyed, so they outlive it. Its GL
    // objects are then deleted while the context is still current.
    return frames.take_pixels();
}

std::expected<std::span<const std::uint8_t>, Error> OffscreenFrames::render(Context& context,
                                                                            const DrawFrame& draw,
                                                                            std::uint32_t width,
                                                                            std::uint32_t height) {
    // A refused size, or a context that cannot be made current, returns without going through the
    // cleanup below, so the target of the last good frame is kept.
    if (auto size = check_frame_size(width, height); !size) {
        return std::unexpected(std::move(size.error()));
    }
    if (auto current = context.make_current(); !current) {
        return std::unexpected(std::move(current.error()));
    }

    // Created only now because its destructor makes GL calls, which need the context to be
    // current.
    ReadbackState restore;
    // A failed frame leaves no target behind.
    const auto failed = [&](Error error) {
        framebuffer_ = Framebuffer{};
        texture_ = Texture{};
        readback_ = Buffer{};
        // With the texture gone and the sizes at 0, the next call builds a new target even for the
        // same size.
        width_ = height_ = 0;
        return std::unexpected(std::move(error));
    };
    if (!texture_ || width != width_ || height != height_) {
        framebuffer_ = Framebuffer{};
        // The buffer was sized for the old frame. Dropping it makes the read-back path allocate
        // one that fits.
        readback_ = Buffer{};
        auto texture = screenshot_texture(width, height);
        if (!texture) return failed(std::move(texture.error()));
        texture_ = std::move(*texture);
        framebuffer_ = make_framebuffer("screenshot");
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.get(),
                               0);
        if (const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            status != GL_FRAMEBUFFER_COMPLETE) {
            return failed(frame_failure(
                width, height,
                fmt::format("the screenshot framebuffer is incomplete (0x{:04x})", status)));
        }
        // Recorded only once the framebuffer is complete, so stored sizes describe a usable
        // target.
        width_ = width;
        height_ = height;
    }
    // A reused target skips the block above, so it has to be bound here for the draw.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    draw(Target{framebuffer_.get(), width, height, TextureFormat::Rgba8Srgb});
    if (auto checked = check_gl("drawing the frame"); !checked) {
        return failed(std::move(checked.error()));
    }

    // Kept between frames of a size: only a new size allocates (and clears).
    const std::size_t used = std::size_t{width} * 4;
    // Rows in the result carry no padding: a width of 1000 uses 4000 bytes a row.
    pixels_.resize(used * height);

    // Where GL can store rows top first, they go straight into the result:
    // one copy, no staging buffer.
    if (epoxy_has_gl_extension("GL_MESA_pack_invert")) {
        // The draw may have bound other framebuffers, so the source of the read is set again.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.get());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
        // With no pack buffer bound, GL writes to this memory and returns only when the pixels are
        // there, so this path needs no fence.
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels_.data());
        // Switched off before the error check, because ReadbackState does not reset it and a
        // failed read would leave later reads flipped.
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
        if (auto checked = check_gl("reading the frame back"); !checked) {
            return failed(readback_failure(error_text(checked.error())));
        }
        return std::span<const std::uint8_t>(pixels_);
    }

    // Copy the texture into a buffer with rows padded to the copy alignment,
    // then wait for the GPU and map the buffer.
    const std::uint32_t row_bytes = readback_row_bytes(width);
    const std::size_t padded_size = std::size_t{row_bytes} * height;
    // Storage is allocated once per frame size; later frames overwrite the same buffer.
    const bool new_buffer = !readback_;
    if (new_buffer) readback_ = make_buffer("readback");
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readback_.get());
    if (new_buffer) {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(padded_size), nullptr,
                     GL_STREAM_READ);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.get());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The row length counts pixels, not bytes: 4096 / 4 makes GL step 1024 pixels per row for a
    // frame 1000 wide.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(row_bytes / 4));
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the copy may
    // still be running when the call returns.
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    if (auto checked = check_gl("copying the frame into the read-back buffer"); !checked) {
        return failed(readback_failure(error_text(checked.error())));
    }
    if (auto waited = wait_for_gpu(); !waited) return failed(std::move(waited.error()));
    const auto* mapped = static_cast<const std::uint8_t*>(glMapBufferRange(
        GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(padded_size), GL_MAP_READ_BIT));
    if (mapped == nullptr) {
        Error error = readback_failure("cannot map the read-back buffer");
        // The raised flags follow the general reason as further causes, and taking them keeps them
        // out of the next check.
        for (const GLenum e : take_gl_errors())
            error.causes.emplace_back(gl_error_name(e));
        return failed(std::move(error));
    }

    // GL stores rows bottom first; the result starts with the top row.
    for (std::uint32_t row = 0; row < height; ++row) {
        // For a height of 3, result row 0 comes from GL row 2 and row 2 from GL row 0. Only the
        // used bytes are copied, which drops the padding.
        const std::uint8_t* source = mapped + std::size_t{height - 1 - row} * row_bytes;
        std::memcpy(pixels_.data() + std::size_t{row} * used, source, used);
    }
    // A false result means the buffer's contents were corrupted while it was mapped, so the pixels
    // just copied cannot be returned.
    if (glUnmapBuffer(GL_PIXEL_PACK_BUFFER) != GL_TRUE) {
        return failed(readback_failure("the read-back buffer was lost while mapped"));
    }
    return std::span<const std::uint8_t>(pixels_);
}

}  // namespace kelbo::gpu
