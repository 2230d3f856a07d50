#pragma once
// Large buffers are filled a page at a time, and on Linux each 4 KB page
// costs a fault when it is first written: ten megabytes of text cost some
// 2,500 faults per buffer, as much time as rewriting it. Asking for huge
// pages (2 MB) where the system gives them on request cuts that 512 times.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::kit {

// Asks the system to back the whole 2 MB pages inside [data, data + size)
// with huge pages; a no-op for buffers of a few megabytes or less, and where
// the system has no such request. Call it before the bytes are first written.
void AdviseHugePages(void* data, std::size_t size);

// Memory for a table of kHugeFrom bytes or more, in whole huge pages aligned
// to them and asked to be backed by huge pages; FreeHuge gives it back. On
// Linux a 4 KB page costs a fault when it is first written (about 10
// microseconds on a virtual machine), a 2 MB page one fault for all of it,
// so a table of megabytes fills many times faster. The blocks come from the
// C library's allocator, where the sanitizers see them. Throws
// std::bad_alloc.
inline constexpr std::size_t kHugeFrom = std::size_t{1} << 20;
void* AllocateHuge(std::size_t bytes);
void FreeHuge(void* data) noexcept;

// An allocator for containers that become tables of megabytes: blocks of
// kHugeFrom bytes or more through AllocateHuge, smaller ones from the heap.
template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        if (n * sizeof(T) < kHugeFrom) return std::allocator<T>().allocate(n);
        return static_cast<T*>(AllocateHuge(n * sizeof(T)));
    }
    void deallocate(T* data, std::size_t n) noexcept {
        if (n * sizeof(T) < kHugeFrom) {
            std::allocator<T>().deallocate(data, n);
        } else {
            FreeHuge(data);
        }
    }
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

template <class T>
using HugeVector = std::vector<T, HugePageAllocator<T>>;
using HugeString = std::basic_string<char, std::char_traits<char>, HugePageAllocator<char>>;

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
