// synthetic-install DIR: writes a whole synthetic installation of the
// classic game into DIR, for screenshots, benchmarks and trying the game
// without the player's own copy.

#include <cstdio>
#include <filesystem>

#include "support/install/synthetic_install.hpp"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: synthetic-install DIR\n");
        return 2;
    }
    if (auto written = kelbo::support::write_synthetic_install(argv[1]); !written) {
        std::fprintf(stderr, "synthetic-install: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
