/*
 * Reads the arguments in one left-to-right pass into a CommandLine, then checks how they combine
 * once the pass is over. A mistake ends parsing at once through UsageError, so one message is
 * reported even when several arguments are wrong. The optional fields serve two purposes: unset
 * means both "use the default" and "not given yet", which is how a repeated option is noticed. The
 * coefficient texts are kept as views, so the argument strings must outlive the result.
 */
#include "cli/command_line.h"

// kHelpText: help.txt, the text of --help and of the manual page.
#include "cli/help_text.inc"

#include "numtext/coefficient_text.h"

#include <charconv>
#include <cstdio>

namespace roots::cli {
namespace {

constexpr std::string_view kSeparatorOption = "--separator";
constexpr std::string_view kJobsOption = "--jobs";
constexpr std::string_view kFormatOption = "--format";

// Starts from a fresh CommandLine, so options parsed before the mistake are dropped and mode is
// kSolve; callers must look at usageError before mode.
CommandLine UsageError(std::string message) {
    CommandLine line;
    line.usageError = std::move(message);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
    CommandLine line;
    // Kept apart from line.mode, which is set after the loop, when the texts can be checked too.
    bool batch = false;
    bool optionsEnded = false;
    // The value of "--name value" or "--name=value"; false when it is missing.
    std::size_t i = 0;
    // Call it only after isOption accepted the argument. The two-argument form moves i onto the
    // value, and the loop's own step then passes it. The value is taken whatever it looks like:
    // "--jobs --batch" yields "--batch", while "--jobs=" yields an empty value and still returns
    // true.
    const auto optionValue = [&](std::string_view argument, std::string_view name, std::string_view& value) {
        if (argument == name) {
            if (i + 1 == arguments.size()) return false;
            value = arguments[++i];
        } else {
            value = argument.substr(name.size() + 1);
        }
        return true;
    };
    // The '=' test keeps "--jobsx" from passing as "--jobs"; the size test before it guards the
    // index.
    const auto isOption = [](std::string_view argument, std::string_view name) {
        return argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                                    argument[name.size()] == '=');
    };
    for (; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // optionsEnded comes first, so a second "--" is itself a text.
        if (optionsEnded || !argument.starts_with("--")) {
            line.texts.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            // Skips the checks after the loop, so "1 --help" is accepted, but a mistake further
            // left still wins: "--jobs 0 --help" is a usage error.
            line.mode = Mode::kHelp;
            return line;
        } else if (argument == "--version") {
            line.mode = Mode::kVersion;
            return line;
        } else if (argument == "--batch") {
            if (batch) return UsageError("--batch given twice");
            batch = true;
        } else if (argument == "--line-buffered") {
            if (line.lineBuffered) return UsageError("--line-buffered given twice");
            line.lineBuffered = true;
        } else if (argument == "--progress" || argument == "--no-progress") {
            // Tests whether a value is present, not what it is, so "--no-progress --progress" is
            // refused too.
            if (line.progress) return UsageError("--progress or --no-progress given twice");
            line.progress = argument == "--progress";
        } else if (isOption(argument, kJobsOption)) {
            std::string_view value;
            if (!optionValue(argument, kJobsOption, value)) return UsageError("--jobs needs a value");
            if (line.jobs) return UsageError("--jobs given twice");
            unsigned jobs = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
            // from_chars stops at the first character that is no digit, so "4x" parses as 4 and is
            // refused because end is not the end of the value.
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() || jobs == 0 ||
                jobs > kMaxJobs) {
                return UsageError("--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" +
                                  std::string(value) + "'");
            }
            line.jobs = jobs;
        } else if (isOption(argument, kFormatOption)) {
            std::string_view value;
            if (!optionValue(argument, kFormatOption, value)) return UsageError("--format needs a value");
            if (line.format) return UsageError("--format given twice");
            if (value == "json") {
                line.format = BatchFormat::kJson;
            } else if (value == "tsv") {
                line.format = BatchFormat::kTsv;
            } else {
                return UsageError("--format needs json or tsv, not '" + std::string(value) + "'");
            }
        } else if (isOption(argument, kSeparatorOption)) {
            std::string_view value;
            if (!optionValue(argument, kSeparatorOption, value)) return UsageError("--separator needs a value");
            if (line.separator) return UsageError("--separator given twice");
            // One byte, as the conversion compares bytes: a character that
            // takes several bytes in UTF-8 cannot be a separator.
            if (value.size() != 1) {
                return UsageError("the separator must be exactly one byte, not " +
                                  std::to_string(value.size()));
            }
            // Unsigned, so that a byte from 0x80 up prints as two hex digits and the message fits
            // in code.
            const auto byte = static_cast<unsigned char>(value.front());
            if (!IsAllowedSeparator(byte)) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02x", byte);
                return UsageError("the separator cannot be byte " + std::string(code) +
                                  ": it must be a visible character that numbers do not use"
                                  " (not a digit, E, e, + or -, a blank or a control byte)");
            }
            line.separator = value.front();
        } else {
            return UsageError("unknown option '" + std::string(argument) +
                              "' (put -- before a coefficient text that starts with --)");
        }
    }
    // Checked after the loop because options may come in any order: in "--jobs 4 --batch" the mode
    // is not yet known at --jobs.
    if (batch) {
        if (!line.texts.empty()) return UsageError("--batch takes its coefficient texts from standard input");
        line.mode = Mode::kBatch;
    } else if (line.jobs || line.progress || line.format || line.lineBuffered) {
        return UsageError("--format, --jobs, --line-buffered, --progress and --no-progress go with --batch");
    } else if (line.texts.size() != 3) {
        return UsageError("expected 3 coefficient texts, got " + std::to_string(line.texts.size()));
    }
    return line;
}

// The usage lines are the first paragraph of the help text.
std::string_view UsageText() { return kHelpText.substr(0, kHelpText.find("\n\n") + 1); }

std::string_view HelpText() { return kHelpText; }

}  // namespace roots::cli
