// The calculation as the web page calls it: plain C functions on bytes in the
// module's memory, so that the page needs no generated bindings.
//
//   texts "1", "10", "3", separator '.' -> status 0, text "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343"
//   texts "1", "1", "1"                 -> status 1, text the no-roots message
//   texts "0", "-5", "3"                -> status 2, kind 2 (EZeroDivide), text "Floating point division by zero"
//
// The page writes the three UTF-8 texts one after another into the input
// buffer and passes their lengths. The answer's text is in UTF-16, the form of
// the page's strings, so that the page makes its string from the code units
// as they are; it stays valid until the next call.
#include "form/result_area_layout.h"
#include "solver/arithmetic_mode.h"
#include "solver/errors.h"
#include "solver/roots.h"
#include "unicode/utf8.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Read by the page straight from memory: six 32-bit words.
struct WebAnswer {
    std::uint32_t status = 0;  // 0 roots, 1 no roots, 2 error
    std::uint32_t kind = 0;    // the ErrorKind when status is 2
    const char16_t* text = nullptr;
    std::uint32_t length = 0;  // in UTF-16 code units
    // A conversion error's quoted coefficient text in an error box's text,
    // in code units: [quoteBegin, quoteEnd); both 0 for any other text.
    std::uint32_t quoteBegin = 0;
    std::uint32_t quoteEnd = 0;
};

// The input buffer, from malloc so that a text too large for the module's
// memory is refused (a null pointer) instead of ending the module.
char* input = nullptr;
std::size_t inputRoom = 0;
// The last result's text, whose storage the next calculation reuses.
std::string spareText;
// Grows with the input buffer, so that a calculation's answer needs no
// allocation; shrinks with it.
char16_t* answerText = nullptr;
std::size_t answerRoom = 0;
WebAnswer answer;
// The module-level values of the window: they live for the whole run.
roots::RootValues values;

std::uint32_t StatusCode(roots::Outcome::Status status) {
    switch (status) {
        case roots::Outcome::Status::Roots: return 0;
        case roots::Outcome::Status::NoRoots: return 1;
        case roots::Outcome::Status::Error: return 2;
    }
    return 2;
}

// Whether text begins with prefix, compared eight bytes at a time.
bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= prefix.size(); i += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, text.data() + i, 8);
        std::memcpy(&b, prefix.data() + i, 8);
        if (a != b) return false;
    }
    for (; i < prefix.size(); ++i) {
        if (text[i] != prefix[i]) return false;
    }
    return true;
}

// The result text's first label, nearly all of whose characters take two
// bytes: converted once.
struct Utf16Text {
    std::array<char16_t, roots::kDiscriminantLabel.size()> units;
    std::size_t length;
};
const Utf16Text kLabelUtf16 = [] {
    Utf16Text label{};
    label.length = static_cast<std::size_t>(roots::utf8::DecodeToUtf16(roots::kDiscriminantLabel, label.units.data()) -
                                            label.units.data());
    return label;
}();

// Buffers up to this size are kept for the next texts; a larger one is given
// back when a smaller text comes.
constexpr std::size_t kKeptRoom = 64 * 1024;

// *buffer with room for exactly room elements, or null (and nothing) if the
// memory cannot hold them.
template <typename T>
T* Reallocate(T*& buffer, std::size_t& current, std::size_t room) {
    std::free(buffer);
    buffer = nullptr;
    current = 0;
    if (room > SIZE_MAX / sizeof(T)) return nullptr;
    buffer = static_cast<T*>(std::malloc(room * sizeof(T)));
    if (buffer != nullptr) current = room;
    return buffer;
}

// The longest answer: a message quoting all of the input, with its full stop.
constexpr std::size_t AnswerRoomFor(std::size_t inputBytes) { return inputBytes + 64; }

const WebAnswer* Answer(std::uint32_t status, std::uint32_t kind, std::string_view text) {
    if (answerRoom < text.size() && Reallocate(answerText, answerRoom, text.size()) == nullptr) return nullptr;
    char16_t* out = answerText;
    if (StartsWith(text, roots::kDiscriminantLabel)) {
        std::memcpy(out, kLabelUtf16.units.data(), kLabelUtf16.length * sizeof(char16_t));
        out += kLabelUtf16.length;
        text.remove_prefix(roots::kDiscriminantLabel.size());
    }
    // As the browser's TextDecoder decodes it: the page makes its string from
    // the code units as they are.
    out = roots::utf8::DecodeToUtf16(text, out);
    answer = {status, kind, answerText, static_cast<std::uint32_t>(out - answerText), 0, 0};
    return &answer;
}

// The result area's lines as the page draws them, read by the page from
// memory: 32-bit words, for each shown line its text (offset and length in
// code units into the layout's text), its runs between tabs (x, offset,
// length, offsets into the line) and its underlined characters.
//   [lineCount, then per line: textOffset, textLength, runCount, (x, offset, length) * runCount,
//    underlinedCount, position * underlinedCount]
std::vector<std::uint32_t> layoutWords;
std::u16string layoutText;   // the lines' texts, one after another
std::u16string captionText;  // the caption, written here by the page

}  // namespace

// The width of a text in the result area's font, as the browser measures it
// (the page's measureText, on a canvas in the area's font), rounded to a pixel.
EM_JS(int, roots_measure_text, (const char16_t* text, std::size_t length), {
    const start = text >> 1;
    return Module.measureText(String.fromCharCode.apply(null, HEAPU16.subarray(start, start + length)));
});

