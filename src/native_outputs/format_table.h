#pragma once
#include <cstddef>
#include <string_view>

#include "native_outputs/options.h"
#include "native_outputs/table_rows.h"

namespace rlx::native_outputs {

// Everything rlx knows of an output format apart from its writing: the parser, --help and the
// checks of the command line read it here.
struct FormatRow {
  Format format;
  std::string_view name;  // as --format names it
  std::string_view help;  // what --help says of it
  // Shows the measure asked for, whichever it is (a measure from data, a summary): the report
  // shows the relevance alone and the weight file the weights.
  bool showsAnyMeasure;
};

// In the order of the enumeration, which is the order --help lists them in.
inline constexpr FormatRow kFormatTable[] = {
    {Format::Rlx, "rlx", "the report as the Disk File holds it (the default; weight text only, within the "
                         "full-screen program's limits)", false},
    {Format::Csv, "csv", "one table: file,input,name,output,outputName,value", true},
    {Format::Json, "json", "one object per line with every measure", true},
    {Format::Svg, "svg", "a heat map picture (one file only, unless --write)", true},
    {Format::Mtx, "mtx", "the network as a weight file (and a .DEF with --write)", false},
};

static_assert(InEnumerationOrder(kFormatTable, &FormatRow::format, Format::Mtx),
              "every format has its row, at its enumerator's place");

constexpr const FormatRow& RowOf(Format format) { return kFormatTable[static_cast<size_t>(format)]; }

// The row of the format --format names so, or null.
constexpr const FormatRow* FormatNamed(std::string_view name) { return RowNamed(kFormatTable, name); }

}  // namespace rlx::native_outputs
