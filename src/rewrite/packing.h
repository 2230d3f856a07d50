#pragma once
// The small numbers the engine packs together: a boundary character's place,
// a context (row and place, invariant 2) and a priority (group and place,
// invariant 4). Every packing and unpacking goes through these helpers.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvane::rewrite {

// The boundary characters in the order the loop tries them; a character's
// place is its index here.
inline constexpr char kBoundaries[4] = {' ', ',', '.', ':'};
inline constexpr unsigned kPlaces = 4;

// The place of each byte that is a boundary character, -1 for the others.
inline constexpr std::array<signed char, 256> kBoundaryPlace = [] {
    std::array<signed char, 256> table{};
    for (auto& t : table) t = -1;
    for (unsigned p = 0; p < kPlaces; ++p)
        table[static_cast<unsigned char>(kBoundaries[p])] = static_cast<signed char>(p);
    return table;
}();

inline constexpr bool IsBoundary(char c) {
    return kBoundaryPlace[static_cast<unsigned char>(c)] >= 0;
}

// The place of `c`, which must be a boundary character.
inline constexpr std::uint64_t PlaceOf(char c) {
    return static_cast<std::uint64_t>(kBoundaryPlace[static_cast<unsigned char>(c)]);
}

// Rows are numbered in 32 bits with room for a place beside them.
inline constexpr std::size_t kMaxRows = std::size_t{1} << 30;

// The context of a token: the row before it and the boundary character
// between them. First tokens have context 0 in an index of their own.
inline constexpr std::uint32_t ContextOf(std::uint32_t row, std::uint64_t place) {
    return row * kPlaces + static_cast<std::uint32_t>(place);
}

// A match's priority: where its term's group stands in the group table, then
// the boundary character's place. Smaller is earlier in the loop's order.
inline constexpr std::uint64_t PriorityOf(std::uint32_t group, std::uint64_t place) {
    return std::uint64_t{group} * kPlaces + place;
}
inline constexpr std::size_t GroupOf(std::uint64_t priority) {
    return static_cast<std::size_t>(priority / kPlaces);
}
inline constexpr char BoundaryOf(std::uint64_t priority) { return kBoundaries[priority % kPlaces]; }

}  // namespace quorvane::rewrite
