#pragma once
// The startup folder: the program's start-up (this header) and the command
// line with the checks of its values (cli.hpp, cli_values.hpp).
//
// The program's start-up: the command line, the settings, the `set-path`
// action, the game folder, and the hand-over to the window or the
// screenshot mode. Every error ends here in one report and one status.

#include <ostream>
#include <string>
#include <vector>

#include "game/settings/translation_catalog.hpp"

namespace kelbo::game {

// Runs the program on its argument list; the result is the exit status:
// 0 success, 1 an error after the command line was accepted, 2 a rejected
// command line.
int run_main(const std::vector<std::string>& argv, const EnvLookup& env, std::ostream& out,
             std::ostream& err);

}  // namespace kelbo::game
