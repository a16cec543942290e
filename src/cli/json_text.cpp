#include "cli/json_text.h"

#include <array>

namespace roots::cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

using utf8::IsContinuation;

// Bytes that go out unchanged on their own: printable ASCII but '"' and '\\'.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (unsigned byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

char* WriteUnicodeEscape(char* out, unsigned codeUnit) {
    *out++ = '\\';
    *out++ = 'u';
    *out++ = kHexDigits[(codeUnit >> 12) & 0xF];
    *out++ = kHexDigits[(codeUnit >> 8) & 0xF];
    *out++ = kHexDigits[(codeUnit >> 4) & 0xF];
    *out++ = kHexDigits[codeUnit & 0xF];
    return out;
}

}  // namespace

char* WriteJsonStringContent(char* out, std::string_view bytes) {
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    while (in != end) {
        // A result text is plain ASCII and two-byte Cyrillic; such runs are
        // copied with a test per byte and nothing else.
        const auto byte = static_cast<unsigned char>(*in);
        if (kPlainAscii[byte]) {
            *out++ = static_cast<char>(byte);
            ++in;
            continue;
        }
        if (byte >= 0xC2 && byte <= 0xDF && end - in >= 2 && IsContinuation(static_cast<unsigned char>(in[1]))) {
            out[0] = in[0];
            out[1] = in[1];
            out += 2;
            in += 2;
            continue;
        }
        if (byte >= 0x80) {
            const std::size_t length = utf8::WellFormedLength({in, static_cast<std::size_t>(end - in)});
            if (length != 0) {
                for (std::size_t k = 0; k < length; ++k) *out++ = in[k];
                in += length;
            } else {
                out = WriteUnicodeEscape(out, 0xDC00u + byte);
                ++in;
            }
            continue;
        }
        char escaped = 0;
        switch (byte) {
            case '"': escaped = '"'; break;
            case '\\': escaped = '\\'; break;
            case '\b': escaped = 'b'; break;
            case '\f': escaped = 'f'; break;
            case '\n': escaped = 'n'; break;
            case '\r': escaped = 'r'; break;
            case '\t': escaped = 't'; break;
            default: break;
        }
        if (escaped != 0) {
            *out++ = '\\';
            *out++ = escaped;
        } else {
            out = WriteUnicodeEscape(out, byte);
        }
        ++in;
    }
    return out;
}

std::size_t JsonPieceLength(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit) return bytes.size();
    // A well-formed sequence is a lead byte and at most three continuations:
    // a cut before a byte that is no continuation splits none, and neither
    // does one before the last of four continuations in a row.
    for (std::size_t back = 0; back < 4; ++back) {
        if (!IsContinuation(static_cast<unsigned char>(bytes[limit - back]))) return limit - back;
    }
    return limit;
}

void PutJsonString(OutputBuffer& out, std::string_view bytes) {
    char* p = out.Room(1);
    *p++ = '"';
    out.Commit(p);
    while (!bytes.empty()) {
        const std::size_t piece = JsonPieceLength(bytes, kJsonPieceSize);
        out.Commit(WriteJsonStringContent(out.Room(kMaxJsonBytesPerByte * piece), bytes.substr(0, piece)));
        bytes.remove_prefix(piece);
    }
    p = out.Room(1);
    *p++ = '"';
    out.Commit(p);
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    OutputBuffer buffer;
    PutJsonString(buffer, bytes);
    out += buffer.View();
}

}  // namespace roots::cli
