#include "Console.h"

#include <cstdio>

namespace Console {

const char* const kErrorPrefix = "quillmarsh: ";

void result(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

void error(const std::string& line) {
    // Whatever went to the standard output before it comes first on a shared terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s\n", kErrorPrefix, line.c_str());
    std::fflush(stderr);
}

}  // namespace Console
