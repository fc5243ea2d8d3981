#pragma once
#include "failure_lines/failure_table.h"

namespace rlx::channels {

// The program's failures are the one table below both ways of evaluating.
namespace failure = failure_lines::failure;
using failure_lines::FailureEntry;
using failure_lines::kFailureTable;

}  // namespace rlx::channels
