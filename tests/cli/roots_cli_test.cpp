// Runs the roots-cli executable itself: arguments, standard input and
// environment in; standard output, standard error and exit status out.
#include "cli/run_process.h"
#include "numtext/display_text.h"
#include "solver/arithmetic_mode.h"
#include "solver/errors.h"
#include "solver/roots.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

namespace roots::testing {
namespace {

using Args = std::vector<std::string>;

const std::string kNoRoots = "Для данных начальных значений не возможно найти квадратные корни.";
const std::string kInitialResult = "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343";

ProcessResult Cli(const Args& args, const ProcessOptions& options = {}) {
#ifdef ROOTS_CLI_EMULATOR
    // A cross build: roots-cli is a program of the target, like this test.
    Args command{ROOTS_CLI_EMULATOR};
    const std::string emulator = command.front();
    command.erase(command.begin());
    command.push_back(ROOTS_CLI_PATH);
    command.insert(command.end(), args.begin(), args.end());
    return RunProcess(emulator, command, options);
#else
    return RunProcess(ROOTS_CLI_PATH, args, options);
#endif
}

// The words that start roots-cli, for a shell command: "${@:N}" there.
Args CliCommand() {
#ifdef ROOTS_CLI_EMULATOR
    Args command{ROOTS_CLI_EMULATOR};
    command.push_back(ROOTS_CLI_PATH);
    return command;
#else
    return {ROOTS_CLI_PATH};
#endif
}

// Runs script in bash with arguments $1, $2 and then the words of the
// roots-cli command from $3 on.
ProcessResult Shell(const std::string& script, const std::string& first, const std::string& second) {
    Args args{"-c", script, "bash", first, second};
    const Args cli = CliCommand();
    args.insert(args.end(), cli.begin(), cli.end());
    return RunProcess("/bin/bash", args);
}

ProcessOptions WithInput(std::string_view input) {
    ProcessOptions options;
    options.input = input;
    return options;
}

ProcessResult Batch(std::string_view input, Args args = {}) {
    args.push_back("--batch");
    return Cli(args, WithInput(input));
}

// The batch output with the fields that follow "text" or "message" taken out
// of each line ("d", "x1", "x2", "values"): what a consumer of the first
// fields sees, which must not change. A quotation mark inside a string is
// escaped, so the field names cannot be met inside one.
std::string FirstFields(const std::string& out) {
    std::string kept;
    std::size_t begin = 0;
    while (begin < out.size()) {
        std::size_t end = out.find('\n', begin);
        end = end == std::string::npos ? out.size() : end + 1;
        const std::string_view line(out.data() + begin, end - begin);
        std::size_t cut = std::min(line.find(R"(,"d":")"), line.find(R"(,"values":{)"));
        if (cut == std::string_view::npos) {
            kept += line;
        } else {
            kept += line.substr(0, cut);
            kept += "}\n";
        }
        begin = end;
    }
    return kept;
}

ProcessResult BatchFirstFields(std::string_view input, Args args = {}) {
    ProcessResult r = Batch(input, std::move(args));
    r.out = FirstFields(r.out);
    return r;
}

std::string Lines(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text + "\n";
}

std::string Ok(std::string_view json) { return R"({"status":"ok","text":")" + std::string(json) + "\"}\n"; }

std::string Error(std::string_view kind, std::string_view message) {
    return R"({"status":"error","kind":")" + std::string(kind) + R"(","message":")" + std::string(message) +
           "\"}\n";
}

const std::string kInitialJson = Ok(R"(Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343)");
const std::string kNoRootsJson = R"({"status":"noroots","text":")" + kNoRoots + "\"}\n";

struct SolveCase {
    Args args;
    int exitCode;
    std::string out;
    std::string err;
};

void ExpectRun(const SolveCase& c, const ProcessOptions& options = {}) {
    const ProcessResult r = Cli(c.args, options);
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    EXPECT_EQ(r.exitCode, c.exitCode) << shown;
    EXPECT_EQ(r.out, c.out) << shown;
    EXPECT_EQ(r.err, c.err) << shown;
}

// ---------------------------------------------------------------------------
// roots-cli A B C

TEST(RootsCliSolve, ResultTextOnePrintedLinePerResultLine) {
    const SolveCase cases[] = {
        {{"1", "10", "3"}, 0, Lines(kInitialResult), ""},
        // A negative a swaps the roots; only x1 is rounded.
        {{"-1", "-10", "-3"}, 0, "Дискриминант равен 88\nx1= -9.6904\nx2= -0.30958424017657\n", ""},
        {{"1", "2", "1"}, 0, "Дискриминант равен 0\nx1= -1\nx2= -1\n", ""},
        // The scaled root 2.5 goes to the even 2; x2 shows the extended square root.
        {{"1", "-0.00025", "0"}, 0, "Дискриминант равен 6.25E-8\nx1= 0.0002\nx2= 5.42630481834786E-21\n", ""},
        // d becomes negative zero, which is not below zero.
        {{"1e-200", "0", "1e-200"}, 0, "Дискриминант равен 0\nx1= 0\nx2= 0\n", ""},
        // Blanks around a number belong to its syntax; the texts are passed untouched.
        {{" 1 ", "  10", "3  "}, 0, Lines(kInitialResult), ""},
        // Negative numbers are texts, not options.
        {{"1", "-5", "-6"}, 0, "Дискриминант равен 49\nx1= 6\nx2= -1\n", ""},
    };
    for (const SolveCase& c : cases) ExpectRun(c);
}

TEST(RootsCliSolve, NoRootsIsASuccess) {
    ExpectRun({{"1", "1", "1"}, 0, kNoRoots + "\n", ""});
    ExpectRun({{"1", "10", "30"}, 0, kNoRoots + "\n", ""});
}

TEST(RootsCliSolve, CalculationErrorShowsTheErrorBoxTextAndExitsOne) {
    const SolveCase cases[] = {
        {{"1", "x", "3"}, 1, "", "'x' is not a valid floating point value.\n"},
        {{"", "10", "3"}, 1, "", "'' is not a valid floating point value.\n"},
        // The whole text is quoted, blanks included.
        {{" 1 5 ", "10", "3"}, 1, "", "' 1 5 ' is not a valid floating point value.\n"},
        // Only the first bad box is reported.
        {{"1", "b", "c"}, 1, "", "'b' is not a valid floating point value.\n"},
        // Bytes that are not UTF-8 and line feeds are quoted as they are.
        {{"1", "\xe9", "3"}, 1, "", "'\xe9' is not a valid floating point value.\n"},
        {{"1\n", "10", "3"}, 1, "", "'1\n' is not a valid floating point value.\n"},
        {{"0", "5", "3"}, 1, "", "Invalid floating point operation.\n"},
        {{"1", "-1e15", "0"}, 1, "", "Invalid floating point operation.\n"},
        {{"0", "-5", "3"}, 1, "", "Floating point division by zero.\n"},
        {{"0", "0.1", "3"}, 1, "", "Floating point division by zero.\n"},
        {{"1e309", "1", "1"}, 1, "", "Floating point overflow.\n"},
        // The overflow of d comes before the test for a negative d.
        {{"1e200", "0", "1e200"}, 1, "", "Floating point overflow.\n"},
        // After "--" a text may start with "--".
        {{"--", "--5", "1", "2"}, 1, "", "'--5' is not a valid floating point value.\n"},
    };
    for (const SolveCase& c : cases) ExpectRun(c);
}

TEST(RootsCliSolve, TextOfAHundredKibibytesIsQuotedWhole) {
    // Linux limits one argument to 128 KiB; the 1 MiB text goes through --batch.
    const std::string text = "1" + std::string(100 * 1024, 'z');
    ExpectRun({{"1", "10", text}, 1, "", "'" + text + "' is not a valid floating point value.\n"});
    const std::string zeros = std::string(100 * 1024, '0') + "10";
    ExpectRun({{"1", zeros, "3"}, 0, Lines(kInitialResult), ""});
}

// ---------------------------------------------------------------------------
// --separator and the locale

TEST(RootsCliSeparator, OptionReplacesTheLocaleForInputAndOutput) {
    const SolveCase cases[] = {
        {{"--separator", ",", "1", "-0,00025", "0"}, 0,
         "Дискриминант равен 6,25E-8\nx1= 0,0002\nx2= 5,42630481834786E-21\n", ""},
        {{"--separator=,", "1", "-0,00025", "0"}, 0,
         "Дискриминант равен 6,25E-8\nx1= 0,0002\nx2= 5,42630481834786E-21\n", ""},
        // No guessing: with "," a full stop is a stray character.
        {{"--separator", ",", "1.5", "0", "0"}, 1, "", "'1.5' is not a valid floating point value.\n"},
        // A character no locale uses, and a byte that is not UTF-8 on its own.
        {{"--separator", "#", "1", "-0#00025", "0"}, 0,
         "Дискриминант равен 6#25E-8\nx1= 0#0002\nx2= 5#42630481834786E-21\n", ""},
        {{"--separator", "\xb7", "2", "-1\xb7" "5", "0"}, 0, "Дискриминант равен 2\xb7" "25\nx1= 0\xb7" "75\nx2= 0\n",
         ""},
        // The option may follow the texts.
        {{"1,5", "0", "0", "--separator", ","}, 0, "Дискриминант равен 0\nx1= 0\nx2= 0\n", ""},
    };
    for (const SolveCase& c : cases) ExpectRun(c);
}

TEST(RootsCliSeparator, WithoutTheOptionTheLocaleDecides) {
    // Only locales every system has: "C", and one that does not exist.
    for (const char* locale : {"LC_ALL=C", "LC_ALL=xx_NOWHERE.bogus"}) {
        ProcessOptions options;
        options.localeEnvironment = {locale};
        ExpectRun({{"1", "-0.00025", "0"}, 0, "Дискриминант равен 6.25E-8\nx1= 0.0002\nx2= 5.42630481834786E-21\n", ""},
                  options);
        ExpectRun({{"1,5", "0", "0"}, 1, "", "'1,5' is not a valid floating point value.\n"}, options);
    }
}

// ---------------------------------------------------------------------------
// Usage errors, --help, --version

TEST(RootsCliUsage, WrongArgumentsExitTwoWithAShortUsage) {
    const struct {
        Args args;
        std::string firstLine;
    } cases[] = {
        {{}, "expected 3 coefficient texts, got 0"},
        {{"1", "2"}, "expected 3 coefficient texts, got 2"},
        {{"1", "2", "3", "4"}, "expected 3 coefficient texts, got 4"},
        {{"--", "1", "2"}, "expected 3 coefficient texts, got 2"},
        {{"1", "2", "3", "--separator"}, "--separator needs a value"},
        {{"--separator", "ab", "1", "2", "3"}, "the separator must be exactly one byte, not 2"},
        {{"--separator", "", "1", "2", "3"}, "the separator must be exactly one byte, not 0"},
        {{"--separator=", "1", "2", "3"}, "the separator must be exactly one byte, not 0"},
        {{"--separator", "·", "1", "2", "3"}, "the separator must be exactly one byte, not 2"},
        {{"--separator", ",", "--separator", ",", "1", "2", "3"}, "--separator given twice"},
        {{"--jobs", "0", "--batch"}, "--jobs needs a whole number from 1 to 1024, not '0'"},
        {{"--jobs=1025", "--batch"}, "--jobs needs a whole number from 1 to 1024, not '1025'"},
        {{"--jobs", "2x", "--batch"}, "--jobs needs a whole number from 1 to 1024, not '2x'"},
        {{"--batch", "--jobs"}, "--jobs needs a value"},
        {{"--jobs", "2", "1", "2", "3"}, "--format, --jobs, --line-buffered, --progress and --no-progress go with --batch"},
        {{"--line-buffered", "1", "2", "3"}, "--format, --jobs, --line-buffered, --progress and --no-progress go with --batch"},
        {{"--progress", "--no-progress", "--batch"}, "--progress or --no-progress given twice"},
        {{"--format", "csv", "--batch"}, "--format needs json or tsv, not 'csv'"},
        {{"--format=TSV", "--batch"}, "--format needs json or tsv, not 'TSV'"},
        {{"--batch", "--format"}, "--format needs a value"},
        {{"--format", "tsv", "--format", "tsv", "--batch"}, "--format given twice"},
        {{"--format", "tsv", "1", "2", "3"}, "--format, --jobs, --line-buffered, --progress and --no-progress go with --batch"},
        {{"--batch", "1"}, "--batch takes its coefficient texts from standard input"},
        {{"--batch", "--batch"}, "--batch given twice"},
        {{"--seperator", ",", "1", "2", "3"},
         "unknown option '--seperator' (put -- before a coefficient text that starts with --)"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.firstLine;
        EXPECT_EQ(r.out, "") << c.firstLine;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "roots-cli: " + c.firstLine);
    }
    EXPECT_EQ(Cli({"1", "2"}).err,
              "roots-cli: expected 3 coefficient texts, got 2\n"
              "usage: roots-cli [--separator X] [--] A B C\n"
              "       roots-cli [--separator X] [--format json|tsv] [--jobs N] [--line-buffered]\n"
              "                 [--progress | --no-progress] --batch\n"
              "       roots-cli --help | --version\n"
              "Try 'roots-cli --help' for more information.\n");
}

TEST(RootsCliUsage, SeparatorsThatNumbersUseAreRefused) {
    // Each of these would make some text read two ways, or be invisible.
    const std::string refused[] = {"0", "5", "9", "E", "e", "+", "-", " ", "\t", "\r", "\n", "\x01", "\x1f", "\x7f"};
    for (const std::string& separator : refused) {
        for (const Args& args : {Args{"--separator", separator, "1", "10", "3"}, Args{"--separator=" + separator, "--batch"}}) {
            const ProcessResult r = Cli(args, WithInput("1\t10\t3\n"));
            EXPECT_EQ(r.exitCode, 2) << int(separator[0]);
            EXPECT_EQ(r.out, "");
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(separator[0]));
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                      "roots-cli: the separator cannot be byte " + std::string(code) +
                          ": it must be a visible character that numbers do not use"
                          " (not a digit, E, e, + or -, a blank or a control byte)");
        }
    }
    // Any other visible character, and a byte of a single-byte code page, is
    // a separator like ",".
    for (const std::string separator : {",", ".", "'", "x", "#", "\"", "\\", "\xb7", "\x80", "\xff"}) {
        const ProcessResult r = Cli({"--separator", separator, "1", "-0" + separator + "00025", "0"});
        EXPECT_EQ(r.exitCode, 0) << separator;
        EXPECT_EQ(r.out, "Дискриминант равен 6" + separator + "25E-8\nx1= 0" + separator + "0002\nx2= 5" + separator +
                             "42630481834786E-21\n");
    }
}

