#include <iostream>
#include <string>
#include <vector>

#include "game/install/runtime_dir.hpp"
#include "game/startup/file_size_signal.hpp"
#include "game/startup/startup.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    kelbo::game::ignore_file_size_signal();
    // Before any library starts: a library that finds no runtime folder says
    // so on the standard error, ahead of the program's own messages.
    (void)kelbo::game::prepare_runtime_dir(kelbo::game::process_env);
    return kelbo::game::run_main(args, kelbo::game::process_env, std::cout, std::cerr);
}
