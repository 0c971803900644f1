/*
 * Opens a desktop GL context through EGL without a window or surface, and wraps it so that it is
 * destroyed with its last shared owner. Opening goes from the extension that needs no display, to
 * an initialised display, to an API and configuration, and finally to the context; each step
 * relies on the one before. A successful open leaves the new context current on the calling
 * thread, already checked by prepare_context. Failures up to the choice of a configuration count
 * as a missing adapter, later ones as a device that cannot be created.
 */
#include "gpu/egl_context.hpp"

#include <epoxy/egl.h>
#include <fmt/format.h>

#include <string>

namespace kelbo::gpu {
namespace {

std::string egl_error_name(EGLint error) {
    switch (error) {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE:
            return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP:
            return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW:
            return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST:
            return "EGL_CONTEXT_LOST";
        default:
            return fmt::format("EGL error 0x{:04x}", error);
    }
}

// "<step> failed (<EGL error>)", from the thread's last EGL error.
std::string egl_failure(std::string_view step) {
    // eglGetError also resets the thread's error to EGL_SUCCESS, so this has to run once, straight
    // after the failing call and before any other EGL call.
    return fmt::format("{} failed ({})", step, egl_error_name(eglGetError()));
}

Error no_adapter(std::string reason) {
    return Error{"no suitable GPU adapter", {std::move(reason)}};
}
Error no_device(std::string reason) {
    return Error{"cannot create the GPU device", {std::move(reason)}};
}

class EglContext final : public Context {
  public:
    EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}

    // The display stays initialised: EGL displays are shared by the whole
    // process, so terminating one here would pull it from under every other
    // context, and Mesa frees what it holds when the process ends.
    ~EglContext() override {
        // EGL puts off destroying a context for as long as it is current, so it is released from
        // this thread first. Another context that is current here stays as it is.
        if (eglGetCurrentContext() == context_) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display_, context_);
    }

    std::expected<void, Error> make_current() override {
        // Passing no surface for both drawing and reading is allowed only because
        // open_offscreen_context has checked for EGL_KHR_surfaceless_context.
        if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) != EGL_TRUE) {
            return std::unexpected(
                Error{"cannot make the GL context current", {egl_failure("eglMakeCurrent")}});
        }
        return {};
    }

  private:
    EGLDisplay display_;
    EGLContext context_;
};

}  // namespace

std::expected<std::shared_ptr<Context>, Error> open_offscreen_context() {
    // The platform extension belongs to EGL itself and not to a display, so it can be queried
    // before one exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        return std::unexpected(no_adapter("EGL offers no surfaceless platform"));
    }
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        return std::unexpected(no_adapter(egl_failure("eglGetPlatformDisplayEXT")));
    }
    EGLint major = 0;
    EGLint minor = 0;
    // Display extensions, which the next steps ask for, can be queried only once the display is
    // initialised.
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return std::unexpected(no_adapter(egl_failure("eglInitialize")));
    }
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) {
        return std::unexpected(no_adapter("EGL cannot make a context current without a surface"));
    }
    // The bound API is per-thread state that decides what eglCreateContext makes. EGL starts with
    // OpenGL ES, for which the core profile request below would not fit.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return std::unexpected(no_adapter(egl_failure("eglBindAPI(EGL_OPENGL_API)")));
    }

    // With EGL_KHR_no_config_context the context is made without a configuration; otherwise the
    // first one that can render OpenGL replaces this value.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count has to be tested as
        // well.
        if (eglChooseConfig(display, wanted, &config, 1, &count) != EGL_TRUE || count < 1) {
            return std::unexpected(no_adapter("EGL offers no configuration for OpenGL"));
        }
    }

    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        return std::unexpected(no_device(egl_failure("eglCreateContext (OpenGL 3.3 core)")));
    }
    // From here the shared pointer owns the context, so the early returns below destroy it.
    auto result = std::make_shared<EglContext>(display, context);
    // prepare_context queries whatever context is current, so this one must be made current first.
    if (auto current = result->make_current(); !current) {
        return std::unexpected(no_device(error_text(current.error())));
    }
    if (auto prepared = prepare_context(); !prepared) {
        return std::unexpected(no_device(prepared.error()));
    }
    return result;
}

}  // namespace kelbo::gpu