TEST(RootsCliUsage, HelpAndVersion) {
    for (const Args& args : {Args{"--help"}, Args{"1", "2", "--help", "--bogus"}}) {
        const ProcessResult help = Cli(args);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_TRUE(help.out.starts_with("usage: roots-cli [--separator X] [--] A B C\n")) << help.out;
        // The escaping of bytes that are not UTF-8 is documented.
        EXPECT_NE(help.out.find("\\udcXX"), std::string::npos);
    }
    const ProcessResult version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "roots-cli " ROOTS_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(RootsCliUsage, ReadFailureExitsThree) {
    ProcessOptions directory;
    directory.stdinPath = "/";
    const ProcessResult r = Cli({"--batch"}, directory);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "roots-cli: reading standard input: Is a directory\n");
}

TEST(RootsCliUsage, WriteFailureExitsThree) {
    ProcessOptions full = WithInput("1\t10\t3\n");
    full.stdoutPath = "/dev/full";
    const ProcessResult solve = Cli({"1", "10", "3"}, full);
    EXPECT_EQ(solve.exitCode, 3);
    EXPECT_EQ(solve.err, "roots-cli: writing standard output: No space left on device\n");
    const ProcessResult batch = Cli({"--batch"}, full);
    EXPECT_EQ(batch.exitCode, 3);
    EXPECT_EQ(batch.err, "roots-cli: writing standard output: No space left on device\n");
}

