// The batch as a stream: the input goes through a pipe in pieces of random
// sizes (a line cut anywhere, many lines at once), with one to four jobs,
// with and without line buffering, JSON or TSV. The output must be exactly
// the results of the lines one by one, in order. Input: the separator, a
// byte of options (bits 0-1: jobs - 1, bit 2: --line-buffered, bit 3: TSV),
// the seed of the piece sizes, then the batch's input.
#include "cli/batch.h"
#include "cli/output_buffer.h"
#include "solver/arithmetic_mode.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace roots;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    std::abort();
}

// The batch's lines: a line feed ends one, one carriage return before it is
// dropped, a last line without it counts when it is not empty.
std::string LineByLine(std::string_view input, cli::BatchLineWriter write, char separator) {
    cli::OutputBuffer out;
    while (!input.empty()) {
        const std::size_t lf = input.find('\n');
        std::string_view line = input.substr(0, lf);
        if (line.ends_with('\r')) line.remove_suffix(1);
        write(out, line, separator);
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    }
    return std::string(out.View());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = (FloatingPointSetup(), true);
    (void)setUp;
    if (size < 3) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
    cli::BatchOptions options;
    options.separator = static_cast<char>(data[0]);
    options.jobs = 1u + (data[1] & 3u);
    options.lineBuffered = (data[1] & 4u) != 0;
    options.format = (data[1] & 8u) != 0 ? cli::BatchFormat::kTsv : cli::BatchFormat::kJson;
    std::uint32_t random = 0x9E3779B9u ^ data[2];

    int pipe[2];
    if (pipe2(pipe, 0) != 0) Fail("pipe2");
    const int out = memfd_create("batch-out", 0);
    if (out < 0) Fail("memfd_create");
    std::thread writer([&] {
        std::string_view rest = input;
        const unsigned largest = 1u << (data[2] % 15);
        while (!rest.empty()) {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            const std::size_t piece = std::min<std::size_t>(rest.size(), 1 + random % largest);
            if (!cli::WriteAll(pipe[1], rest.substr(0, piece))) Fail("writing the pipe");
            rest.remove_prefix(piece);
        }
        close(pipe[1]);
    });
    const cli::BatchOutcome outcome = cli::RunBatch(pipe[0], out, options);
    writer.join();
    close(pipe[0]);
    if (!outcome.ok) Fail("the batch failed: " + outcome.error);

    std::string got;
    lseek(out, 0, SEEK_SET);
    char block[65536];
    for (ssize_t n; (n = read(out, block, sizeof block)) > 0;) got.append(block, static_cast<std::size_t>(n));
    close(out);
    if (got != LineByLine(input, cli::LineWriterFor(options.format), options.separator))
        Fail("the streamed output differs from the lines' results one by one");
    return 0;
}
