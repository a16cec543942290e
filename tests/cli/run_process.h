// Runs a program with given arguments, standard input and environment, and
// collects its standard output, standard error and exit status. Input is
// written while output is read, so megabytes in both directions cannot
// deadlock on full pipes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace roots::testing {

struct ProcessResult {
    int exitCode = -1;  // 128 + the signal number if a signal ended it
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::string_view input;
    // Replace the caller's LC_ALL, LC_* and LANG, so that no test depends on
    // the machine's locale settings.
    std::vector<std::string> localeEnvironment = {"LC_ALL=C"};
    // If not empty, standard input comes from this file instead of input,
    // and standard output goes to this file instead of a pipe.
    std::string stdinPath;
    std::string stdoutPath;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

}  // namespace roots::testing
