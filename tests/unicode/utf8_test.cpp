// The UTF-8 decoder against a reference built from the definition alone:
// the well-formed sequences are the encodings of the scalar values (the bit
// layout of each length, every value from U+0000 to U+10FFFF but the
// surrogates), and a maximal subpart is the longest start of a text that
// begins some well-formed sequence. Every one- and two-byte text is checked,
// every lead and second byte with later bytes at the edges of the
// continuation range, and every scalar value.
#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace roots::utf8 {
namespace {

// The encoding of a scalar value by the bit layout of its length, written
// apart from the product's encoder.
std::string ReferenceEncode(char32_t c) {
    const auto b = [](std::uint32_t v) { return static_cast<char>(v); };
    if (c <= 0x7F) return {b(c)};
    if (c <= 0x7FF) return {b(0xC0 + (c >> 6)), b(0x80 + (c & 0x3F))};
    if (c <= 0xFFFF) return {b(0xE0 + (c >> 12)), b(0x80 + ((c >> 6) & 0x3F)), b(0x80 + (c & 0x3F))};
    return {b(0xF0 + (c >> 18)), b(0x80 + ((c >> 12) & 0x3F)), b(0x80 + ((c >> 6) & 0x3F)), b(0x80 + (c & 0x3F))};
}

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

std::u16string ReferenceUtf16(char32_t c) {
    if (c < 0x10000) return {static_cast<char16_t>(c)};
    return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

// A byte string of at most four bytes as one number, its length included.
std::uint64_t Key(std::string_view s) {
    std::uint64_t key = 0;
    for (const char ch : s) key = (key << 8) | static_cast<unsigned char>(ch);
    return key | (std::uint64_t{s.size()} << 40);
}

class Reference {
public:
    Reference() {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (!IsScalarValue(c)) continue;
            const std::string s = ReferenceEncode(c);
            sequences_.emplace_back(Key(s), c);
            for (std::size_t k = 1; k < s.size(); ++k) starts_.push_back(Key(std::string_view(s).substr(0, k)));
        }
        std::sort(sequences_.begin(), sequences_.end());
        std::sort(starts_.begin(), starts_.end());
        starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
    }

    Sequence Decode(std::string_view s) const {
        for (std::size_t length = 1; length <= std::min<std::size_t>(4, s.size()); ++length) {
            const std::uint64_t key = Key(s.substr(0, length));
            const auto found = std::lower_bound(sequences_.begin(), sequences_.end(), std::pair{key, char32_t{0}});
            if (found != sequences_.end() && found->first == key) return {found->second, length, true};
        }
        std::size_t subpart = 1;
        for (std::size_t k = 2; k <= std::min<std::size_t>(3, s.size()); ++k) {
            if (std::binary_search(starts_.begin(), starts_.end(), Key(s.substr(0, k)))) subpart = k;
        }
        return {kReplacement, subpart, false};
    }

    std::u16string ToUtf16(std::string_view s) const {
        std::u16string out;
        while (!s.empty()) {
            const Sequence q = Decode(s);
            out += q.wellFormed ? ReferenceUtf16(q.codePoint) : std::u16string(1, u'\uFFFD');
            s.remove_prefix(q.length);
        }
        return out;
    }

private:
    std::vector<std::pair<std::uint64_t, char32_t>> sequences_;
    std::vector<std::uint64_t> starts_;
};

const Reference& TheReference() {
    static const Reference reference;
    return reference;
}

std::string Hex(std::string_view s) {
    std::string out;
    for (const char ch : s) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(ch);
        out += {kDigits[byte >> 4], kDigits[byte & 15], ' '};
    }
    return out;
}

void ExpectSameAsReference(std::string_view s) {
    const Sequence expected = TheReference().Decode(s);
    const Sequence got = Decode(s);
    ASSERT_EQ(got.wellFormed, expected.wellFormed) << Hex(s);
    ASSERT_EQ(got.length, expected.length) << Hex(s);
    ASSERT_EQ(std::uint32_t{got.codePoint}, std::uint32_t{expected.codePoint}) << Hex(s);
    ASSERT_EQ(WellFormedLength(s), expected.wellFormed ? expected.length : 0) << Hex(s);
}

