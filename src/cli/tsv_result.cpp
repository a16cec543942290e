#include "cli/tsv_result.h"

#include "cli/batch_result.h"
#include "numtext/display_text.h"
#include "solver/errors.h"
#include "solver/roots.h"

#include <algorithm>
#include <cstring>

namespace roots::cli {
namespace {

// How much of a long field is escaped at a time: room for twice as much.
constexpr std::size_t kPieceSize = 4096;

// Whether every byte of text goes out as it is. A number text is digits,
// "-", "E", "+" and the separator, so only a backslash separator needs
// escaping.
bool IsVerbatimInTsv(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\\'; });
}

// "\t" and a field known to need no escaping, room for it included.
void PutPlainField(OutputBuffer& out, std::string_view text) {
    char* p = out.Room(1 + text.size());
    *p++ = '\t';
    out.Commit(Put(p, text));
}

// "\t" and a number text, escaped when the separator needs it.
void PutNumberField(OutputBuffer& out, std::string_view text, bool plainSeparator) {
    if (plainSeparator) {
        PutPlainField(out, text);
        return;
    }
    out.Commit(Put(out.Room(1), "\t"));
    PutTsvField(out, text);
}

}  // namespace

void PutTsvField(OutputBuffer& out, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, kPieceSize);
        bytes.remove_prefix(piece.size());
        char* p = out.Room(2 * piece.size());
        for (const char c : piece) {
            switch (c) {
                case '\t': p = Put(p, "\\t"); break;
                case '\n': p = Put(p, "\\n"); break;
                case '\r': p = Put(p, "\\r"); break;
                case '\\': p = Put(p, "\\\\"); break;
                default: *p++ = c; break;
            }
        }
        out.Commit(p);
    }
}

void WriteTsvResult(OutputBuffer& out, std::string_view line, char separator) {
    std::string_view texts[3];
    std::size_t fields = 0;
    if (!SplitBatchLine(line, texts, fields)) {
        out.Commit(Put(out.Room(16), "error\tusage\t"));
        PutTsvField(out, FieldCountMessage(fields));
        out.Commit(Put(out.Room(1), "\n"));
        return;
    }
    RootValues values;
    const Outcome outcome = SolveQuadratic(values, texts[0], texts[1], texts[2], separator);
    const bool plainSeparator = IsVerbatimInTsv({&separator, 1});
    switch (outcome.status) {
        case Outcome::Status::Roots:
            out.Commit(Put(out.Room(2), "ok"));
            for (std::size_t i = 0; i < 3; ++i) PutNumberField(out, outcome.NumberText(i), plainSeparator);
            break;
        case Outcome::Status::NoRoots: {
            char buffer[kMaxDisplayTextLength];
            out.Commit(Put(out.Room(7), "noroots"));
            PutNumberField(out, DiscriminantText(outcome, separator, buffer), plainSeparator);
            break;
        }
        case Outcome::Status::Error: {
            out.Commit(Put(out.Room(5), "error"));
            const std::string_view kind = ErrorKindName(outcome.kind);
            PutPlainField(out, kind);
            out.Commit(Put(out.Room(1), "\t"));
            PutTsvField(out, outcome.text);
            break;
        }
    }
    out.Commit(Put(out.Room(1), "\n"));
}

void AppendTsvResult(std::string& out, std::string_view line, char separator) {
    OutputBuffer buffer;
    WriteTsvResult(buffer, line, separator);
    out += buffer.View();
}

}  // namespace roots::cli
