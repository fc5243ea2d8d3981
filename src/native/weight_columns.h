#pragma once
#include <optional>
#include <string>

namespace rlx::native {

// One weight as a column of the weight file: seven characters, a blank and then the number right
// aligned in the six left, in the form that the program's number reader reads back closest to
// the weight: a plain decimal without a leading zero before the point (".12346", "-7.24"), or
// the digits with an exponent ("43E-6", "15E-10", "3E-300"). Of forms that read back alike the
// plain decimal wins, then the shorter text ("1", not "1.0000"). A weight whose column
// reads back as zero is "0". No column reads back beyond the largest double (the program fails on
// such a number): the largest weights get the nearest that does not ("17E307"). nullopt for a
// weight that is not finite.
std::optional<std::string> WeightColumnText(double weight);

// The weight the program's number reader reads a column text back as.
double ColumnValue(const std::string& column);

}  // namespace rlx::native
