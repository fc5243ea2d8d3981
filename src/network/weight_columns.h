#pragma once
#include <optional>
#include <string>

namespace rlx::network {

// One weight as a column of the weight file: seven characters, a blank and then the number right
// aligned in the six left, in the form that reads back closest to the weight: fixed with as many
// decimals as fit (no leading zero before the point, so 0.123456 is ".12346"), or exponent form
// ("1.2E-5", "-3E12") where that comes closer. A weight whose column reads back as zero is "0".
// The program reads either form back (E or D, a signed exponent). nullopt for a weight that is
// not finite, or that no column can hold without reading back as beyond the largest double.
std::optional<std::string> WeightColumnText(double weight);

// The weight a column text reads back as: every column this file writes is a plain decimal of
// at most six significant digits, which the program's number reader rounds correctly to the
// nearest double, as this does.
double ColumnValue(const std::string& column);

}  // namespace rlx::network