extern "C" {

// Room for length UTF-16 code units of caption.
EMSCRIPTEN_KEEPALIVE char16_t* roots_caption_buffer(std::size_t length) {
    captionText.resize(length);
    return captionText.data();
}

// Lays out the caption in the caption buffer for an area width x height,
// lines lineHeight apart, tab stops every tabStop pixels: the shown lines
// (whole or in part), the rest cut off. The words and the texts they point
// into (roots_result_area_texts) stay good until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* roots_result_area_layout(int width, int height, int lineHeight, int tabStop) {
    const roots::form::TextMeasure measure{
        [](std::u16string_view text) { return roots_measure_text(text.data(), text.size()); }, tabStop > 0 ? tabStop : 1};
    std::vector<roots::form::ResultLine> lines = roots::form::ResultAreaLayout(captionText, width, measure);
    lines.resize(static_cast<std::size_t>(roots::form::VisibleLineCount(lines.size(), height, lineHeight)));
    layoutWords.clear();
    layoutText.clear();
    layoutWords.push_back(static_cast<std::uint32_t>(lines.size()));
    for (const roots::form::ResultLine& line : lines) {
        layoutWords.push_back(static_cast<std::uint32_t>(layoutText.size()));
        layoutWords.push_back(static_cast<std::uint32_t>(line.text.size()));
        layoutText += line.text;
        const std::vector<roots::form::TextRun> runs = roots::form::SplitAtTabStops(line.text, measure);
        layoutWords.push_back(static_cast<std::uint32_t>(runs.size()));
        std::size_t from = 0;
        for (const roots::form::TextRun& run : runs) {
            // Runs follow one another in the line, separated by tabs.
            const std::size_t at = line.text.find(run.text, from);
            layoutWords.push_back(static_cast<std::uint32_t>(run.x));
            layoutWords.push_back(static_cast<std::uint32_t>(at));
            layoutWords.push_back(static_cast<std::uint32_t>(run.text.size()));
            from = at + run.text.size();
        }
        layoutWords.push_back(static_cast<std::uint32_t>(line.underlined.size()));
        for (const std::size_t position : line.underlined) layoutWords.push_back(static_cast<std::uint32_t>(position));
    }
    return layoutWords.data();
}

EMSCRIPTEN_KEEPALIVE const char16_t* roots_result_area_texts() { return layoutText.data(); }


// Room for at least bytes bytes of input, and for the answer to them; null
// when the module's memory cannot hold them. A large buffer is given back
// when a small text comes; the pointer stays good until the next call.
EMSCRIPTEN_KEEPALIVE char* roots_input_buffer(std::size_t bytes) {
    const bool shrink = inputRoom > kKeptRoom && bytes <= kKeptRoom;
    if (bytes > inputRoom || shrink) {
        const std::size_t room = shrink ? kKeptRoom : bytes;
        if (Reallocate(answerText, answerRoom, AnswerRoomFor(room)) == nullptr ||
            Reallocate(input, inputRoom, room) == nullptr) {
            Reallocate(answerText, answerRoom, 0);
            return nullptr;
        }
    }
    return input;
}

// One calculation on the texts in the input buffer: a, then b, then c.
EMSCRIPTEN_KEEPALIVE const WebAnswer* roots_solve(std::size_t lengthA, std::size_t lengthB, std::size_t lengthC,
                                                  int separator) {
    const std::string_view all(input, inputRoom);
    if (lengthA + lengthB + lengthC > all.size()) return nullptr;
    const std::string_view textA = all.substr(0, lengthA);
    const std::string_view textB = all.substr(lengthA, lengthB);
    const std::string_view textC = all.substr(lengthA + lengthB, lengthC);
    roots::Outcome outcome =
        roots::SolveQuadratic(values, textA, textB, textC, static_cast<char>(separator), std::move(spareText));
    const WebAnswer* const answered =
        Answer(StatusCode(outcome.status), static_cast<std::uint32_t>(outcome.kind), outcome.text);
    spareText = std::move(outcome.text);
    if (spareText.capacity() > kKeptRoom) spareText = std::string();  // after a large text
    return answered;
}

// The error box's text for the message in the first length bytes of the input
// buffer: the message with its full stop, where one belongs, and the place of
// a quoted coefficient text, which the page shows isolated.
EMSCRIPTEN_KEEPALIVE const WebAnswer* roots_error_display_text(std::size_t length) {
    if (length > inputRoom) return nullptr;
    const std::string text = roots::ErrorDisplayText(std::string_view(input, length));
    if (Answer(2, 0, text) == nullptr) return nullptr;
    if (const std::optional<roots::QuotedSpan> quote = roots::ConvertErrorQuote(text)) {
        // Only the quoted text can be other than ASCII: the code units after
        // it are as many as its bytes.
        answer.quoteBegin = static_cast<std::uint32_t>(quote->begin);
        answer.quoteEnd = answer.length - static_cast<std::uint32_t>(text.size() - quote->end);
    }
    return &answer;
}

// "EConvertError", "EInvalidOp", "EZeroDivide" or "EOverflow".
EMSCRIPTEN_KEEPALIVE const WebAnswer* roots_error_kind_name(std::uint32_t kind) {
    if (kind > static_cast<std::uint32_t>(roots::ErrorKind::EOverflow)) return nullptr;
    return Answer(2, kind, roots::ErrorKindName(static_cast<roots::ErrorKind>(kind)));
}

}  // extern "C"

// Runs once, when the module is instantiated: the first start-up step.
int main() {
    roots::FloatingPointSetup();
    return 0;
}
