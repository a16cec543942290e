// One batch line's JSON in process, for separators the command line refuses
// but the library takes: the number texts must still split right.
#include "cli/batch.h"
#include "solver/arithmetic_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace roots::cli {
namespace {

TEST(BatchResult, NumberTextsSplitRightWhateverTheSeparator) {
    FloatingPointSetup();
    const struct {
        char separator;
        std::string d, x1, x2;  // as JSON writes them
    } cases[] = {
        {',', "6,25E-8", "0,0002", "5,42630481834786E-21"},
        {'\r', "6\\r25E-8", "0\\r0002", "5\\r42630481834786E-21"},  // the line separator itself
        {'x', "6x25E-8", "0x0002", "5x42630481834786E-21"},          // the letter of the labels
    };
    for (const auto& c : cases) {
        std::string out;
        AppendBatchResult(out, "1\t-0" + std::string(1, c.separator) + "00025\t0", c.separator);
        const std::string fields = R"(,"d":")" + c.d + R"(","x1":")" + c.x1 + R"(","x2":")" + c.x2 + R"(",)";
        EXPECT_NE(out.find(fields), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace roots::cli
