/*
 * Builds shader programs from source text and checks both outcomes: a good pair of shaders fills
 * an offscreen frame with one colour, and bad pairs return an error with the driver's log as its
 * cause. Drawing goes through render_offscreen, so the program is judged by the pixels it leaves.
 */
#include "gpu/program.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gpu/objects.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"

namespace kelbo::gpu {
namespace {

// One triangle that covers the whole target, from the vertex index alone.
constexpr const char* cover_vertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Neither source has a version line, so build_program has to supply it without shifting the line
// numbers in the log.
constexpr const char* flat_fragment = R"(
uniform vec4 colour;
out vec4 result;
void main() { result = colour; }
)";

using ProgramTest = GlTest;

TEST_F(ProgramTest, BuiltProgramDrawsIntoTheFrame) {
    auto program = build_program(cover_vertex, flat_fragment, "cover");
    ASSERT_TRUE(program.has_value()) << error_text(program.error());
    const VertexArray vertices = make_vertex_array("cover");
    auto pixels = render_offscreen(
        *test_context(),
        [&](const Target&) {
            glUseProgram(program->get());
            glUniform4f(glGetUniformLocation(program->get(), "colour"), 1.0f, 0.0f, 1.0f, 1.0f);
            // A core profile needs a vertex array bound to draw, even when the shader reads no
            // attributes.
            glBindVertexArray(vertices.get());
            // Indices 0, 1 and 2 give the positions (-1, -1), (3, -1) and (-1, 3); the part inside
            // the clip range is the whole target.
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            glUseProgram(0);
        },
        8, 8);
    ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
    for (std::size_t i = 0; i < pixels->size(); i += 4) {
        ASSERT_EQ((*pixels)[i], 255) << i;
        ASSERT_EQ((*pixels)[i + 1], 0) << i;
        ASSERT_EQ((*pixels)[i + 2], 255) << i;
    }
}

TEST_F(ProgramTest, CompileAndLinkFailuresAreErrorsWithTheLog) {
    // The third pair compiles, since a missing main is found only when linking.
    const struct {
        const char* vertex;
        const char* fragment;
        const char* message;
        const char* in_log;  // the failing line, counted from the source's first
    } cases[] = {
        {"void main() {\n  gl_Position = nope;\n}", flat_fragment,
         "cannot compile the vertex shader cover", "0:2("},
        {cover_vertex, "out vec4 result;\nvoid main() { result = 1; }",
         "cannot compile the fragment shader cover", "0:2("},
        {cover_vertex, "out vec4 result;\nvoid paint() { result = vec4(1.0); }",
         "cannot link the shader program cover", "main"},
    };
    for (const auto& c : cases) {
        auto program = build_program(c.vertex, c.fragment, "cover");
        ASSERT_FALSE(program.has_value()) << c.message;
        EXPECT_EQ(program.error().message, c.message);
        // Must stop the test on failure, because causes[0] is read next.
        ASSERT_EQ(program.error().causes.size(), 1u);
        EXPECT_NE(program.error().causes[0].find(c.in_log), std::string::npos)
            << program.error().causes[0];
    }
}

}  // namespace
}  // namespace kelbo::gpu
