/*
 * Checks the owners of GL objects and the step-by-step error check against a live context. One
 * test follows a GL name from its maker through a move to its deletion, for four kinds of object.
 * The other raises an error on purpose and must drain it again, because GlTest fails a test that
 * ends with a GL error pending.
 */
#include "gpu/objects.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gpu/gl.hpp"
#include "gpu/test_context.hpp"

namespace kelbo::gpu {
namespace {

std::string label_of(GLenum identifier, GLuint name) {
    // GL counts its terminator in the 64 bytes but not in length, so at most 63 characters come
    // back.
    std::string label(64, '\0');
    GLsizei length = 0;
    glGetObjectLabel(identifier, name, static_cast<GLsizei>(label.size()), &length, label.data());
    label.resize(static_cast<std::size_t>(length));
    return label;
}

using ObjectsTest = GlTest;

// Each kind exists and carries its label once made, and is gone once its
// owner is; moving hands the name over without deleting it.
TEST_F(ObjectsTest, MadeObjectsAreLabelledAndDeletedWithTheirOwner) {
    const struct {
        GLenum identifier;
        GLboolean (*exists)(GLuint);
    } kinds[] = {{GL_BUFFER, glIsBuffer},
                 {GL_TEXTURE, glIsTexture},
                 {GL_FRAMEBUFFER, glIsFramebuffer},
                 {GL_VERTEX_ARRAY, glIsVertexArray}};
    for (const auto& kind : kinds) {
        // Kept outside the block, so that GL can be asked about the name after its owner is gone.
        GLuint name = 0;
        {
            auto check = [&](auto made) {
                name = made.get();
                ASSERT_NE(name, 0u);
                EXPECT_EQ(label_of(kind.identifier, name), "kept");
                auto moved = std::move(made);
                // Reading the moved-from owner is intended: it must hold 0, or two owners would
                // delete one name.
                EXPECT_EQ(made.get(), 0u);
                EXPECT_EQ(kind.exists(moved.get()), GL_TRUE);
            };
            switch (kind.identifier) {
                case GL_BUFFER:
                    check(make_buffer("kept"));
                    break;
                case GL_TEXTURE:
                    check(make_texture(GL_TEXTURE_2D, "kept"));
                    break;
                case GL_FRAMEBUFFER:
                    check(make_framebuffer("kept"));
                    break;
                default:
                    check(make_vertex_array("kept"));
                    break;
            }
        }
        EXPECT_EQ(kind.exists(name), GL_FALSE) << kind.identifier;
    }
}

TEST_F(ObjectsTest, CheckGlNamesTheStepAndDrainsTheErrors) {
    EXPECT_TRUE(check_gl("nothing").has_value());
    glEnable(0xFFFF);
    auto checked = check_gl("a bad call");
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(error_text(checked.error()), "a bad call failed: GL_INVALID_ENUM");
    // Passes only if the check before it took the error out of GL's queue.
    EXPECT_TRUE(check_gl("after").has_value());
}

}  // namespace
}  // namespace kelbo::gpu
