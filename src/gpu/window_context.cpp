/*
 * Opens an SDL window with a GL context and keeps both, together with a counted hold on SDL video,
 * until the last owner lets go. open_window_context works in a fixed order: take the hold, create
 * the window, create the context, make it current, prepare it, read the framebuffer's format, set
 * the swap interval. A failure on the way releases what was already taken. Afterwards a frame is
 * drawn into target() and shown by present().
 */
#include "gpu/window_context.hpp"

#include <SDL.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "gpu/gl.hpp"

namespace kelbo::gpu {
namespace {

Error window_failure(std::string cause) {
    return Error{"cannot open the game window", {std::move(cause)}};
}

Error no_display() {
    return Error{"cannot open the game window: no display", {}};
}

// Without a display SDL falls back to drivers whose windows nobody sees.
bool no_display_driver() {
    // SDL returns null while no video driver is initialised, so this is asked only after a hold
    // was taken. A string_view must not be built from null, hence the empty name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy";
}

Error device_failure(std::string cause) {
    return Error{"cannot create the GPU device", {std::move(cause)}};
}

// SDL reads these attributes when it creates the window and the context, so they must be set
// before create_window runs.
void request_gl_attributes(bool srgb) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, srgb ? 1 : 0);
}

// What the default framebuffer's colour buffer really stores.
TextureFormat default_framebuffer_format() {
    // Needs the context current and framebuffer 0 bound, since GL_BACK_LEFT names a buffer of the
    // default framebuffer only. If the query fails, the starting value stays and the answer is
    // Rgba8Unorm; the caller's check_gl then reports the error.
    GLint encoding = GL_LINEAR;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    return encoding == GL_SRGB ? TextureFormat::Rgba8Srgb : TextureFormat::Rgba8Unorm;
}

SDL_Window* create_window(const WindowOptions& options) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int position = SDL_WINDOWPOS_UNDEFINED;
    if (options.borderless) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Displays count from 0: with two connected, 1 is kept, while 2 or -1 falls back to 0. The
        // chosen index is packed into the position value, which is how SDL learns the display.
        const int display =
            options.display && *options.display >= 0 && *options.display < SDL_GetNumVideoDisplays()
                ? *options.display
                : 0;
        position = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display));
    }
    return SDL_CreateWindow(options.title.c_str(), position, position,
                            static_cast<int>(std::max<std::uint32_t>(options.width, 1)),
                            static_cast<int>(std::max<std::uint32_t>(options.height, 1)), flags);
}

}  // namespace

std::expected<VideoSubsystem, Error> VideoSubsystem::hold() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::unexpected(window_failure(SDL_GetError()));
    VideoSubsystem video;
    // Set only after SDL accepted the start, so that a failed one is never paired with a quit.
    video.held_ = true;
    return video;
}

VideoSubsystem::VideoSubsystem(VideoSubsystem&& other) noexcept
    : held_(std::exchange(other.held_, false)) {}

VideoSubsystem& VideoSubsystem::operator=(VideoSubsystem&& other) noexcept {
    // Without this test a move onto itself would quit video and still leave held_ true, and the
    // destructor would then quit a second time.
    if (this != &other) {
        if (held_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

VideoSubsystem::~VideoSubsystem() {
    if (held_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowContext::WindowContext(VideoSubsystem video, SDL_Window* window, void* gl_context,
                             TextureFormat format)
    : video_(std::move(video)), window_(window), gl_context_(gl_context), format_(format) {}

WindowContext::~WindowContext() {
    // A context still current on this thread is unbound before it is deleted; if another one is
    // current, it is left alone. The context goes before the window it was created for.
    if (SDL_GL_GetCurrentContext() == gl_context_) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(gl_context_);
    SDL_DestroyWindow(window_);
}

std::expected<void, Error> WindowContext::make_current() {
    if (SDL_GL_MakeCurrent(window_, gl_context_) != 0) {
        return std::unexpected(Error{"cannot make the GL context current", {SDL_GetError()}});
    }
    return {};
}

Target WindowContext::target() const {
    int width = 0;
    int height = 0;
    // Asked anew on each call, so a resize shows up in the next target. On a high-DPI display this
    // pixel size can exceed the window's nominal size.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    return Target{0, static_cast<std::uint32_t>(std::max(width, 0)),
                  static_cast<std::uint32_t>(std::max(height, 0)), format_};
}

void WindowContext::present() {
    SDL_GL_SwapWindow(window_);
}

std::expected<void, Error> WindowContext::set_vsync(bool on) {
    // SDL applies the interval to the context that is current, so make_current must have succeeded
    // first.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        return std::unexpected(
            Error{on ? "cannot turn vsync on" : "cannot turn vsync off", {SDL_GetError()}});
    }
    return {};
}

std::expected<VideoSubsystem, Error> check_display() {
    auto video = VideoSubsystem::hold();
    if (!video) return std::unexpected(std::move(video.error()));
    // A failed check drops its hold: nothing will be shown.
    if (no_display_driver()) return std::unexpected(no_display());
    return video;
}

std::expected<std::shared_ptr<WindowContext>, Error> open_window_context(
    const WindowOptions& options) {
    // While a display check's hold lives this only counts one more.
    auto video = VideoSubsystem::hold();
    if (!video) return std::unexpected(std::move(video.error()));
    // Past here the hold is released by whoever fails, or by the context.
    if (no_display_driver()) return std::unexpected(no_display());

    // Ask for an sRGB-capable framebuffer first and settle for a plain one.
    request_gl_attributes(true);
    SDL_Window* window = create_window(options);
    if (window == nullptr) {
        request_gl_attributes(false);
        window = create_window(options);
    }
    if (window == nullptr) return std::unexpected(window_failure(SDL_GetError()));
    SDL_GLContext gl_context = SDL_GL_CreateContext(window);
    if (gl_context == nullptr) {
        // The message is copied before the window is destroyed, because later SDL calls may
        // replace SDL's error text.
        Error error = device_failure(SDL_GetError());
        SDL_DestroyWindow(window);
        return std::unexpected(std::move(error));
    }
    // From here the context owns the window and the hold.
    auto context = std::make_shared<WindowContext>(std::move(*video), window, gl_context,
                                                   TextureFormat::Rgba8Unorm);
    // From here an early return only has to drop the shared pointer: the destructor then deletes
    // the context and the window, and the hold follows.
    if (auto current = context->make_current(); !current) {
        return std::unexpected(device_failure(error_text(current.error())));
    }
    if (auto prepared = prepare_context(); !prepared) {
        return std::unexpected(device_failure(prepared.error()));
    }
    // The format passed to the constructor was only a start value, as the real encoding can be
    // queried only once a context is current.
    context->format_ = default_framebuffer_format();
    if (auto checked = check_gl("reading the window's framebuffer format"); !checked) {
        return std::unexpected(device_failure(error_text(checked.error())));
    }
    // A driver that refuses the swap interval keeps its own pace; the window
    // still works, so that is no reason to fail.
    (void)context->set_vsync(options.vsync);
    return context;
}

}  // namespace kelbo::gpu
