// Output written through a pointer: the storage is kept at least as large as
// the content, so making room costs a comparison. It is not cleared either:
// memory the output has not reached stays untouched, and so not resident.
//
//   char* p = out.Room(2);   // room for at least 2 bytes after the content
//   *p++ = '{'; *p++ = '}';
//   out.Commit(p);           // View() now ends in "{}"
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace roots::cli {

class OutputBuffer {
public:
    // Room for n more bytes after the content; what is written there
    // becomes content with Commit.
    char* Room(std::size_t n) {
        if (capacity_ - used_ < n) [[unlikely]] Grow(n);
        return storage_.get() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - storage_.get()); }

    std::string_view View() const { return {storage_.get(), used_}; }
    std::size_t Size() const { return used_; }
    std::size_t Capacity() const { return capacity_; }
    void Clear() { used_ = 0; }
    // Drops what follows the first size bytes (size <= Size()).
    void Truncate(std::size_t size) { used_ = size; }
    // Clears and gives the storage back.
    void Release() {
        storage_.reset();
        capacity_ = used_ = 0;
    }

private:
    [[gnu::noinline]] void Grow(std::size_t n) {
        const std::size_t capacity = std::max(2 * capacity_, used_ + n);
        std::unique_ptr<char[]> storage(new char[capacity]);
        if (used_ > 0) std::memcpy(storage.get(), storage_.get(), used_);
        storage_ = std::move(storage);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> storage_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Copies text to out, which has room for it; returns the end.
inline char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace roots::cli
