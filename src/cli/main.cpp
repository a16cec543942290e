// roots-cli: the window program's calculation for scripts and batch checks.
// See help.txt (the text of --help) for the interface.
#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "numtext/regional_settings.h"
#include "solver/arithmetic_mode.h"
#include "solver/roots.h"

#include <signal.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef _WIN32
#include "cli/windows_text.h"

#include <fcntl.h>
#include <io.h>

#include <vector>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace {

constexpr int kExitCalculationError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitIoError = 3;

// Writes text to standard output; reports a failure on standard error.
int WriteOutput(std::string_view text) {
    if (roots::cli::WriteAll(STDOUT_FILENO, text)) return 0;
    const std::string message = std::string("roots-cli: writing standard output: ") + std::strerror(errno) + "\n";
    roots::cli::WriteAll(STDERR_FILENO, message);
    return kExitIoError;
}

// Writes one line that may quote what the user typed to standard error:
// escaped when it is a terminal, which the text must not drive.
void WriteMessageLine(std::string_view text) {
    std::string line = isatty(STDERR_FILENO) == 1 ? roots::cli::EscapedForTerminal(text) : std::string(text);
    line += '\n';
    roots::cli::WriteAll(STDERR_FILENO, line);
}

int Solve(std::string_view textA, std::string_view textB, std::string_view textC, char separator) {
    roots::RootValues values;
    roots::Outcome outcome = roots::SolveQuadratic(values, textA, textB, textC, separator);
    if (outcome.status == roots::Outcome::Status::Error) {
        // What the error box shows; the box never names the kind.
        WriteMessageLine(roots::ErrorDisplayText(outcome.text));
        return kExitCalculationError;
    }
    std::string& out = outcome.text;
    // The result area separates its lines by a lone carriage return; a
    // terminal wants line feeds.
    std::replace(out.begin(), out.end(), roots::kLineSeparator, '\n');
    out += '\n';
    return WriteOutput(out);
}

int Run(int argc, char** argv) {
#ifdef SIGPIPE
    // A reader that goes away ends us the way it ends cat: by SIGPIPE,
    // silently, whatever disposition our parent left us. (Windows has no
    // such signal: there the batch ends silently with status 3.)
    signal(SIGPIPE, SIG_DFL);
#endif

    // The window program's start-up order: arithmetic mode, then separator.
    roots::FloatingPointSetup();
    roots::ReadRegionalSettings();

    const roots::cli::CommandLine line =
        roots::cli::ParseCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
    if (!line.usageError.empty()) {
        WriteMessageLine("roots-cli: " + line.usageError);
        std::string message(roots::cli::UsageText());
        message += "Try 'roots-cli --help' for more information.\n";
        roots::cli::WriteAll(STDERR_FILENO, message);
        return kExitUsage;
    }
    const char separator = line.separator.value_or(roots::DecimalSeparator());
    switch (line.mode) {
        case roots::cli::Mode::kHelp:
            return WriteOutput(roots::cli::HelpText());
        case roots::cli::Mode::kVersion:
            return WriteOutput("roots-cli " ROOTS_VERSION "\n");
        case roots::cli::Mode::kBatch: {
#ifdef __GLIBC__
            // Large blocks straight from the system and back to it when
            // freed, whichever thread frees them: otherwise the memory of a
            // long line stays in the arena of the thread that calculated it,
            // and a batch on many threads keeps one such line's per thread.
            mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
            roots::cli::BatchOptions options;
            options.separator = separator;
            options.format = line.format.value_or(roots::cli::BatchFormat::kJson);
            options.jobs = line.jobs.value_or(roots::cli::AvailableProcessors());
            options.lineBuffered = line.lineBuffered;
            options.messageFd = STDERR_FILENO;
            if (line.progress.value_or(roots::cli::ProgressWanted(STDIN_FILENO, STDERR_FILENO))) {
                options.progressFd = STDERR_FILENO;
                options.inputBytes = roots::cli::RemainingInputBytes(STDIN_FILENO);
            }
            const roots::cli::BatchOutcome outcome = roots::cli::RunBatch(STDIN_FILENO, STDOUT_FILENO, options);
            if (!outcome.ok && !outcome.readerGone)
                roots::cli::WriteAll(STDERR_FILENO, "roots-cli: " + outcome.error + "\n");
            // Stopped by a signal after whole lines: ended by it, as the
            // caller expects.
            if (outcome.stopSignal != 0) roots::cli::RaiseStopSignal(outcome.stopSignal);
            return outcome.ok ? 0 : kExitIoError;
        }
        case roots::cli::Mode::kSolve:
            break;
    }
    return Solve(line.texts[0], line.texts[1], line.texts[2], separator);
}

int RunGuarded(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // A coefficient text of gigabytes; the batch says which line itself.
        roots::cli::WriteAll(STDERR_FILENO, "roots-cli: out of memory\n");
        return kExitIoError;
    } catch (const std::exception& error) {
        roots::cli::WriteAll(STDERR_FILENO, std::string("roots-cli: ") + error.what() + "\n");
        return kExitIoError;
    }
}

}  // namespace

#ifdef _WIN32
// Windows gives the arguments as UTF-16; the ANSI ones of main would turn
// every character outside the code page into "?". As UTF-8 they are what
// Linux gives, so "½" is quoted as "½" on both.
int wmain(int argc, wchar_t** argv) {
    // Bytes in and out unchanged, as on Linux: no CR LF translation.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) _setmode(fd, _O_BINARY);
    std::vector<std::string> arguments;
    try {
        for (int i = 0; i < argc; ++i) arguments.push_back(roots::cli::Utf8FromUtf16(argv[i]));
    } catch (const std::exception& error) {
        roots::cli::WriteAll(STDERR_FILENO, std::string("roots-cli: ") + error.what() + "\n");
        return kExitIoError;
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return RunGuarded(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return RunGuarded(argc, argv); }
#endif
