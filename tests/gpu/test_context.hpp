#pragma once

#include <gtest/gtest.h>

#include "gpu/context.hpp"

namespace kelbo::gpu {

// The process's one GL context for tests: a windowless EGL context (no display
// needed), made on first use and kept until the process ends, since Mesa does
// not give back all it holds when a display is torn down. Null, with a failure
// recorded in the running test, when it cannot be made.
Context* test_context();

// Tests that call GL: the shared context is current in every test, and a GL
// error still raised at the end of a test fails it.
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace kelbo::gpu
