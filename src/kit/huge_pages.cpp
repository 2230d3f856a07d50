#include "kit/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quorvane::kit {

void AdviseHugePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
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

std::string_view TextPool::Add(std::string_view text) {
    if (text.size() > left_) {
        // Blocks of whole huge pages, aligned to them, so that every page of
        // a block can be a huge one.
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        const std::size_t size = (text.size() + 2 * kHuge - 1) & ~(kHuge - 1);
        char* block = static_cast<char*>(std::aligned_alloc(kHuge, size));
        if (block == nullptr) throw std::bad_alloc();
        blocks_.emplace_back(block);
        AdviseHugePages(block, size);
        free_ = block;
        left_ = size;
    }
    char* copy = free_;
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    free_ += text.size();
    left_ -= text.size();
    return {copy, text.size()};
}

void TextPool::Free::operator()(char* block) const { std::free(block); }

}  // namespace quorvane::kit
