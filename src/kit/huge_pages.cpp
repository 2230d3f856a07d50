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

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t WholeHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* AllocateHuge(std::size_t bytes) {
    const std::size_t size = WholeHugePages(bytes);
    if (size < bytes) throw std::bad_alloc();
    // A huge page more than needed, then the parts before the first aligned
    // address and after the block are given back.
    const std::size_t mapped = size + kHugePage;
    void* at = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t aligned = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > begin) ::munmap(at, aligned - begin);
    const std::size_t after = begin + mapped - (aligned + size);
    if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + size), after);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where the system refuses, the pages are small.
    (void)::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeHuge(void* data, std::size_t bytes) noexcept { ::munmap(data, WholeHugePages(bytes)); }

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