// ---------------------------------------------------------------------------
// --batch

TEST(RootsCliBatch, GoodBadAndMalformedLines) {
    const std::string input =
        "1\t10\t3\n"
        "1\t1\t1\n"
        "1\tx\t3\n"
        "0\t5\t3\n"
        "0\t-5\t3\n"
        "1e309\t1\t1\n"
        "1\t10\n"            // two fields
        "\n"                 // one, empty
        "1\t10\t3\t\n"       // four: a trailing tab counts
        " 1 \t 10 \t 3 \n"   // blanks are part of the texts
        "1\t10\t3\r\n"       // CRLF
        "1\t10\t3\r\r\n"     // only one CR is dropped
        "a\"b\\c\t0\t0\n"    // JSON escapes in a quoted text
        "\x01\t0\t0\n"
        "1\t10\t3";          // no line feed at the end
    const std::string expected =
        kInitialJson + kNoRootsJson +
        Error("EConvertError", "'x' is not a valid floating point value") +
        Error("EInvalidOp", "Invalid floating point operation") +
        Error("EZeroDivide", "Floating point division by zero") +
        Error("EOverflow", "Floating point overflow") +
        Error("usage", "expected 3 tab-separated fields, found 2") +
        Error("usage", "expected 3 tab-separated fields, found 1") +
        Error("usage", "expected 3 tab-separated fields, found 4") +
        kInitialJson + kInitialJson +
        Error("EConvertError", R"('3\r' is not a valid floating point value)") +
        Error("EConvertError", R"('a\"b\\c' is not a valid floating point value)") +
        Error("EConvertError", R"('\u0001' is not a valid floating point value)") +
        kInitialJson;
    const ProcessResult r = BatchFirstFields(input);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

TEST(RootsCliBatch, BytesThatAreNotUtf8BecomeLoneSurrogateEscapes) {
    const std::string input =
        "\xe9\t1\t1\n"             // Windows-1251 text
        "\xd0\x96\t1\t1\n"         // UTF-8 Ж, copied as it is
        "\xc3\xa9\xe9\t1\t1\n"     // é and the byte E9: two different things
        "\xe0\x80\t1\t1\n"         // overlong form
        "\xed\xa0\x80\t1\t1\n"     // encoded surrogate
        "\xe2\x82\t1\t1\n";        // cut short
    const std::string expected =
        Error("EConvertError", R"('\udce9' is not a valid floating point value)") +
        Error("EConvertError", "'Ж' is not a valid floating point value") +
        Error("EConvertError", R"('é\udce9' is not a valid floating point value)") +
        Error("EConvertError", R"('\udce0\udc80' is not a valid floating point value)") +
        Error("EConvertError", R"('\udced\udca0\udc80' is not a valid floating point value)") +
        Error("EConvertError", R"('\udce2\udc82' is not a valid floating point value)");
    EXPECT_EQ(BatchFirstFields(input).out, expected);
    // A separator byte that is not UTF-8 reaches the result text.
    EXPECT_EQ(BatchFirstFields("2\t-1\xb7" "5\t0\n", {"--separator", "\xb7"}).out,
              Ok(R"(Дискриминант равен 2\udcb725\rx1= 0\udcb775\rx2= 0)"));
}

TEST(RootsCliBatch, SeparatorAndEmptyInput) {
    EXPECT_EQ(BatchFirstFields("1\t-0,00025\t0\n1\t-0.00025\t0\n", {"--separator", ","}).out,
              Ok(R"(Дискриминант равен 6,25E-8\rx1= 0,0002\rx2= 5,42630481834786E-21)") +
                  Error("EConvertError", "'-0.00025' is not a valid floating point value"));
    const ProcessResult empty = Batch("");
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
}

TEST(RootsCliBatch, CoefficientTextOfOneMebibyte) {
    const std::size_t kMiB = 1024 * 1024;
    // Leading zeros leave the value at zero however many there are.
    const std::string zeros = std::string(kMiB - 2, '0') + "10";
    const std::string blanks = "3" + std::string(kMiB - 1, ' ');
    const std::string junk = "3" + std::string(kMiB - 1, 'x');
    ASSERT_EQ(zeros.size(), kMiB);
    const std::string input = "1\t" + zeros + "\t3\n" + "1\t10\t" + blanks + "\n" + "1\t10\t" + junk + "\n" +
                              "1\t1\t1\n";
    const ProcessResult r = BatchFirstFields(input);
    EXPECT_EQ(r.exitCode, 0);
    // The message quotes the whole text.
    const std::string expected = kInitialJson + kInitialJson +
                                 Error("EConvertError", "'" + junk + "' is not a valid floating point value") +
                                 kNoRootsJson;
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);  // not EXPECT_EQ: a failure would print megabytes
}

