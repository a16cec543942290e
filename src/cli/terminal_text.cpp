/*
 * Copies text byte by byte, or sequence by sequence from 0x80 up, replacing what a terminal would
 * act on with printable ASCII.
 */
#include "cli/terminal_text.h"

#include "unicode/utf8.h"

namespace roots::cli {
namespace {

void AppendOctal(std::string& out, unsigned char byte) {
    out += '\\';
    // Three digits in every case, so a digit that follows in the text cannot be read as part of
    // the escape: 0x1B gives 033.
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string EscapedForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const utf8::Sequence sequence = utf8::Decode(text.substr(i));
            // An ill-formed byte is taken alone, and decoding resumes at the next one.
            const std::size_t length = sequence.wellFormed ? sequence.length : 1;
            // ASCII went the other way, so below 0xA0 leaves just the C1 range: U+0085 becomes
            // \302\205, a stray 0x85 \205.
            const bool control = sequence.wellFormed ? sequence.codePoint < 0xA0 : byte < 0xA0;
            for (std::size_t k = 0; k < length; ++k) {
                if (control) {
                    AppendOctal(out, static_cast<unsigned char>(text[i + k]));
                } else {
                    out += text[i + k];
                }
            }
            i += length;
            continue;
        }
        ++i;
        if (byte >= 0x20 && byte != 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
            continue;
        }
        static constexpr char kNamed[] = "abtnvfr";  // 7 to 13
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 7 && byte <= 13) {
            out += '\\';
            out += kNamed[byte - 7];
        } else {
            AppendOctal(out, byte);
        }
    }
    return out;
}

}  // namespace roots::cli
