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

// The same with the measure's name in a first column first (empty: no such column). Permutation
// has one row per input, its output empty and its outputName the score's name.
void AppendCsvRows(std::string& rows, const MeasuredNetwork& network, Measure measure, const std::string& measureColumn);

// The table of the options' measures: CsvHeaderFor once for the whole run, then CsvTableRows for
// each network. With more than one measure named, each row begins with its measure's name; the
// profile, which stands alone, has its own columns.
std::string CsvHeaderFor(const Options& options);
void AppendCsvTable(std::string& rows, const MeasuredNetwork& network, const Options& options);

// One JSON object on one line, ended by a line feed (RFC 8259 escaping): every weight-based
// measure, then each measure from data the network holds, and the agreement when it holds one.
std::string JsonLine(const MeasuredNetwork& network);

// The heat map of the chosen measure as an SVG picture.
std::string SvgPicture(const MeasuredNetwork& network, Measure measure);

// The picture of the options' measures: the one heat map; the heat maps side by side, with the
// agreement's mean ranks, for several; the profile's panels.
std::string SvgPicture(const MeasuredNetwork& network, const Options& options);

}  // namespace rlx::native_outputs
