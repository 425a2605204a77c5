// vardolin-cli: the command-line front end. Run() takes the arguments after
// the program's name and returns the exit code: 0 done, 1 refused by a check,
// 2 a question no flag answered, 3 an I/O or platform error.
#pragma once

#include <string>
#include <vector>

namespace vardolin::cli {

int Run(const std::vector<std::string>& args);

}  // namespace vardolin::cli
