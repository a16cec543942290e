// The batch mode of roots-cli on any input: the first byte is the decimal
// separator, the rest is standard input. Every input line (a line feed ends
// it, one carriage return before it is dropped, a last line needs no line
// feed) must give exactly one output line holding one JSON object, valid
// JSON (well-formed UTF-8, no raw control characters) whose strings decode
// back to the exact bytes: the status and text of the MPFR oracle's
// calculation, or the error kind and its message with the coefficient text
// quoted byte for byte, or the usage error for a line without three fields;
// and the number texts and the stored values, bit for bit, of that
// calculation.
#include "fuzz_support.h"

#include "cli/batch.h"
#include "solver/arithmetic_mode.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace roots;

// The file descriptor of an anonymous file holding bytes, at its start.
int MemoryFile(std::string_view input, std::string_view bytes) {
    const int fd = memfd_create("batch", 0);
    if (fd < 0) fuzz::Fail(input, "memfd_create failed");
    if (!cli::WriteAll(fd, bytes) || lseek(fd, 0, SEEK_SET) != 0) fuzz::Fail(input, "writing the input file failed");
    return fd;
}

std::string ReadAll(std::string_view input, int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0) fuzz::Fail(input, "lseek failed");
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) fuzz::Fail(input, "reading the output failed");
        if (n == 0) return out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at s[i], 0 if none (RFC 3629).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const unsigned b0 = byte(0);
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return byte(k) >= lo && byte(k) <= hi; };
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (b0 == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b0 == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b0 == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// A JSON object of string members, each decoded to bytes (\udcXX standing
// for the byte XX, 80..FF, that was not UTF-8), and one member "values", an
// object of numbers kept as their texts in order. Fails on any fault.
class JsonObject {
public:
    JsonObject(std::string_view input, std::string_view line) : input_(input), s_(line) {
        Expect('{');
        do {
            const std::string key = String();
            Expect(':');
            if (key == "values") {
                Values();
                members_[key] = "";
            } else {
                members_[key] = String();
            }
        } while (Accept(','));
        Expect('}');
        if (i_ != s_.size()) Bad("characters after the object");
    }
    // The names and number texts of "values", in their order.
    const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }
    const std::string& operator[](const std::string& key) const {
        const auto it = members_.find(key);
        if (it == members_.end()) fuzz::Fail(input_, "no member \"" + key + "\" in " + oracle::Quoted(s_));
        return it->second;
    }
    std::size_t size() const { return members_.size(); }

private:
    [[noreturn]] void Bad(const char* why) const { fuzz::Fail(input_, std::string("invalid JSON (") + why + "): " + oracle::Quoted(s_)); }
    bool Accept(char ch) {
        if (i_ < s_.size() && s_[i_] == ch) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(char ch) {
        if (!Accept(ch)) Bad("structure");
    }
    unsigned Hex4() {
        if (i_ + 4 > s_.size()) Bad("a short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char ch = s_[i_++];
            v <<= 4;
            if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
            else Bad("a \\u escape");
        }
        return v;
    }
    void Values() {
        Expect('{');
        if (Accept('}')) return;
        do {
            std::string name = String();
            Expect(':');
            const std::size_t begin = i_;
            while (i_ < s_.size() && std::string_view("+-.0123456789e").find(s_[i_]) != std::string_view::npos) ++i_;
            if (i_ == begin) Bad("a value that is not a number");
            values_.emplace_back(std::move(name), std::string(s_.substr(begin, i_ - begin)));
        } while (Accept(','));
        Expect('}');
    }
    std::string String() {
        Expect('"');
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) Bad("an unterminated string");
            const auto ch = static_cast<unsigned char>(s_[i_]);
            if (ch == '"') {
                ++i_;
                return out;
            }
            if (ch < 0x20) Bad("a raw control character");
            if (ch == '\\') {
                ++i_;
                if (i_ >= s_.size()) Bad("a lone backslash");
                const char e = s_[i_++];
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u': {
                        const unsigned cp = Hex4();
                        if (cp >= 0xDC80 && cp <= 0xDCFF) out += static_cast<char>(cp - 0xDC00);
                        else if (cp >= 0xD800 && cp <= 0xDFFF) Bad("a surrogate that stands for no byte");
                        else AppendUtf8(out, cp);
                        break;
                    }
                    default: Bad("an unknown escape");
                }
                continue;
            }
            const std::size_t n = Utf8Length(s_, i_);
            if (n == 0) Bad("bytes that are not UTF-8");
            out.append(s_.substr(i_, n));
            i_ += n;
        }
    }

    std::string_view input_;
    std::string_view s_;
    std::size_t i_ = 0;
    std::map<std::string, std::string> members_;
    std::vector<std::pair<std::string, std::string>> values_;
};

