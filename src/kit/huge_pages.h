#pragma once
// Large buffers are filled a page at a time, and on Linux each 4 KB page
// costs a fault when it is first written: ten megabytes of text cost some
// 2,500 faults per buffer, as much time as rewriting it. Asking for huge
// pages (2 MB) where the system gives them on request cuts that 512 times.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvane::kit {

// Asks the system to back the whole 2 MB pages inside [data, data + size)
// with huge pages; a no-op for buffers of a few megabytes or less, and where
// the system has no such request. Call it before the bytes are first written.
void AdviseHugePages(void* data, std::size_t size);

// Room for `count` elements in a vector or string, backed by huge pages where
// the system gives them: for tables filled once and then read.
template <class Container>
void ReserveWithHugePages(Container* container, std::size_t count) {
    container->reserve(count);
    AdviseHugePages(container->data(),
                    container->capacity() * sizeof(typename Container::value_type));
}

// Texts copied into large blocks backed by huge pages, each staying at its
// address until the pool goes: for many small texts that are read once and
// kept, where a heap allocation each would fault page after page.
class TextPool {
public:
    // A copy of `text` that lives as long as the pool. Throws std::bad_alloc.
    std::string_view Add(std::string_view text);

private:
    struct Free {
        void operator()(char* block) const;
    };
    std::vector<std::unique_ptr<char, Free>> blocks_;
    char* free_ = nullptr;  // the unused rest of the last block
    std::size_t left_ = 0;
};

}  // namespace quorvane::kit
