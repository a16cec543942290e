// The progress line of a long batch: what it says, and how often it is drawn.
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace roots::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ProgressLine, PercentageRateAndTimeLeft) {
    const struct {
        std::optional<std::uint64_t> total;
        std::uint64_t bytes, lines;
        ProgressMeter::Clock::duration elapsed;
        std::string line;
    } cases[] = {
        {1000, 250, 1000, seconds(1), "roots-cli:  25% of the input, 1,000 lines/s, 0:03 left"},
        {1000, 1000, 40, seconds(2), "roots-cli: 100% of the input, 20 lines/s, 0:00 left"},
        // The time left from the bytes still to read at the rate so far.
        {1000000000, 1000000, 31250, seconds(10), "roots-cli:   0% of the input, 3,125 lines/s, 2:46:30 left"},
        {300, 100, 1234567, milliseconds(500), "roots-cli:  33% of the input, 2,469,134 lines/s, 0:01 left"},
        // A pipe has no size: the lines so far instead.
        {std::nullopt, 5000, 1234567, seconds(2), "roots-cli: 1,234,567 lines, 617,283 lines/s"},
    };
    for (const auto& c : cases) {
        const ProgressMeter meter(-1, c.total);
        EXPECT_EQ(meter.Line(c.bytes, c.lines, c.elapsed), c.line);
    }
}

TEST(ProgressLine, DrawnAtMostFourTimesASecondAndErasedAtTheEnd) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    const auto start = ProgressMeter::Clock::now();
    {
        ProgressMeter meter(fds[1], 1000, start);
        for (int ms = 0; ms <= 1000; ms += 50) meter.Update(static_cast<std::uint64_t>(ms), 10, start + milliseconds(ms));
        meter.Finish();
    }
    char buffer[4096];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    close(fds[1]);
    ASSERT_GT(n, 0);
    const std::string drawn(buffer, static_cast<std::size_t>(n));
    // At 250, 500, 750 and 1000 ms; each drawing erases what the one before
    // left, and the last erasing leaves an empty line.
    std::size_t drawings = 0;
    for (std::size_t at = drawn.find("roots-cli:"); at != std::string::npos; at = drawn.find("roots-cli:", at + 1)) ++drawings;
    EXPECT_EQ(drawings, 4u) << drawn;
    EXPECT_TRUE(drawn.starts_with("\rroots-cli:  25% of the input")) << drawn;
    EXPECT_TRUE(drawn.ends_with("100% of the input, 10 lines/s, 0:00 left\x1b[K\r\x1b[K")) << drawn;
}

TEST(ProgressLine, NothingDrawnNothingErased) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    const auto start = ProgressMeter::Clock::now();
    {
        ProgressMeter meter(fds[1], 1000, start);
        meter.Update(1000, 10, start + milliseconds(100));  // a short batch
        meter.Finish();
    }
    char buffer[64];
    EXPECT_EQ(read(fds[0], buffer, sizeof buffer), -1);  // empty: would block
    close(fds[0]);
    close(fds[1]);
}

// A 3 GiB input, larger than a 32-bit off_t: its size must still be known,
// or the progress shows lines instead of a percentage. The file is sparse,
// so nothing is written to disk.
TEST(ProgressInput, SizeOfAnInputLargerThan2GiB) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/roots-progress-XXXXXX";
    const int made = mkstemp(path.data());
    ASSERT_GE(made, 0);
    constexpr std::uint64_t kSize = 3ull << 30;
    constexpr std::uint64_t kOffset = 5ull << 29;  // 2.5 GiB: past 2^31 too
    const bool sized = ftruncate(made, static_cast<off_t>(kSize)) == 0;
    close(made);
    const int fd = open(path.c_str(), O_RDONLY);
    std::remove(path.c_str());
    ASSERT_TRUE(sized);
    ASSERT_GE(fd, 0) << "a file of 3 GiB cannot be opened";
    EXPECT_EQ(RemainingInputBytes(fd), kSize);
    ASSERT_EQ(lseek(fd, static_cast<off_t>(kOffset), SEEK_SET), static_cast<off_t>(kOffset));
    EXPECT_EQ(RemainingInputBytes(fd), kSize - kOffset);
    close(fd);
}

}  // namespace
}  // namespace roots::cli
