/*
 * Opens the tests' shared GL context on first request and checks GL's error queue around each GL
 * test. Errors are drained on both sides, so one test's error is not blamed on the next.
 */
#include "gpu/test_context.hpp"

#include <cstdlib>
#include <memory>

#include "gpu/error.hpp"
#include "gpu/gl.hpp"
#include "gpu/offscreen.hpp"

namespace kelbo::gpu {

Context* test_context() {
    // Two llvmpipe threads are enough for test frames and keep parallel test
    // runs from oversubscribing the machine.
#ifdef _WIN32
    if (std::getenv("LP_NUM_THREADS") == nullptr) _putenv_s("LP_NUM_THREADS", "2");
#else
    ::setenv("LP_NUM_THREADS", "2", 0);
#endif
    // The thread count has to be in the environment before this runs. A failure is kept too: later
    // calls report it again without another attempt.
    static const auto* const opened =
        new std::expected<std::shared_ptr<Context>, Error>(gpu_init());
    if (!opened->has_value()) {
        ADD_FAILURE() << "no GL test context: " << error_text(opened->error());
        return nullptr;
    }
    return opened->value().get();
}

void GlTest::SetUp() {
    Context* context = test_context();
    ASSERT_NE(context, nullptr);
    auto current = context->make_current();
    ASSERT_TRUE(current.has_value()) << error_text(current.error());
    ASSERT_TRUE(take_gl_errors().empty()) << "GL errors before the test";
}

void GlTest::TearDown() {
    // Without a context there is no GL to ask.
    if (test_context() == nullptr) return;
    for (const GLenum error : take_gl_errors())
        ADD_FAILURE() << "GL error " << gl_error_name(error);
}

}  // namespace kelbo::gpu
