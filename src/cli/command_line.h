// The arguments of roots-cli.
//
//   roots-cli [--separator X] [--] A B C
//   roots-cli [--separator X] [--format json|tsv] [--jobs N] [--line-buffered]
//             [--progress | --no-progress] --batch
//   roots-cli --help | --version
//
// Coefficient texts are taken exactly as given. Negative numbers must not
// need quoting, so only arguments that start with "--" are options; "-5",
// "-" and "" are texts. After "--" every argument is a text, which is how a
// text that starts with "--" is passed (it is never a number, but its error
// message may be wanted). Arguments are read left to right and --help and
// --version act where they are met:
//
//   1 -5 3                  -> solve "1", "-5", "3"
//   --separator , 1,5 0 0   -> solve with separator ','
//   --separator=, --batch   -> batch with separator ','
//   -- --x 1 2              -> solve "--x", "1", "2"
//   1 2                     -> usage error (two texts)
//   --separator ab 1 2 3    -> usage error (not one byte)
//   --separator E 1 2 3     -> usage error (the number syntax uses it)
//   --jobs 4 --batch        -> batch on four threads
//   --format tsv --batch    -> batch with tab-separated output
#pragma once

#include "cli/batch.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace roots::cli {

enum class Mode { kSolve, kBatch, kHelp, kVersion };

struct CommandLine {
    Mode mode = Mode::kSolve;
    std::optional<char> separator;       // absent: the locale's
    std::optional<unsigned> jobs;        // kBatch; absent: every processor the process may use
    std::optional<BatchFormat> format;   // kBatch; absent: JSON
    std::optional<bool> progress;        // kBatch; absent: when it can be shown
    bool lineBuffered = false;           // kBatch: each result written at once
    std::vector<std::string_view> texts;  // kSolve: exactly three
    std::string usageError;              // not empty: the arguments are wrong
};

// The largest --jobs accepted.
inline constexpr unsigned kMaxJobs = 1024;

// arguments excludes the program name.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// Short usage for standard error, after a usage error.
std::string_view UsageText();

// Full description for --help.
std::string_view HelpText();

}  // namespace roots::cli
