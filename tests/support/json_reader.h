// A strict reader of the JSON the batch mode writes, independent of its
// writer: strings whose raw parts are well-formed UTF-8 without control
// characters, the escapes of JSON, \u escapes only for the control
// characters and for \udc80..\udcff (each standing for the byte 80..FF that
// was not UTF-8), and flat objects of string members.
//
//   ReadJsonString(R"("a\rb\udce9")")             -> "a\rb\xe9"
//   ReadJsonObject(R"({"status":"ok","text":""})") -> {status: ok, text: ""}
//   ReadJsonString(R"("\u00e9")")                  -> nothing: the writer writes é itself
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace roots::testing {

// Length of the well-formed UTF-8 sequence at s[i], 0 if there is none
// (the table of RFC 3629).
inline std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    // Past the end this gives 0, which no range below admits, so a sequence cut short fails in
    // cont without a length check of its own: a lone C3 at the end finds 0 where 80..BF is needed
    // and the result is 0.
    const auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return byte(k) >= lo && byte(k) <= hi; };
    const unsigned b0 = byte(0);
    // The size check tells a real zero byte, a sequence of length 1, from the 0 that stands for
    // "past the end".
    if (i < s.size() && b0 < 0x80) return 1;
    // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the final 0, as
    // do stray continuation bytes and F5..FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    // After E0 a second byte below A0 would be an overlong form of a character under U+0800.
    if (b0 == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    // The tighter upper bound keeps out the surrogates U+D800..U+DFFF.
    if (b0 == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b0 == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    // F4 with a second byte above 8F would lie beyond U+10FFFF.
    if (b0 == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// One forward pass over the text: i_ never moves back, so a reader serves for one value. A failure
// travels up as an empty optional, its reason in fault_.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : s_(text) {}

    // What was wrong, once a read has failed.
    const std::string& Fault() const { return fault_; }

    std::optional<std::string> WholeString() {
        std::optional<std::string> value = String();
        return value && AtEnd() ? value : std::nullopt;
    }

    // No white space is skipped, and a key has to follow the brace and each comma, so both {} and
    // a trailing comma are failures.
    std::optional<std::map<std::string, std::string>> WholeObject() {
        std::map<std::string, std::string> members;
        if (!Expect('{')) return std::nullopt;
        do {
            std::optional<std::string> key = String();
            if (!key || !Expect(':')) return std::nullopt;
            std::optional<std::string> value = String();
            if (!value) return std::nullopt;
            if (!members.emplace(std::move(*key), std::move(*value)).second) return Bad("a member twice");
        } while (Accept(','));
        if (!Expect('}') || !AtEnd()) return std::nullopt;
        return members;
    }

private:
    // Only the first fault is kept, as it lies nearest to the cause. Returning nullopt lets a
    // function with any optional result write "return Bad(...)".
    std::nullopt_t Bad(const char* why) {
        if (fault_.empty()) fault_ = std::string(why) + " at byte " + std::to_string(i_);
        return std::nullopt;
    }
    bool AtEnd() { return i_ == s_.size() || (Bad("characters after the value"), false); }
    // A mismatch moves nothing and records no fault, which suits the optional comma; Expect adds
    // the fault where the character is required.
    bool Accept(char ch) {
        if (i_ < s_.size() && s_[i_] == ch) {
            ++i_;
            return true;
        }
        return false;
    }
    bool Expect(char ch) { return Accept(ch) || (Bad("the structure"), false); }

    std::optional<unsigned> Hex4() {
        // Checked once for all four digits, so the loop can index without further tests.
        if (i_ + 4 > s_.size()) return Bad("a short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char ch = s_[i_++];
            // Each digit shifts the earlier ones up: "dce9" goes through D, DC and DCE to DCE9.
            v <<= 4;
            if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
            else return Bad("a \\u escape");
        }
        return v;
    }

    std::optional<std::string> String() {
        if (!Expect('"')) return std::nullopt;
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) return Bad("an unterminated string");
            // Unsigned, or bytes from 80 up could compare as negative and be taken for control
            // characters.
            const auto ch = static_cast<unsigned char>(s_[i_]);
            if (ch == '"') {
                ++i_;
                return out;
            }
            if (ch < 0x20) return Bad("a raw control character");
            if (ch != '\\') {
                const std::size_t n = Utf8SequenceLength(s_, i_);
                if (n == 0) return Bad("bytes that are not UTF-8");
                out.append(s_.substr(i_, n));
                i_ += n;
                continue;
            }
            if (++i_ >= s_.size()) return Bad("a lone backslash");
            // The two strings run in parallel: "n" is at index 5 here, and index 5 of meaning is
            // the line feed. A new escape needs its entry at the same place in both.
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meaning = "\"\\/\b\f\n\r\t";
            const char e = s_[i_++];
            if (const std::size_t k = simple.find(e); k != std::string_view::npos) {
                out += meaning[k];
            } else if (e != 'u') {
                return Bad("an unknown escape");
            } else if (const std::optional<unsigned> cp = Hex4(); !cp) {
                // Hex4 has already recorded the fault.
                return std::nullopt;
            } else if (*cp < 0x20) {
                out += static_cast<char>(*cp);
            } else if (*cp >= 0xDC80 && *cp <= 0xDCFF) {
                // 0xDCE9 - 0xDC00 = 0xE9, so the result may hold bytes that are not UTF-8.
                out += static_cast<char>(*cp - 0xDC00);
            } else {
                return Bad("a \\u escape the writer does not use");
            }
        }
    }

    // A view only: the text must outlive the reader.
    std::string_view s_;
    std::size_t i_ = 0;
    std::string fault_;
};

inline std::optional<std::string> ReadJsonString(std::string_view json) { return JsonReader(json).WholeString(); }

inline std::optional<std::map<std::string, std::string>> ReadJsonObject(std::string_view json) {
    return JsonReader(json).WholeObject();
}

}  // namespace roots::testing
