/*
 * Passes the arguments after the program name to the command line's Run.
 */
#include "cli/cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return vardolin::cli::Run(args);
}
