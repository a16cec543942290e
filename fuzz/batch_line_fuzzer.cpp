// The batch mode of roots-cli on any input: the first byte is the decimal
// separator, the rest is standard input. Every input line (a line feed ends
// it, one carriage return before it is dropped, a last line needs no line
// feed) must give exactly one output line holding one JSON object, valid
// JSON (well-formed UTF-8, no raw control characters) whose strings decode
// back to the exact bytes: the status and text of the MPFR oracle's
// calculation, or the error kind and its message with the coefficient text
// quoted byte for byte, or the usage error for a line without three fields.
#include "fuzz_support.h"

#include "cli/batch.h"
#include "solver/arithmetic_mode.h"
#include "support/json_reader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace roots;

// The file descriptor of an anonymous file holding bytes, at its start.
int MemoryFile(std::string_view input, std::string_view bytes) {
    const int fd = memfd_create("batch", 0);
    if (fd < 0) fuzz::Fail(input, "memfd_create failed");
    if (!cli::WriteAll(fd, bytes) || lseek(fd, 0, SEEK_SET) != 0) fuzz::Fail(input, "writing the input file failed");
    return fd;
}

std::string ReadAll(std::string_view input, int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0) fuzz::Fail(input, "lseek failed");
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) fuzz::Fail(input, "reading the output failed");
        if (n == 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The members of one output line, or the reason it is not JSON as the batch
// mode writes it.
class JsonObject {
public:
    JsonObject(std::string_view input, std::string_view line) : input_(input), line_(line) {
        testing::JsonReader reader(line);
        std::optional<std::map<std::string, std::string>> members = reader.WholeObject();
        if (!members) fuzz::Fail(input, "invalid JSON (" + reader.Fault() + "): " + oracle::Quoted(line));
        members_ = std::move(*members);
    }
    const std::string& operator[](const std::string& key) const {
        const auto it = members_.find(key);
        if (it == members_.end()) fuzz::Fail(input_, "no member \"" + key + "\" in " + oracle::Quoted(line_));
        return it->second;
    }
    std::size_t size() const { return members_.size(); }

private:
    std::string_view input_;
    std::string_view line_;
    std::map<std::string, std::string> members_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetUpOnce();
    if (size == 0) return 0;
    const auto [input, separator, stdinBytes] = fuzz::SplitSeparator(data, size);

    const int in = MemoryFile(input, stdinBytes);
    const int out = MemoryFile(input, "");
    const cli::BatchOutcome batch = cli::RunBatch(in, out, separator);
    const std::string output = ReadAll(input, out);
    close(in);
    close(out);
    if (!batch.ok) fuzz::Fail(input, "the batch failed: " + batch.error);
    if (ControlWord() != kArithmeticModeControlWord) fuzz::Fail(input, "the control word is not the arithmetic mode's");

    // The input lines, as the reader is to split them.
    std::vector<std::string_view> lines;
    for (std::string_view rest = stdinBytes; !rest.empty();) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    }
    if (!output.empty() && output.back() != '\n') fuzz::Fail(input, "the output does not end with a line feed");
    std::vector<std::string_view> results;
    for (std::string_view rest = output; !rest.empty();) {
        const std::size_t lf = rest.find('\n');
        results.push_back(rest.substr(0, lf));
        rest = rest.substr(lf + 1);
    }
    if (results.size() != lines.size())
        fuzz::Fail(input, std::to_string(lines.size()) + " input lines gave " + std::to_string(results.size()) + " output lines");

    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const JsonObject object(input, results[n]);
        const std::string where = "line " + std::to_string(n + 1) + " " + oracle::Quoted(line) + ": ";
        const auto fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
        if (fields != 3) {
            if (object["status"] != "error" || object["kind"] != "usage" ||
                object["message"] != "expected 3 tab-separated fields, found " + std::to_string(fields))
                fuzz::Fail(input, where + "not the usage error: " + oracle::Quoted(results[n]));
            continue;
        }
        const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        const std::string_view texts[3] = {line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)};
        const oracle::Calculation expected = oracle::Solve(texts[0], texts[1], texts[2], separator);
        bool same;
        switch (expected.outcome) {
            case oracle::Outcome::kRoots:
                same = object.size() == 2 && object["status"] == "ok" && object["text"] == expected.text;
                break;
            case oracle::Outcome::kNoRoots:
                same = object.size() == 2 && object["status"] == "noroots" && object["text"] == expected.text;
                break;
            default:
                same = object.size() == 3 && object["status"] == "error" &&
                       object["kind"] == oracle::OutcomeName(expected.outcome) &&
                       object["message"] == oracle::OutcomeMessage(expected.outcome, texts[expected.badText]);
        }
        if (!same)
            fuzz::Fail(input, where + oracle::Quoted(results[n]) + ", the oracle " + oracle::OutcomeName(expected.outcome) +
                                  " " + oracle::Quoted(expected.text));
    }
    return 0;
}
