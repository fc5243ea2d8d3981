#pragma once
#include <string>

#include "native_outputs/measured_network.h"
#include "native_outputs/options.h"

namespace rlx::native_outputs {

// The CSV table: CsvHeader once for the whole run, then CsvRows for each network. RFC 4180:
// CR LF line ends, fields quoted when they hold a comma, a quote, a CR or an LF.
std::string CsvHeader();
std::string CsvRows(const MeasuredNetwork& network, Measure measure);
// The same rows appended to `rows`: a table of thousands of rows is not copied again.
void AppendCsvRows(std::string& rows, const MeasuredNetwork& network, Measure measure);

// One JSON object on one line, ended by a line feed (RFC 8259 escaping).
std::string JsonLine(const MeasuredNetwork& network);

// The heat map of the chosen measure as an SVG picture.
std::string SvgPicture(const MeasuredNetwork& network, Measure measure);

}  // namespace rlx::native_outputs
