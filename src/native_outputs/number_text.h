#pragma once
#include <string>

namespace rlx::native_outputs {

// The shortest decimal that reads back to the same double ("0.1", "1e+300", "-2.5").
std::string ShortestDecimal(double value);
// The greatest whole number not above value, in plain digits (the report's number, without its
// "%" forms).
std::string WholeDigits(double value);

}  // namespace rlx::native_outputs
