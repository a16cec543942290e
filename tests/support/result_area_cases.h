// Reads the result area's shared layout cases (tests/form/result_area_cases.txt),
// for every edition's tests in C++; the page's tests read the same file in
// Python. Each case: the measure ("fake" or "window"), the area's size, the
// caption and the lines the area must show.
//
//   "fake\t49\t137\tab cd\tab|cd"  -> {fake, 49, 137, u"ab cd", {u"ab", u"cd"}}
#pragma once

#include "form/result_area_layout.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace roots::testing {

struct ResultAreaCase {
    std::string measure;  // "fake" or "window"
    int width = 0;
    int height = 0;
    std::u16string text;
    std::vector<std::u16string> lines;
    int lineNumber = 0;  // in the file, for messages
};

// The measure of the "fake" cases: "i" 4 pixels, every other character 10,
// tab stops every 80, lines 24 apart.
inline constexpr int kFakeLineHeight = 24;
inline form::TextMeasure FakeMeasure() {
    return {[](std::u16string_view text) {
                int width = 0;
                for (const char16_t c : text) width += c == u'i' ? 4 : 10;
                return width;
            },
            80};
}

// UTF-8 to UTF-16; the file is well-formed UTF-8.
inline std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? byte : byte & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

// \r \n \t \\ to their characters.
inline std::u16string Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return Utf16(text);
}

inline std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

inline std::vector<ResultAreaCase> ReadResultAreaCases(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<ResultAreaCase> cases;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string_view> fields = Split(line, '\t');
        if (fields.size() != 5) throw std::runtime_error(path + ":" + std::to_string(number) + ": not five fields");
        ResultAreaCase entry;
        entry.measure = std::string(fields[0]);
        entry.width = std::stoi(std::string(fields[1]));
        entry.height = std::stoi(std::string(fields[2]));
        entry.text = Unescaped(fields[3]);
        if (!fields[4].empty()) {
            for (const std::string_view shown : Split(fields[4], '|')) entry.lines.push_back(Unescaped(shown));
        }
        entry.lineNumber = number;
        cases.push_back(std::move(entry));
    }
    if (cases.empty()) throw std::runtime_error(path + ": no cases");
    return cases;
}

}  // namespace roots::testing