// Lines whose results are sensitive to the arithmetic mode (the tie cases,
// the negative-zero discriminant) next to every kind of error.
const std::vector<std::string> kMixedLines = {
    "1\t-0.00025\t0",  "1e309\t1\t1",  "1\t-0.00035\t0", "0\t5\t3",      "-1\t-0.00025\t0",
    "0\t-5\t3",        "1e-200\t0\t1e-200", "1\tx\t3",   "1\t-9e14\t0",  "1e-300\t1e10\t1",
    "1\t10\t3",        "1\t1\t1",      "1\t-1e15\t0",    "-1\t-922337203685477.5808\t0", "1\t10",
};

TEST(RootsCliBatch, EachLineGivesWhatTheSingleFormGives) {
    // The JSON text is the printed text with CRs, the message the error box
    // text without its full stop.
    for (const std::string& line : kMixedLines) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) continue;
        const ProcessResult single =
            Cli({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
        const std::string json = BatchFirstFields(line + "\n").out;
        if (single.exitCode == 0) {
            std::string text = single.out.substr(0, single.out.size() - 1);
            std::replace(text.begin(), text.end(), '\n', '\r');
            std::string escaped;
            for (char ch : text) escaped += ch == '\r' ? std::string("\\r") : std::string(1, ch);
            const std::string status = text == kNoRoots ? "noroots" : "ok";
            EXPECT_EQ(json, R"({"status":")" + status + R"(","text":")" + escaped + "\"}\n") << line;
        } else {
            ASSERT_EQ(single.exitCode, 1) << line;
            const std::string message = json.substr(json.find("\"message\":\"") + 11);
            EXPECT_EQ(message.substr(0, message.size() - 3) + ".\n", single.err) << line;
        }
    }
}

