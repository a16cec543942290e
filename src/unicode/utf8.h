// UTF-8: the one decoder and validator of the program's texts, and the
// encoder of UTF-16 texts into it. Well-formed means the encoding of a Unicode
// scalar value in its shortest form: overlong forms, surrogates (ED A0..BF)
// and values above U+10FFFF are not. An ill-formed sequence is taken apart
// into maximal subparts, the longest start of it that could still begin a
// well-formed sequence (at least one byte); a decoder that replaces each by
// one U+FFFD is what the browser's TextDecoder does.
//
//   Decode("Ж…" = D0 96 …)    -> U+0416, 2 bytes, well-formed
//   Decode(F0 9F 98 80)       -> U+1F600, 4 bytes, well-formed
//   Decode(E0 80 41)          -> 1 byte, ill-formed (E0 80 can start no character)
//   Decode(F0 9F 41)          -> 2 bytes, ill-formed (cut short)
//   DecodeToUtf16(F0 9F 41)   -> U+FFFD "A"
//   Utf16ToUtf8(U+D800 "A")   -> EF BF BD "A" (a lone surrogate is U+FFFD)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace roots::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The sequence at the start of a text: the code point and length of a
// well-formed one, or the length of the maximal subpart of an ill-formed one
// (codePoint is then U+FFFD).
struct Sequence {
    char32_t codePoint;
    std::size_t length;
    bool wellFormed;
};

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// bytes must not be empty.
constexpr Sequence Decode(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1, true};
    // The allowed range of the second byte depends on the lead byte: this is
    // what excludes overlong forms, surrogates and values above U+10FFFF. The
    // later bytes are any continuation.
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1, false};  // 80..C1 and F5..FF never start a sequence
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {kReplacement, i, false};
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < low || byte > high) return {kReplacement, i, false};
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    return {codePoint, length, true};
}

// The length of the well-formed sequence that starts bytes (not empty), or
// 0 when it starts none.
constexpr std::size_t WellFormedLength(std::string_view bytes) {
    const Sequence s = Decode(bytes);
    return s.wellFormed ? s.length : 0;
}

// Whether the whole text is well-formed.
constexpr bool IsWellFormed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = WellFormedLength(bytes.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Decodes bytes into UTF-16 at out, each maximal subpart of an ill-formed
// sequence as one U+FFFD. Every byte gives at most one code unit, so out
// needs room for bytes.size() of them; returns the end of what was written.
inline char16_t* DecodeToUtf16(std::string_view bytes, char16_t* out) {
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned byte = data[i];
        if (byte < 0x80) {
            // Runs of ASCII four bytes at a time, where they are.
            std::uint32_t four;
            while (i + 4 <= size && (std::memcpy(&four, data + i, 4), (four & 0x80808080u) == 0)) {
                out[0] = data[i];
                out[1] = data[i + 1];
                out[2] = data[i + 2];
                out[3] = data[i + 3];
                out += 4;
                i += 4;
            }
            if (i == size || data[i] >= 0x80) continue;
            *out++ = static_cast<char16_t>(data[i]);
            ++i;
        } else if (byte >= 0xC2 && byte <= 0xDF && i + 1 < size && IsContinuation(data[i + 1])) {
            // Two-byte characters (the Cyrillic of the result texts) in one step.
            *out++ = static_cast<char16_t>(((byte & 0x1Fu) << 6) | (data[i + 1] & 0x3Fu));
            i += 2;
        } else {
            const Sequence s = Decode(bytes.substr(i));
            if (s.codePoint >= 0x10000) {
                *out++ = static_cast<char16_t>(0xD800 + ((s.codePoint - 0x10000) >> 10));
                *out++ = static_cast<char16_t>(0xDC00 + ((s.codePoint - 0x10000) & 0x3FF));
            } else {
                *out++ = static_cast<char16_t>(s.codePoint);
            }
            i += s.length;
        }
    }
    return out;
}

inline std::u16string DecodeToUtf16(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    text.resize(static_cast<std::size_t>(DecodeToUtf16(bytes, text.data()) - text.data()));
    return text;
}

// Appends the UTF-8 encoding of a scalar value (not a surrogate, at most
// U+10FFFF).
inline void AppendEncoded(std::string& out, char32_t codePoint) {
    const auto byte = [&out](std::uint32_t b) { out += static_cast<char>(b); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16 to UTF-8; a surrogate that is not half of a pair becomes U+FFFD.
inline std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendEncoded(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendEncoded(out, kReplacement);
        } else {
            AppendEncoded(out, unit);
        }
    }
    return out;
}

}  // namespace roots::utf8
