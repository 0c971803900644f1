#pragma once
// For test programs that open windows under a virtual X server with the leak
// checker on: the GL and X drivers stay loaded until the process exits.
//
// Mesa's GLX loader unloads its driver when the last window's display
// closes. What the driver still held then is reported at exit with frames in
// a module that is gone, which no suppression can name, and the driver's own
// globals, which might still point at those blocks, are no longer scanned.
// Kept loaded, the driver's frames carry its library's name, and lsan.supp
// beside the window test names the libraries whose blocks are let go.

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstddef>
#include <string>
#include <vector>

#include "gpu/error.hpp"
#include "gpu/window_context.hpp"

namespace kelbo::gpu {

// Every shared library loaded now stays loaded until the process exits.
inline void keep_loaded_libraries() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            // The program itself has no name here and the kernel's vDSO no
            // path; neither can be unloaded.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &paths);
    // Opened again only after the walk, which holds the loader's list. The
    // handles are never closed: with RTLD_NODELETE no close unloads them.
    for (const std::string& path : paths)
        (void)dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// Before the program's tests, opens a window with its GL context once, which
// loads the drivers those tests will use, and keeps them loaded. The tests
// then open the display again: the X server must not reset when this first
// client leaves (tests/CMakeLists.txt gives xvfb-run -noreset).
class DriversStayLoaded : public ::testing::Environment {
  public:
    void SetUp() override {
        auto window = open_window_context(WindowOptions{"kelbo drivers", 64, 64, false, {}, false});
        ASSERT_TRUE(window.has_value()) << error_text(window.error());
        keep_loaded_libraries();
        window->reset();
        SDL_Quit();
    }
};

}  // namespace kelbo::gpu