TEST(RootsCliBatch, NoLineInfluencesAnother) {
    // Each line alone is the reference; in any company it must give the same.
    std::vector<std::string> alone;
    for (const std::string& line : kMixedLines) alone.push_back(Batch(line + "\n").out);

    std::string forward, reversed, expectedForward, expectedReversed;
    for (std::size_t i = 0; i < kMixedLines.size(); ++i) {
        forward += kMixedLines[i] + "\n";
        expectedForward += alone[i];
        const std::size_t j = kMixedLines.size() - 1 - i;
        reversed += kMixedLines[j] + "\n";
        expectedReversed += alone[j];
    }
    EXPECT_EQ(Batch(forward).out, expectedForward);
    EXPECT_EQ(Batch(reversed).out, expectedReversed);

    // Every line right after every other line.
    std::string pairs, expectedPairs;
    for (std::size_t i = 0; i < kMixedLines.size(); ++i) {
        for (std::size_t j = 0; j < kMixedLines.size(); ++j) {
            pairs += kMixedLines[i] + "\n" + kMixedLines[j] + "\n";
            expectedPairs += alone[i] + alone[j];
        }
    }
    EXPECT_EQ(Batch(pairs).out, expectedPairs);
}

TEST(RootsCliBatch, ManyLinesAcrossReadAndWriteBlocks) {
    // Megabytes in and out, with lines of many lengths, so that line ends fall
    // at every offset of the input blocks and output is flushed many times.
    std::string input, expected;
    const std::string initialLine = "1\t10\t3\n";
    for (int i = 0; i < 40000; ++i) {
        const std::size_t pad = static_cast<std::size_t>(i % 37);
        switch (i % 3) {
            case 0:
                input += std::string(pad, ' ') + "1\t10\t3" + std::string(pad, ' ') + "\n";
                expected += kInitialJson;
                break;
            case 1:
                input += "1\t1\t1" + std::string(pad, '0') + "\r\n";
                expected += kNoRootsJson;
                break;
            default:
                input += "0\t-5" + std::string(pad, '0') + "\t3\n";
                expected += Error("EZeroDivide", "Floating point division by zero");
                break;
        }
    }
    ASSERT_GT(input.size(), 1000000u);
    const ProcessResult r = BatchFirstFields(input);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
}


