// The calculation as the web page calls it: plain C functions on bytes in the
// module's memory, so that the page needs no generated bindings.
//
//   texts "1", "10", "3", separator '.' -> status 0, text "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343"
//   texts "1", "1", "1"                 -> status 1, text the no-roots message
//   texts "0", "-5", "3"                -> status 2, kind 2 (EZeroDivide), text "Floating point division by zero"
//
// The page writes the three UTF-8 texts one after another into the input
// buffer and passes their lengths; the answer stays valid until the next call.
#include "solver/arithmetic_mode.h"
#include "solver/errors.h"
#include "solver/roots.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Read by the page straight from memory: four 32-bit words.
struct WebAnswer {
    std::uint32_t status = 0;  // 0 roots, 1 no roots, 2 error
    std::uint32_t kind = 0;    // the ErrorKind when status is 2
    const char* text = nullptr;
    std::uint32_t length = 0;
};

std::string input;
std::string answerText;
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

const WebAnswer* Answer(std::uint32_t status, std::uint32_t kind, std::string text) {
    answerText = std::move(text);
    answer = {status, kind, answerText.data(), static_cast<std::uint32_t>(answerText.size())};
    return &answer;
}

}  // namespace

extern "C" {

// Room for bytes bytes of input; the pointer is good until the next call.
EMSCRIPTEN_KEEPALIVE char* roots_input_buffer(std::size_t bytes) {
    input.resize(bytes);
    return input.data();
}

// One calculation on the texts in the input buffer: a, then b, then c.
EMSCRIPTEN_KEEPALIVE const WebAnswer* roots_solve(std::size_t lengthA, std::size_t lengthB, std::size_t lengthC,
                                                  int separator) {
    const std::string_view all(input);
    if (lengthA + lengthB + lengthC > all.size()) return nullptr;
    const std::string_view textA = all.substr(0, lengthA);
    const std::string_view textB = all.substr(lengthA, lengthB);
    const std::string_view textC = all.substr(lengthA + lengthB, lengthC);
    roots::Outcome outcome =
        roots::SolveQuadratic(values, textA, textB, textC, static_cast<char>(separator));
    return Answer(StatusCode(outcome.status), static_cast<std::uint32_t>(outcome.kind), std::move(outcome.text));
}

// The error box's text for the message in the first length bytes of the input
// buffer: the message with its full stop, where one belongs.
EMSCRIPTEN_KEEPALIVE const WebAnswer* roots_error_display_text(std::size_t length) {
    if (length > input.size()) return nullptr;
    return Answer(2, 0, roots::ErrorDisplayText(std::string_view(input).substr(0, length)));
}

// "EConvertError", "EInvalidOp", "EZeroDivide" or "EOverflow".
EMSCRIPTEN_KEEPALIVE const WebAnswer* roots_error_kind_name(std::uint32_t kind) {
    if (kind > static_cast<std::uint32_t>(roots::ErrorKind::EOverflow)) return nullptr;
    return Answer(2, kind, std::string(roots::ErrorKindName(static_cast<roots::ErrorKind>(kind))));
}

}  // extern "C"

// Runs once, when the module is instantiated: the first start-up step.
int main() {
    roots::FloatingPointSetup();
    return 0;
}
