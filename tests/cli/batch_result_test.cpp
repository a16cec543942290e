// One batch line's JSON in process, for separators the command line refuses
// but the library takes: the number texts must still split right.
#include "cli/batch_result.h"
#include "solver/arithmetic_mode.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
        // Separators that JSON escapes.
        {'"', R"(6\"25E-8)", R"(0\"0002)", R"(5\"42630481834786E-21)"},
        {'\\', R"(6\\25E-8)", R"(0\\0002)", R"(5\\42630481834786E-21)"},
        {'\xe9', R"(6\udce925E-8)", R"(0\udce90002)", R"(5\udce942630481834786E-21)"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendBatchResult(out, "1\t-0" + std::string(1, c.separator) + "00025\t0", c.separator);
        const std::string fields = R"(,"d":")" + c.d + R"(","x1":")" + c.x1 + R"(","x2":")" + c.x2 + R"(",)";
        EXPECT_NE(out.find(fields), std::string::npos) << out;
    }
}

TEST(BatchResult, TheTextOfTheWholeLineComesFromItsParts) {
    FloatingPointSetup();
    std::string out;
    AppendBatchResult(out, "1\t10\t3", '.');
    AppendBatchResult(out, "1\t1\t1", ',');
    EXPECT_EQ(out,
              R"({"status":"ok","text":"Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343",)"
              R"("d":"88","x1":"-0.3096","x2":"-9.69041575982343",)"
              R"("values":{"a":1,"b":10,"c":3,"x1":-0.3096,"x2":-9.690415759823429}})" "\n"
              R"({"status":"noroots","text":"Для данных начальных значений не возможно найти квадратные корни.",)"
              R"("d":"-3","values":{"a":1,"b":1,"c":1}})" "\n");
}

#ifdef __cpp_lib_to_chars
// The values are written as the shortest decimal that reads back to the same
// double, in std::to_chars's layout; decimals of few digits, the most common
// values, are written without it.
std::string ToChars(double d) {
    char buffer[64];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, d).ptr};
}

std::string JsonNumber(double d) {
    std::string out;
    AppendJsonNumber(out, d);
    return out;
}

TEST(BatchResult, NumbersAreStdToCharsShortestForm) {
    EXPECT_EQ(JsonNumber(0.0), "0");
    EXPECT_EQ(JsonNumber(-0.0), "-0.0");  // not the integer 0

    std::vector<double> values = {
        1, 9, 10, 100, 1000, 10000, 100000, 1e6, 1e7, 1e14, 1e15, 1e16, 1e22, 123e10, 1234e10, 12345e10,
        596900, 0x1p53 - 1, 0x1p53, 0x1p53 + 2, 0x1p63, 0.5, 0.1, 0.0001, 0.001, 1e-5, 1e-8, 1e-9, 1.5e-8,
        8.366, 46.0481, -8.133e-05, 0.3038, 0.123456789, 9999999.99999999, 9999999.9999999, 1e7 - 0.5,
        1e7 + 0.5, 391362.1, 1.45e-15, 2.5e-26, 1e200, 0.42327102800305794, 1.0 / 3, 2.0 / 3, 5e-324,
        2.2250738585072014e-308, 1.7976931348623157e308, std::numeric_limits<double>::infinity(),
    };
    // Integers and decimals of every length and number of decimals, and the
    // four-decimal first roots.
    std::int64_t digits = 0;  // 1, 12, 123, ..., 1234567890123456
    for (int n = 1; n <= 16; ++n) {
        digits = digits * 10 + n % 10;
        for (int decimals = 0; decimals <= 10; ++decimals) {
            values.push_back(static_cast<double>(digits) / std::pow(10.0, decimals));
        }
    }
    for (int k = -20000; k <= 20000; ++k) {
        values.push_back(k);
        values.push_back(k / 10000.0);
        values.push_back(k / 1000.0 + 0.5);
    }
    std::mt19937_64 random(11);
    for (int n = 0; n < 100000; ++n) {
        const auto bits = random();
        double any = 0;
        static_assert(sizeof any == sizeof bits);
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        // A short decimal as typed, through the standard reader.
        const std::string text = std::to_string(random() % 100000000) + "e-" + std::to_string(random() % 12);
        values.push_back(std::strtod(text.c_str(), nullptr));
    }
    for (double v : values) {
        // Zeros are above; a calculation stores no NaN.
        for (double w : {v, -v, std::nextafter(v, 0.0), std::nextafter(v, 2 * v)}) {
            if (w != 0 && !std::isnan(w)) {
                ASSERT_EQ(JsonNumber(w), ToChars(w));
            }
        }
    }
}
#endif

// The batch sizes its buffers by MaxBatchResultLength: the longest results
// are within it, for every kind of line and the separators that escape most.
TEST(BatchResult, ResultsStayWithinTheirBound) {
    FloatingPointSetup();
    const std::string bad(300, '\xff');  // six bytes each in a message
    const std::vector<std::string> lines = {
        "", "\t\t\t\t", "1\t10\t3", "-1\t-922337203685477.5808\t0", "1e-300\t-1e10\t1",
        "-1.23456789012345e-300\t-9.87654321098765e299\t1", "1\t1\t1", "1e200\t0\t1e200",
        "1\t2\t" + bad, bad + "\t1\t1", "1e-320\t-3e-310\t4e-310", "1\t-0.00025\t0",
    };
    for (const char separator : {'.', '\xb7', '"', '\x01'}) {
        for (std::string line : lines) {
            for (char& c : line) {
                if (c == '.') c = separator;
            }
            std::string out;
            AppendBatchResult(out, line, separator);
            EXPECT_LE(out.size(), MaxBatchResultLength(line.size())) << out;
        }
    }
}

}  // namespace
}  // namespace roots::cli
