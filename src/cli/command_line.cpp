#include "cli/command_line.h"

#include <charconv>
#include <cstdio>

namespace roots::cli {
namespace {

constexpr std::string_view kSeparatorOption = "--separator";
constexpr std::string_view kJobsOption = "--jobs";

CommandLine UsageError(std::string message) {
    CommandLine line;
    line.usageError = std::move(message);
    return line;
}

}  // namespace

bool IsAllowedSeparator(unsigned char byte) {
    if (byte >= 0x80) return true;
    if (byte <= 0x20 || byte == 0x7F) return false;  // control bytes and the blank
    if (byte >= '0' && byte <= '9') return false;
    return byte != 'E' && byte != 'e' && byte != '+' && byte != '-';
}

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
    CommandLine line;
    bool batch = false;
    bool optionsEnded = false;
    // The value of "--name value" or "--name=value"; false when it is missing.
    std::size_t i = 0;
    const auto optionValue = [&](std::string_view argument, std::string_view name, std::string_view& value) {
        if (argument == name) {
            if (i + 1 == arguments.size()) return false;
            value = arguments[++i];
        } else {
            value = argument.substr(name.size() + 1);
        }
        return true;
    };
    const auto isOption = [](std::string_view argument, std::string_view name) {
        return argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                                    argument[name.size()] == '=');
    };
    for (; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || !argument.starts_with("--")) {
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
        } else if (argument == "--progress" || argument == "--no-progress") {
            if (line.progress) return UsageError("--progress or --no-progress given twice");
            line.progress = argument == "--progress";
        } else if (isOption(argument, kJobsOption)) {
            std::string_view value;
            if (!optionValue(argument, kJobsOption, value)) return UsageError("--jobs needs a value");
            if (line.jobs) return UsageError("--jobs given twice");
            unsigned jobs = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() || jobs == 0 ||
                jobs > kMaxJobs) {
                return UsageError("--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" +
                                  std::string(value) + "'");
            }
            line.jobs = jobs;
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
    if (batch) {
        if (!line.texts.empty()) return UsageError("--batch takes its coefficient texts from standard input");
        line.mode = Mode::kBatch;
    } else if (line.jobs || line.progress) {
        return UsageError("--jobs, --progress and --no-progress go with --batch");
    } else if (line.texts.size() != 3) {
        return UsageError("expected 3 coefficient texts, got " + std::to_string(line.texts.size()));
    }
    return line;
}

std::string_view UsageText() {
    return "usage: roots-cli [--separator X] [--] A B C\n"
           "       roots-cli [--separator X] [--jobs N] [--progress | --no-progress] --batch\n"
           "       roots-cli --help | --version\n";
}

std::string_view HelpText() {
    return R"(usage: roots-cli [--separator X] [--] A B C
       roots-cli [--separator X] [--jobs N] [--progress | --no-progress] --batch
       roots-cli --help | --version

Solves a*x^2 + b*x + c = 0 for the coefficient texts A, B and C with the same
calculation as the window program, and prints what its result area shows.

  A B C          the coefficient texts, used exactly as given: nothing is
                 trimmed. An argument that starts with "-" but not with "--",
                 such as -5, is a coefficient text.
  --separator X  use the single byte X as the decimal separator instead of
                 the numeric locale's (LC_ALL, then LC_NUMERIC, then LANG;
                 "." when the locale's is not one byte). Numbers are read and
                 shown with it; no other separator is accepted. X may be any
                 visible ASCII character except the digits, E, e, + and -
                 (which numbers already use), or any byte 80..ff; blanks,
                 tabs and other control bytes are refused.
  --batch        read coefficient lines from standard input, write JSON lines
                 to standard output
  --jobs N       with --batch: calculate on N threads (1 to 1024); the
                 default is the number of processors this process may use.
                 The output is the same, byte for byte, for every N.
  --progress     with --batch: show progress on standard error (percentage,
                 lines per second, time left), at most four times a second
  --no-progress  with --batch: never show it. Without either, progress is
                 shown when standard error is a terminal and standard input
                 a regular file.
  --             end of the options: every later argument is a coefficient
                 text
  --help         show this text
  --version      show the version

A B C
  On success prints the result text, one line for each line of the result
  area: the discriminant, x1 and x2, or the sentence that no roots can be
  found. On a calculation error prints the text of the error box on standard
  error: the message, followed by "." unless it already ends in one of the
  characters with codes 1 to 46.

--batch
  Each input line holds three coefficient texts separated by tab characters;
  a text may contain blanks. A line ends at a line feed or at the end of the
  input, and one carriage return just before that end is dropped. For every
  line, in input order, one JSON object on one line:
    {"status":"ok","text":"...","d":"...","x1":"...","x2":"...",
     "values":{"a":...,"b":...,"c":...,"x1":...,"x2":...}}
        text: the result text, its lines separated by a carriage return (\r);
        d, x1, x2: the three number texts exactly as shown, with the
        separator in use; values: the five stored doubles
    {"status":"noroots","text":"...","d":"...","values":{"a":...,"b":...,"c":...}}
        the sentence that no roots exist, the discriminant's text and the
        values stored so far
    {"status":"error","kind":"EConvertError","message":"...","values":{...}}
        a calculation error; kind is one of EConvertError, EInvalidOp,
        EZeroDivide, EOverflow; the message is without the full stop that
        the error box adds; values holds what was stored before the failing
        step (a failing step stores nothing), in the order a, b, c, x1, x2:
        {} when A fails, {"a":...} when B fails, and so on; x1 may hold the
        root before its rounding to four decimals, or the scaled root
    {"status":"error","kind":"usage","message":"..."}
        the line does not hold three fields
  The fields come in this order. Numbers in "values" are the shortest
  decimals that read back to the same double (negative zero as -0.0).
  Each line is calculated on its own: an error in one line has no effect on
  any other.

  Strings are written as UTF-8. Well-formed UTF-8 is copied as it is; the
  quotation mark, the backslash and control characters are escaped (\" \\ \b
  \f \n \r \t, others as \u00XX). Each byte that is not part of well-formed
  UTF-8 (for example a text in a single-byte code page) is written as \udcXX,
  where XX is the byte in hexadecimal (80 to ff): a lone surrogate, which no
  character of well-formed UTF-8 produces, so the original bytes can be
  restored exactly (Python: json.loads(line)["message"].encode("utf-8",
  "surrogateescape")). Parsers that allow only complete surrogate pairs may
  reject or replace such escapes; they occur only for such bytes.

  When the reader of standard output goes away (roots-cli --batch | head),
  the batch ends as cat and grep do: silently, by the signal SIGPIPE (status
  141 in the shell; on Windows, which has no such signal, silently with
  status 3). Any other failed write prints one line and exits 3.

Exit status
  0  success, including "no roots"; with --batch: all input was read
  1  calculation error (A B C form)
  2  usage error
  3  reading standard input or writing standard output failed, or memory
     ran out
)";
}

}  // namespace roots::cli
