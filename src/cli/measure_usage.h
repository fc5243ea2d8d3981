#pragma once
#include <string>

#include "cli/arguments.h"

namespace rlx::cli {

// What the command line alone shows to be wrong with the measures asked for and the options
// that go with them; empty when nothing is. A permutation without --target is let through when
// the data may hold its target: standard input (which only its reading may look at), a file
// that cannot be looked at here (its reading names why), or one that begins as an .npz archive
// does, whose y it may be.
std::string MeasureUsageProblem(const Arguments& arguments);

}  // namespace rlx::cli
