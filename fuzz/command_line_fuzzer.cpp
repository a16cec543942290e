// The argument parser of roots-cli on any arguments: the input is the
// arguments separated by zero bytes. It must not crash, and what it returns
// must be what the interface promises: a usage error, or a mode with
// exactly its parts (three texts, each a whole argument, for the A B C form;
// none for the batch; a separator the number syntax allows, jobs in range).
#include "cli/command_line.h"
#include "numtext/coefficient_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "\n*** %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace roots::cli;
    // Each argument in a string of its own, so that a text the parser hands
    // back can be told apart from a copy.
    std::vector<std::string> storage;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t zero = rest.find('\0');
        storage.emplace_back(rest.substr(0, zero));
        rest.remove_prefix(zero == std::string_view::npos ? rest.size() : zero + 1);
    }
    std::vector<const char*> arguments;
    for (const std::string& s : storage) arguments.push_back(s.c_str());

    const CommandLine line = ParseCommandLine(arguments);
    // A usage error may quote an argument as it is, line feeds and all.
    if (!line.usageError.empty()) return 0;
    if (line.separator && !roots::IsAllowedSeparator(static_cast<unsigned char>(*line.separator)))
        Fail("a separator the number syntax uses");
    if (line.jobs && (*line.jobs == 0 || *line.jobs > kMaxJobs)) Fail("jobs out of range");
    for (const std::string_view text : line.texts) {
        bool whole = false;
        for (const std::string& s : storage) whole = whole || (text.data() == s.data() && text.size() == s.size());
        if (!whole) Fail("a text that is not one whole argument");
    }
    switch (line.mode) {
        case Mode::kSolve:
            if (line.texts.size() != 3) Fail("the A B C form without three texts");
            if (line.jobs || line.progress || line.format || line.lineBuffered) Fail("batch options without --batch");
            break;
        case Mode::kBatch:
            if (!line.texts.empty()) Fail("texts with --batch");
            break;
        case Mode::kHelp:
        case Mode::kVersion: {
            const std::string_view wanted = line.mode == Mode::kHelp ? "--help" : "--version";
            bool seen = false;
            for (const std::string& s : storage) {
                if (s == "--") break;
                seen = seen || s == wanted;
            }
            if (!seen) Fail("help or version without its option before --");
            break;
        }
    }
    return 0;
}
