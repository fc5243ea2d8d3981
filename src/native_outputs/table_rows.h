#pragma once
#include <cstddef>
#include <string_view>

namespace rlx::native_outputs {

// The tables of measures and formats: a row per enumerator, at the enumerator's place.
template <typename Row, size_t N, typename Enum>
constexpr bool InEnumerationOrder(const Row (&rows)[N], Enum Row::*key, Enum last) {
  for (size_t k = 0; k < N; ++k) {
    if (rows[k].*key != static_cast<Enum>(k)) return false;
  }
  return N == static_cast<size_t>(last) + 1;
}

// The row of that name, or null.
template <typename Row, size_t N>
constexpr const Row* RowNamed(const Row (&rows)[N], std::string_view name) {
  for (const Row& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace rlx::native_outputs