// Whether the "values" of a line are exactly the values the oracle's
// calculation wrote, in order, each reading back to the same bits.
bool SameValues(const JsonObject& object, const oracle::Calculation& expected) {
    static const char* const kNames[] = {"a", "b", "c", "x1", "x2"};
    std::size_t next = 0;
    for (unsigned i = 0; i < oracle::Calculation::kValueCount; ++i) {
        if (((expected.written >> i) & 1) == 0) continue;
        if (next == object.values().size() || object.values()[next].first != kNames[i]) return false;
        const std::string& text = object.values()[next++].second;
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size() || std::bit_cast<std::uint64_t>(d) != expected.values[i]) return false;
    }
    return next == object.values().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SetUpOnce();
    if (size == 0) return 0;
    const auto [input, separator, stdinBytes] = fuzz::SplitSeparator(data, size);

    const int in = MemoryFile(input, stdinBytes);
    const int out = MemoryFile(input, "");
    const cli::BatchOutcome batch = cli::RunBatch(in, out, separator);
    const std::string output = ReadAll(input, out);
    close(in);
    close(out);
    if (!batch.ok) fuzz::Fail(input, "the batch failed: " + batch.error);
    if (ControlWord() != kArithmeticModeControlWord) fuzz::Fail(input, "the control word is not the arithmetic mode's");

    // The input lines, as the reader is to split them.
    std::vector<std::string_view> lines;
    for (std::string_view rest = stdinBytes; !rest.empty();) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    }
    if (!output.empty() && output.back() != '\n') fuzz::Fail(input, "the output does not end with a line feed");
    std::vector<std::string_view> results;
    for (std::string_view rest = output; !rest.empty();) {
        const std::size_t lf = rest.find('\n');
        results.push_back(rest.substr(0, lf));
        rest = rest.substr(lf + 1);
    }
    if (results.size() != lines.size())
        fuzz::Fail(input, std::to_string(lines.size()) + " input lines gave " + std::to_string(results.size()) + " output lines");

    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const JsonObject object(input, results[n]);
        const std::string where = "line " + std::to_string(n + 1) + " " + oracle::Quoted(line) + ": ";
        const auto fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
        if (fields != 3) {
            if (object["status"] != "error" || object["kind"] != "usage" ||
                object["message"] != "expected 3 tab-separated fields, found " + std::to_string(fields))
                fuzz::Fail(input, where + "not the usage error: " + oracle::Quoted(results[n]));
            continue;
        }
        const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        const std::string_view texts[3] = {line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)};
        const oracle::Calculation expected = oracle::Solve(texts[0], texts[1], texts[2], separator);
        bool same;
        switch (expected.outcome) {
            case oracle::Outcome::kRoots:
                // The number texts are the result text's, after their labels.
                same = object.size() == 6 && object["status"] == "ok" && object["text"] == expected.text &&
                       expected.text == "Дискриминант равен " + object["d"] + "\rx1= " + object["x1"] +
                                            "\rx2= " + object["x2"] &&
                       SameValues(object, expected);
                break;
            case oracle::Outcome::kNoRoots:
                same = object.size() == 4 && object["status"] == "noroots" && object["text"] == expected.text &&
                       !object["d"].empty() && object["d"][0] == '-' && SameValues(object, expected);
                break;
            default:
                same = object.size() == 4 && object["status"] == "error" &&
                       object["kind"] == oracle::OutcomeName(expected.outcome) &&
                       object["message"] == oracle::OutcomeMessage(expected.outcome, texts[expected.badText]) &&
                       SameValues(object, expected);
        }
        if (!same)
            fuzz::Fail(input, where + oracle::Quoted(results[n]) + ", the oracle " + oracle::OutcomeName(expected.outcome) +
                                  " " + oracle::Quoted(expected.text));
    }
    return 0;
}