TEST(Utf8Decode, EveryScalarValueDecodesToItselfAndEncodesBack) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!IsScalarValue(c)) continue;
        const std::string s = ReferenceEncode(c);
        const Sequence q = Decode(s);
        ASSERT_TRUE(q.wellFormed && q.length == s.size() && q.codePoint == c) << std::hex << std::uint32_t{c};
        ASSERT_EQ(DecodeToUtf16(s), ReferenceUtf16(c)) << std::hex << std::uint32_t{c};
        ASSERT_EQ(Utf16ToUtf8(ReferenceUtf16(c)), s) << std::hex << std::uint32_t{c};
    }
}

TEST(Utf8Decode, AgreesWithTheReferenceOnEveryTextOfOneAndTwoBytes) {
    for (unsigned first = 0; first < 256; ++first) {
        const std::string one{static_cast<char>(first)};
        ExpectSameAsReference(one);
        for (unsigned second = 0; second < 256; ++second) ExpectSameAsReference(one + static_cast<char>(second));
    }
}

TEST(Utf8Decode, AgreesWithTheReferenceOnEveryLeadAndSecondByteWithLaterBytesAtTheEdges) {
    // A third or fourth byte is a continuation (80..BF) or not: the bytes
    // just inside and just outside that range. A decoder that held a later
    // byte to the second byte's narrower range (A0..BF, 80..9F, 90..BF,
    // 80..8F) fails on 80 or BF.
    const char later[] = {'\x7f', '\x80', '\xbf', '\xc0'};
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string two{static_cast<char>(first), static_cast<char>(second)};
            for (const char third : later) {
                ExpectSameAsReference(two + third);
                for (const char fourth : later) ExpectSameAsReference(two + third + fourth);
            }
        }
    }
}

TEST(Utf8DecodeToUtf16, ReplacesEachMaximalSubpart) {
    const struct {
        std::string_view bytes;
        std::u16string_view utf16;
    } cases[] = {
        {"", u""},
        {"x1= -0.3096", u"x1= -0.3096"},
        {"\xd0\x96", u"\u0416"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"\xe0\x80\x41", u"\uFFFD\uFFFDA"},  // E0 80 can start no character
        {"\xf0\x9f\x41", u"\uFFFDA"},        // cut short: one replacement for both bytes
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xc2", u"\uFFFD"},
        {"abcd\xff" "efgh", u"abcd\uFFFDefgh"},  // inside and after a run read four at a time
        // The example of the Unicode standard for this practice.
        {"\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64", u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeToUtf16(c.bytes), c.utf16) << Hex(c.bytes);
}

TEST(Utf8DecodeToUtf16, AgreesWithTheReferenceOnRandomMixtures) {
    // Pieces that meet each path of the decoder: ASCII runs (four at a time),
    // two-byte characters (one step), longer ones, and broken ones.
    const std::string_view pieces[] = {"a", "abcd", "0123456", " ", "\xd0\x96", "\xc2\xa0", "\xe2\x82\xac",
                                       "\xf0\x9f\x98\x80", "\x80", "\xbf", "\xc2", "\xe0", "\xe0\xa0", "\xed",
                                       "\xed\xa0", "\xf0", "\xf0\x90", "\xf0\x90\x80", "\xf4\x90", "\xff"};
    std::mt19937 random(20261225);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 16);
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        for (int k = length(random); k > 0; --k) bytes += pieces[pick(random)];
        const std::u16string expected = TheReference().ToUtf16(bytes);
        ASSERT_EQ(DecodeToUtf16(bytes), expected) << Hex(bytes);
        // Never more code units than bytes: the callers' buffers rely on it.
        ASSERT_LE(expected.size(), bytes.size());
        ASSERT_EQ(IsWellFormed(bytes), expected.find(u'\uFFFD') == std::u16string::npos) << Hex(bytes);
    }
}

TEST(Utf16ToUtf8, LoneSurrogatesBecomeTheReplacementCharacter) {
    const struct {
        std::u16string_view utf16;
        std::string_view bytes;
    } cases[] = {
        {u"", ""},
        {u"\u0416", "\xd0\x96"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string_view(u"\xD800" "A", 2), "\xef\xbf\xbd" "A"},
        {std::u16string_view(u"A\xDC00", 2), "A\xef\xbf\xbd"},
        {std::u16string_view(u"\xDC00\xD800", 2), "\xef\xbf\xbd\xef\xbf\xbd"},  // the wrong order is no pair
        {std::u16string_view(u"\xD800\xD800\xDC00", 3), "\xef\xbf\xbd\xf0\x90\x80\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.bytes) << Hex(c.bytes);
}

}  // namespace
}  // namespace roots::utf8
