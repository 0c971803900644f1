#include <iostream>
#include <string>
#include <vector>

#include "game/startup/startup.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    return kelbo::game::run_main(args, kelbo::game::process_env, std::cout, std::cerr);
}
