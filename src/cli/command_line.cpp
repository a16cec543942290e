/*
 * Turns the argument list into a CommandLine in one pass from left to right, and hands out the
 * help text. Options fill the result as they are met, while everything else is collected as a
 * coefficient text. Checks that depend on the whole list wait until the loop ends. Problems come
 * back as a result with usageError set, so callers must look at that field before the mode.
 */
#include "cli/command_line.h"

// kHelpText: help.txt, the text of --help and of the manual page.
#include "cli/help_text.inc"

namespace roots::cli {
namespace {

constexpr std::string_view kSeparatorOption = "--separator";

// Starts from a fresh CommandLine, so nothing parsed before the error reaches the caller.
CommandLine UsageError(std::string message) {
    CommandLine line;
    line.usageError = std::move(message);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
    CommandLine line;
    bool batch = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || !argument.starts_with("--")) {
            // Stores a view, not a copy: the argument strings must outlive the returned
            // CommandLine.
            line.texts.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            line.mode = Mode::kHelp;
            return line;
        } else if (argument == "--version") {
            line.mode = Mode::kVersion;
            return line;
        } else if (argument == "--batch") {
            if (batch) return UsageError("--batch given twice");
            batch = true;
        } else if (argument == kSeparatorOption || argument.starts_with("--separator=")) {
            std::string_view value;
            if (argument == kSeparatorOption) {
                if (i + 1 == arguments.size()) return UsageError("--separator needs a value");
                // Takes the next argument whatever it looks like, so "--separator -- 1 2 3" reads
                // "--" as the value and fails as two bytes.
                value = arguments[++i];
            } else {
                // The extra 1 skips the "=": "--separator=," is cut at 12, leaving ",".
                value = argument.substr(kSeparatorOption.size() + 1);
            }
            if (line.separator) return UsageError("--separator given twice");
            // One byte, as the conversion compares bytes: a character that
            // takes several bytes in UTF-8 cannot be a separator.
            if (value.size() != 1) {
                return UsageError("the separator must be exactly one byte, not " +
                                  std::to_string(value.size()));
            }
            line.separator = value.front();
        } else {
            return UsageError("unknown option '" + std::string(argument) +
                              "' (put -- before a coefficient text that starts with --)");
        }
    }
    // Tested only now because texts may stand on either side of --batch.
    if (batch) {
        if (!line.texts.empty()) return UsageError("--batch takes its coefficient texts from standard input");
        line.mode = Mode::kBatch;
    } else if (line.texts.size() != 3) {
        return UsageError("expected 3 coefficient texts, got " + std::to_string(line.texts.size()));
    }
    return line;
}

// The usage lines are the first paragraph of the help text.
std::string_view UsageText() { return kHelpText.substr(0, kHelpText.find("\n\n") + 1); }

std::string_view HelpText() { return kHelpText; }

}  // namespace roots::cli
