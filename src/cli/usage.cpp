#include "cli/usage.h"

#include <algorithm>
#include <vector>

#include "native_outputs/format_table.h"
#include "native_outputs/measure_table.h"

namespace rlx::cli {
namespace {

constexpr size_t kWidth = 78, kIndent = 18;

// Text wrapped at kWidth after `start`, the line's beginning, its later lines from column kIndent.
std::string Wrapped(std::string start, std::string_view text) {
  std::string out = std::move(start);
  size_t column = out.size();
  bool first = true;
  for (size_t from = 0; from < text.size();) {
    const size_t blank = std::min(text.find(' ', from), text.size());
    const std::string_view word = text.substr(from, blank - from);
    if (!first && column + 1 + word.size() > kWidth) {
      out += "\n" + std::string(kIndent, ' ');
      column = kIndent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
    from = blank + 1;
  }
  return out + "\n";
}

// An option's label, and its text from column kIndent (or two blanks after a longer label).
std::string OptionLines(std::string_view label, std::string_view text) {
  std::string start = "  " + std::string(label);
  start.resize(std::max(start.size() + 2, kIndent), ' ');
  return Wrapped(std::move(start), text);
}

// The measures named with what they are: "a (x), b (y) or c (z)".
std::string MeasuresInWords(bool fromData) {
  std::vector<std::string> items;
  for (const native_outputs::MeasureRow& row : native_outputs::kMeasureTable) {
    if (row.needsData == fromData) items.push_back(std::string(row.name) + " (" + std::string(row.help) + ")");
  }
  return InWords(items);
}

// "rlx|csv|json|svg|mtx", or the formats that show any measure asked for.
std::string FormatChoice(bool anyMeasure) {
  std::string choice;
  for (const native_outputs::FormatRow& row : native_outputs::kFormatTable) {
    if (anyMeasure && !row.showsAnyMeasure) continue;
    choice += (choice.empty() ? "" : "|") + std::string(row.name);
  }
  return choice;
}

std::string Synopsis() {
  const std::string measuring = FormatChoice(true);
  return "Usage: rlx\n"
         "       rlx [--format=" + FormatChoice(false) + "] [--measure=M] [--write] FILE...\n"
         "       rlx --summary --format=" + measuring + " [--measure=M] FILE...\n"
         "       rlx --format=mtx --scale [--write] FILE...\n"
         "       rlx --format=" + measuring + " --measure=M[,M...] --data=FILE FILE...\n"
         "       rlx -h|--help | -V|--version\n";
}

constexpr const char* kIntroduction = R"(
NETHERLOOM VARIABLE EVALUATOR: how strongly each input of a trained network
drives each output. Relevance of input i for output o: the sum over the paths
from i to o of the products of the absolute weights on them, reported rounded
down (one hidden layer: the sum over h of |weight i->h| x |weight h->o|).

Without arguments rlx is a full-screen program in an 80x25 terminal:
  title screen     any key goes on
  file list        arrows move the bar, Enter evaluates the file, Esc leaves rlx
  output control   Up/Down choose Screen, Printer or Disk File, Enter chooses
  report           any key after every 20 rows and at the end
It lists the *.mtx weight files of the current directory; BASE.DEF beside one
gives the names; the Disk File report is BASE.RLX, replaced whole.

With files named, rlx evaluates each in turn without a terminal and writes to
standard output. A file is weight text (.mtx), an ONNX model or a NumPy .npz
archive, told by its content; BASE.DEF, or else BASE.names (UTF-8, a line of
input names and a line of output names), beside it gives the names.
)";

struct OptionHelp {
  std::string_view label, text;
};
constexpr OptionHelp kDataOptions[] = {
    {"--data=FILE", "the rows the measures from data run over: CSV with a header line, or an .npz archive's X "
                    "(and y); - for standard input"},
    {"--activations=A,A", "one per layer after the inputs, for a file that holds none: identity, logistic (or "
                          "sigmoid), tanh, relu, softmax"},
    {"--target=C,C", "permutation: the target columns (default: an .npz's y)"},
    {"--score=S", "permutation: accuracy or r2 (default: accuracy after a last softmax or a single logistic "
                  "output, else r2)"},
    {"--repeats=N", "permutation: shuffles per input, 1 to 10000 (default 5)"},
    {"--seed=N", "permutation: the shuffles' seed (default 0)"},
    {"--baseline=B", "integrated-gradients: start at zeros (the default) or mean"},
    {"--ig-steps=N", "integrated-gradients: steps, 1 to 10000 (default 50)"},
    {"--profile-points=N", "profile: points per input, 2 to 10000 (default 100)"},
};

constexpr const char* kRest = R"(  --summary       many trainings of one network: per input and output the
                  mean, sd, min, max and mean rank, and Kendall's W
  --scale         with --format=mtx: each layer scaled to a largest weight of
                  9.999, so that the full-screen report is not all zeros
  --write         put each output beside its file instead: BASE.RLX, .csv,
                  .json, .svg, or .mtx and .DEF, each replaced whole
  --              everything after it is a file name
A file that fails is reported on standard error and the others still run.

Settings honoured: TERM, the locale (LANG, LC_ALL, LC_CTYPE), ESCDELAY,
COLORTERM, RLX_DISPLAY (the full-screen display), RLX_PRINTER_COMMAND, PRINTER,
LPDEST (the printer), RLX_THREADS (the threads of a batch run).

Exit status: 0 every end of the full-screen program, and a batch run whose
files all succeeded; 1 a batch run in which any file failed, no usable
terminal, or a run that broke off; 2 a usage error; 128+n ended by signal n
(129 when the terminal closed).

More in the manual: man rlx (installed), or man -l doc/rlx.1 (in a checkout)
)";

}  // namespace

std::string InWords(const std::vector<std::string>& items) {
  std::string words;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) words += k + 1 == items.size() ? " or " : ", ";
    words += items[k];
  }
  return words;
}

std::string UsageText() {
  std::string text = Synopsis() + kIntroduction;
  for (const native_outputs::FormatRow& row : native_outputs::kFormatTable) {
    text += OptionLines("--format=" + std::string(row.name), row.help);
  }
  text += OptionLines("--measure=M", "what csv, svg and --summary show: " + MeasuresInWords(false));
  text += Wrapped(std::string(kIndent, ' '), "From --data: " + MeasuresInWords(true));
  text += OptionLines("--measure=M,M", "several at once, in order (--summary takes one)");
  for (const OptionHelp& option : kDataOptions) text += OptionLines(option.label, option.text);
  return text + kRest;
}

// The view is made a string for the joining. A version of 1.2 gives "rlx 1.2" and a line feed.
std::string VersionText(std::string_view version) { return "rlx " + std::string(version) + "\n"; }

}  // namespace rlx::cli
