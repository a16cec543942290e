#include "cli/json_text.h"

#include "support/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace roots::cli {
namespace {

std::string Json(std::string_view bytes) {
    std::string out;
    AppendJsonString(out, bytes);
    return out;
}

TEST(AppendJsonString, Escapes) {
    const struct {
        std::string_view bytes;
        std::string_view json;
    } cases[] = {
        {"", R"("")"},
        {"x1= -0.3096", R"("x1= -0.3096")"},
        {"a\rb", R"("a\rb")"},
        {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string_view("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},  // DEL needs no escape in JSON
        {"Дискриминант", R"("Дискриминант")"},
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // outside the BMP, copied
        // Not UTF-8: one lone surrogate per byte.
        {"\xe9", R"("\udce9")"},
        {"\x80\xff", R"("\udc80\udcff")"},
        {"\xc3\xa9\xe9", R"("é\udce9")"},                   // é and the byte E9 stay apart
        {"\xc0\xaf", R"("\udcc0\udcaf")"},                  // overlong "/"
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},        // encoded surrogate
        {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},  // above U+10FFFF
        {"\xe2\x82" "A", R"("\udce2\udc82A")"},             // cut short by an ASCII byte
        {"\xe2\x82", R"("\udce2\udc82")"},                  // cut short by the end
        {"\xd0", R"("\udcd0")"},
    };
    for (const auto& c : cases) EXPECT_EQ(Json(c.bytes), c.json) << c.json;
}

TEST(AppendJsonString, AppendsToWhatIsThere) {
    std::string out = "{\"text\":";
    AppendJsonString(out, "a");
    EXPECT_EQ(out, "{\"text\":\"a\"");
}

TEST(AppendJsonString, RandomBytesGiveValidJsonThatRestoresThem) {
    // Biased towards the bytes that matter: controls, quotes, backslashes,
    // lead and continuation bytes, and real UTF-8 sequences.
    const std::string_view pieces[] = {"a", " ", "\"", "\\", "\r", "\x01", "\x7f", "\x80", "\xbf", "\xc2",
                                       "\xe0", "\xed", "\xf0", "\xf4", "\xff", "Ж", "€", "\xf0\x9f\x98\x80"};
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        for (int k = length(random); k > 0; --k) bytes += pieces[pick(random)];
        const std::string json = Json(bytes);
        const std::optional<std::string> back = testing::ReadJsonString(json);
        ASSERT_TRUE(back.has_value()) << json;
        ASSERT_EQ(*back, bytes) << json;
    }
}

// Long texts are escaped a few kilobytes at a time: a sequence that lies
// across such a cut must come out as it does on its own.
TEST(AppendJsonString, LongTextIsWrittenAsAWhole) {
    const std::string_view sequences[] = {
        "\xd0\x96", "\xe2\x82\xac", "\xf0\x9f\x98\x80",  // well-formed, copied
        "\xe2\x82", "\xf0\x9f\x98", "\xed\xa0\x80",       // cut short, a surrogate: escaped
        "\x80\x80\x80\x80\x80", "\"\\\r",                  // continuations in a row, escapes
    };
    for (std::string_view sequence : sequences) {
        const std::string alone = Json(sequence);
        const std::string_view inside = std::string_view(alone).substr(1, alone.size() - 2);
        for (std::size_t before = 4080; before <= 4100; ++before) {
            const std::string text = std::string(before, 'a') + std::string(sequence) + "z";
            const std::string expected = '"' + std::string(before, 'a') + std::string(inside) + "z\"";
            ASSERT_EQ(Json(text), expected) << alone << " after " << before;
        }
    }
}

TEST(AppendJsonString, LongRandomBytesRestore) {
    const std::string_view pieces[] = {"a", "\"", "\x01", "\x80", "\xbf", "\xc2", "\xe0", "\xf0", "\xff",
                                       "Ж", "€", "\xf0\x9f\x98\x80", "\xf0\x9f\x98"};
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1000, 6000);
    for (int n = 0; n < 200; ++n) {
        std::string bytes;
        for (int k = length(random); k > 0; --k) bytes += pieces[pick(random)];
        const std::optional<std::string> back = testing::ReadJsonString(Json(bytes));
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(*back, bytes);
    }
}

}  // namespace
}  // namespace roots::cli