// ---------------------------------------------------------------------------
// --batch: the number texts and the stored values

// The raw text of a field of one JSON line: a string without its quotes, or
// a number or object as written. Empty when the field is missing.
std::string Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return "";
    std::size_t begin = at + key.size();
    if (json[begin] == '"') return json.substr(begin + 1, json.find('"', begin + 1) - begin - 1);
    if (json[begin] == '{') return json.substr(begin, json.find('}', begin) - begin + 1);
    const std::size_t end = json.find_first_of(",}", begin);
    return json.substr(begin, end - begin);
}

std::uint64_t BitsOfNumber(const std::string& text) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    EXPECT_EQ(static_cast<std::size_t>(end - text.c_str()), text.size()) << text;
    return std::bit_cast<std::uint64_t>(d);
}

TEST(RootsCliBatchFields, NumberTextsAndStoredValuesOfEveryOutcome) {
    // The calculation in this process is the reference for what is stored;
    // the batch must give those doubles bit for bit after a round trip
    // through its text, and exactly the values stored before a failure.
    FloatingPointSetup();
    const struct {
        std::string a, b, c;
        char separator;
        std::string status;
        std::vector<std::string> stored;  // names in "values", in order
    } cases[] = {
        {"1", "10", "3", '.', "ok", {"a", "b", "c", "x1", "x2"}},
        {"1", "-0,00025", "0", ',', "ok", {"a", "b", "c", "x1", "x2"}},
        {"-1", "-922337203685477.5808", "0", '.', "ok", {"a", "b", "c", "x1", "x2"}},
        {"1e-200", "0", "1e-200", '.', "ok", {"a", "b", "c", "x1", "x2"}},  // d is -0, shown as 0
        {"1", "1", "1", '.', "noroots", {"a", "b", "c"}},
        {"1", "10", "30", '.', "noroots", {"a", "b", "c"}},
        {"x", "1", "1", '.', "error", {}},                      // Edit1 not a number
        {"1e309", "1", "1", '.', "error", {}},                  // storing a overflows
        {"0.1", "1e309", "1", '.', "error", {"a"}},
        {"1", "2", "1,5", '.', "error", {"a", "b"}},
        {"1e200", "0", "1e200", '.', "error", {"a", "b", "c"}},  // d overflows
        {"0", "-5", "3", '.', "error", {"a", "b", "c"}},        // division by zero
        {"-0", "0", "0", '.', "error", {"a", "b", "c"}},        // 0/0
        {"1e-300", "-1e10", "1", '.', "error", {"a", "b", "c"}},           // x1 overflows
        {"1e-295", "-1e10", "1", '.', "error", {"a", "b", "c", "x1"}},     // x1·10000 overflows
        {"1e-290", "-1e10", "1", '.', "error", {"a", "b", "c", "x1"}},     // beyond 64-bit integers
        {"1e-300", "1e10", "1", '.', "error", {"a", "b", "c", "x1"}},      // x2 overflows
    };
    for (const auto& c : cases) {
        const std::string line = c.a + "\t" + c.b + "\t" + c.c;
        const std::string json = Batch(line + "\n", {"--separator", std::string(1, c.separator)}).out;
        EXPECT_EQ(Field(json, "status"), c.status) << line;

        constexpr double kUnset = -1234.5;  // no stored value is this
        RootValues stored{kUnset, kUnset, kUnset, kUnset, kUnset};
        (void)SolveQuadratic(stored, c.a, c.b, c.c, c.separator);
        const std::map<std::string, double> byName = {
            {"a", stored.a}, {"b", stored.b}, {"c", stored.c}, {"x1", stored.x1}, {"x2", stored.x2}};

        // Exactly the stored values, in order, each reading back to its bits.
        std::string expectedNames;
        for (const std::string& name : c.stored) {
            EXPECT_NE(byName.at(name), kUnset) << line << ": " << name;
            expectedNames += (expectedNames.empty() ? "" : ",") + ("\"" + name + "\"");
        }
        const std::string values = Field(json, "values");
        std::string names;
        for (std::size_t at = values.find('"'); at != std::string::npos; at = values.find('"', values.find('"', at + 1) + 1)) {
            names += (names.empty() ? "" : ",") + values.substr(at, values.find('"', at + 1) - at + 1);
        }
        EXPECT_EQ(names, expectedNames) << line << ": " << values;
        for (const std::string& name : c.stored) {
            EXPECT_EQ(BitsOfNumber(Field(values, name)), std::bit_cast<std::uint64_t>(byName.at(name)))
                << line << ": " << name << " = " << Field(values, name);
        }

        // The number texts are the lines of the result text, after the labels.
        if (c.status == "ok") {
            const std::string shown = Field(json, "d") + "\\rx1= " + Field(json, "x1") + "\\rx2= " + Field(json, "x2");
            EXPECT_EQ(Field(json, "text"), "Дискриминант равен " + shown) << line;
            EXPECT_EQ(Field(json, "x1"), NumberToDisplayText(stored.x1, c.separator)) << line;
            EXPECT_EQ(Field(json, "x2"), NumberToDisplayText(stored.x2, c.separator)) << line;
        } else {
            EXPECT_EQ(json.find(R"("x1":")"), std::string::npos) << line << ": no root texts";
        }
    }
    // Texts that only the separator and the stored discriminant decide.
    EXPECT_EQ(Field(Batch("1\t-0,00025\t0\n", {"--separator", ","}).out, "d"), "6,25E-8");
    EXPECT_EQ(Field(Batch("1\t1\t1\n").out, "d"), "-3");
    EXPECT_EQ(Field(Batch("1\t10\t30\n").out, "d"), "-20");
    EXPECT_EQ(Field(Batch("1e-200\t0\t1e-200\n").out, "d"), "0");
    // Negative zero keeps its sign for readers that tell integers apart.
    EXPECT_EQ(Field(Field(Batch("-0\t0\t0\n").out, "values"), "a"), "-0.0");
    // A usage error computes nothing.
    EXPECT_EQ(Field(Batch("1\t2\n").out, "values"), "");
}

// ---------------------------------------------------------------------------
// --batch --jobs

class TempFile {
public:
    explicit TempFile(const std::string& contents) {
        char name[] = "/tmp/roots-cli-test-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
    }
    ~TempFile() { unlink(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Lines that fail and succeed in turn, with every kind of error, lines of
// many lengths, and once a line longer than a whole work item.
std::string AlternatingLines(int count) {
    std::string input;
    for (int i = 0; i < count; ++i) {
        input += kMixedLines[static_cast<std::size_t>(i) % kMixedLines.size()];
        if (i % 7 == 0) input += std::string(static_cast<std::size_t>(i % 50), ' ');
        input += i % 11 == 0 ? "\r\n" : "\n";
        if (i == count / 2) input += "1\t" + std::string(300000, '0') + "10\t3\n";
    }
    return input;
}

TEST(RootsCliBatchJobs, OutputInInputOrderAndTheSameForEveryNumberOfJobs) {
    const std::string input = AlternatingLines(60000) + "1\t10\t3";  // and a last line without its end
    const TempFile file(input);
    ProcessOptions fromFile;
    fromFile.stdinPath = file.Path();
    const ProcessResult one = Cli({"--batch", "--jobs", "1"}, fromFile);
    ASSERT_EQ(one.exitCode, 0);
    ASSERT_GT(one.out.size(), 10000000u);
    // Each line's result is that line's alone, in input order.
    std::string expected;
    for (int i = 0; i < 3 * static_cast<int>(kMixedLines.size()); ++i) {
        expected += Batch(kMixedLines[static_cast<std::size_t>(i) % kMixedLines.size()] + "\n", {"--jobs", "1"}).out;
    }
    EXPECT_EQ(one.out.substr(0, expected.size()), expected);
    for (const std::string jobs : {"2", "3", "8", "32"}) {
        const ProcessResult many = Cli({"--batch", "--jobs", jobs}, fromFile);
        EXPECT_EQ(many.exitCode, 0) << jobs;
        EXPECT_EQ(many.err, "") << jobs;
        EXPECT_TRUE(many.out == one.out) << jobs << " jobs: output differs";  // megabytes: no EXPECT_EQ
    }
    // From a pipe, in small pieces, and with the default number of jobs.
    const ProcessResult piped = Cli({"--batch"}, WithInput(input));
    EXPECT_TRUE(piped.out == one.out) << "from a pipe: output differs";
}

TEST(RootsCliBatchJobs, TsvTheSameForEveryNumberOfJobs) {
    const std::string input = AlternatingLines(60000) + "1\t10\t3";  // and a last line without its end
    const TempFile file(input);
    ProcessOptions fromFile;
    fromFile.stdinPath = file.Path();
    const ProcessResult one = Cli({"--batch", "--format", "tsv", "--jobs", "1"}, fromFile);
    ASSERT_EQ(one.exitCode, 0);
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), std::count(input.begin(), input.end(), '\n') + 1);
    std::string expected;
    for (int i = 0; i < 3 * static_cast<int>(kMixedLines.size()); ++i) {
        expected += Batch(kMixedLines[static_cast<std::size_t>(i) % kMixedLines.size()] + "\n",
                          {"--format", "tsv", "--jobs", "1"}).out;
    }
    EXPECT_EQ(one.out.substr(0, expected.size()), expected);
    for (const std::string jobs : {"2", "3", "8", "32"}) {
        const ProcessResult many = Cli({"--batch", "--format=tsv", "--jobs", jobs}, fromFile);
        EXPECT_EQ(many.exitCode, 0) << jobs;
        EXPECT_TRUE(many.out == one.out) << jobs << " jobs: output differs";
    }
}

TEST(RootsCliBatchJobs, ClosedOutputPipeEndsTheBatchSilentlyBySigpipe) {
    // As "cat | head" does: the shell sees status 141 (128 + SIGPIPE) and
    // nothing is printed, whatever disposition of SIGPIPE the parent left
    // (this test process ignores it).
    const TempFile file(AlternatingLines(200000));
    for (const std::string jobs : {"1", "4"}) {
        const ProcessResult r =
            Shell("\"${@:3}\" --batch --jobs \"$1\" < \"$2\" | head -c 100 > /dev/null; echo ${PIPESTATUS[0]}", jobs,
                  file.Path());
        EXPECT_EQ(r.out, "141\n") << jobs << " jobs";
        EXPECT_EQ(r.err, "") << jobs << " jobs";
    }
}

TEST(RootsCliBatchJobs, FullDiskPrintsOneLineAndExitsThree) {
    const TempFile file(AlternatingLines(100000));
    for (const std::string jobs : {"1", "4"}) {
        ProcessOptions full;
        full.stdinPath = file.Path();
        full.stdoutPath = "/dev/full";
        const ProcessResult r = Cli({"--batch", "--jobs", jobs}, full);
        EXPECT_EQ(r.exitCode, 3) << jobs;
        EXPECT_EQ(r.err, "roots-cli: writing standard output: No space left on device\n") << jobs;
    }
}

TEST(RootsCliBatchJobs, ProgressOnlyOnStandardErrorAndOnlyWhenWanted) {
    const TempFile file(AlternatingLines(20000));
    ProcessOptions fromFile;
    fromFile.stdinPath = file.Path();
    // Standard error is a pipe here, not a terminal: no progress unless asked.
    const ProcessResult quiet = Cli({"--batch"}, fromFile);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(Cli({"--batch", "--no-progress"}, fromFile).err, "");
    // Asked for, it goes to standard error only, leaves the output as it was
    // and is erased at the end. The input comes in two parts 0.6 s apart, so
    // that a drawing is due (at most four a second) however fast the batch.
    for (const std::string jobs : {"1", "4"}) {
        const ProcessResult forced = Shell(
            "{ head -n 10000 \"$1\"; sleep 0.6; tail -n +10001 \"$1\"; } | \"${@:3}\" --batch --jobs \"$2\" --progress",
            file.Path(), jobs);
        EXPECT_EQ(forced.exitCode, 0) << jobs;
        EXPECT_TRUE(forced.out == quiet.out) << jobs << " jobs: output differs";
        // From a pipe the size is unknown: the lines so far instead of a percentage.
        EXPECT_NE(forced.err.find("\rroots-cli: "), std::string::npos) << forced.err;
        EXPECT_NE(forced.err.find(" lines, "), std::string::npos) << forced.err;
        EXPECT_NE(forced.err.find(" lines/s"), std::string::npos) << forced.err;
        EXPECT_TRUE(forced.err.ends_with("\r\x1b[K")) << "the line is erased at the end";
    }
}

}  // namespace
}  // namespace roots::testing
