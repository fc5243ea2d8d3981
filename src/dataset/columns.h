#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/data_reader.h"

namespace rlx::dataset {

// What one column of the data is to the network.
struct ColumnRole {
  enum Kind : uint8_t { kUnused, kInput, kTarget } kind = kUnused;
  uint32_t index = 0;  // the input's, or the target's in Wanted::targets
};

struct ColumnPlan {
  std::vector<ColumnRole> roles;     // one per column of the header
  std::vector<size_t> inputColumns;  // the column of each input
  std::vector<std::string> warnings;
};

// Matches a header to what the network wants: the targets by name; the inputs by name when the
// network has names and every one is a header, else the first columns that are not targets.
// Throws DataFailure for duplicate headers, a target that is not a column, too few columns.
ColumnPlan PlanColumns(const std::vector<std::string>& header, const Wanted& wanted);

// A column as a message names it: its number from 1 and its header.
std::string ColumnLabel(const std::vector<std::string>& header, size_t column);

}  // namespace rlx::dataset
