#include "kit/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quorvane::kit {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t WholeHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void AdviseHugePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = kHugePage;
    // Below two huge pages the gain is a few hundred faults at most.
    if (size < 2 * kHuge) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
    if (last <= first) return;
    // Only advice: where the system refuses, the pages are small as before.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void* AllocateHuge(std::size_t bytes) {
    const std::size_t size = WholeHugePages(bytes);
    if (size < bytes) throw std::bad_alloc();
    void* block = std::aligned_alloc(kHugePage, size);
    if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the system refuses, the pages are small.
    (void)::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeHuge(void* data) noexcept { std::free(data); }

std::string_view TextPool::Add(std::string_view text) {
    if (text.size() > left_) {
        // A block of whole huge pages with room for a huge page of texts
        // after this one.
        const std::size_t size = WholeHugePages(text.size() + kHugePage);
        char* block = static_cast<char*>(AllocateHuge(size));
        blocks_.emplace_back(block);
        free_ = block;
        left_ = size;
    }
    char* copy = free_;
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    free_ += text.size();
    left_ -= text.size();
    return {copy, text.size()};
}

void TextPool::Free::operator()(char* block) const { FreeHuge(block); }

}  // namespace quorvane::kit
