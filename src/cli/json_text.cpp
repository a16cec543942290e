#include "cli/json_text.h"

#include <array>

namespace roots::cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes that go out unchanged on their own: printable ASCII but '"' and '\\'.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (unsigned byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

void AppendUnicodeEscape(std::string& out, unsigned codeUnit) {
    const char escape[6] = {'\\',
                            'u',
                            kHexDigits[(codeUnit >> 12) & 0xF],
                            kHexDigits[(codeUnit >> 8) & 0xF],
                            kHexDigits[(codeUnit >> 4) & 0xF],
                            kHexDigits[codeUnit & 0xF]};
    out.append(escape, sizeof escape);
}

}  // namespace

std::size_t WellFormedUtf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // The allowed range of the second byte depends on the lead byte; this is
    // what excludes overlong forms, surrogates and values above U+10FFFF.
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 0;  // 80..C1 and F5..FF never start a sequence
    }
    if (text.size() < length) return 0;
    if (byte(1) < secondLow || byte(1) > secondHigh) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(i))) return 0;
    }
    return length;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    std::size_t i = 0;
    while (i < bytes.size()) {
        // A result text is plain ASCII and two-byte Cyrillic; such runs go
        // out in one append, without a call per character.
        std::size_t run = i;
        while (run < bytes.size()) {
            const unsigned char byte = static_cast<unsigned char>(bytes[run]);
            if (kPlainAscii[byte]) {
                ++run;
            } else if (byte >= 0xC2 && byte <= 0xDF && run + 1 < bytes.size() &&
                       IsContinuation(static_cast<unsigned char>(bytes[run + 1]))) {
                run += 2;
            } else {
                break;
            }
        }
        out.append(bytes.data() + i, run - i);
        i = run;
        if (i == bytes.size()) break;

        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            const std::size_t length = WellFormedUtf8Length(bytes.substr(i));
            if (length != 0) {
                out.append(bytes.data() + i, length);
                i += length;
            } else {
                AppendUnicodeEscape(out, 0xDC00u + byte);
                ++i;
            }
            continue;
        }
        switch (byte) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: AppendUnicodeEscape(out, byte); break;
        }
        ++i;
    }
    out += '"';
}

}  // namespace roots::cli
