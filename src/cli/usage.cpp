#include "cli/usage.h"

namespace rlx::cli {

std::string UsageText() {
  return R"(Usage: rlx
       rlx [--format=rlx|csv|json|svg|mtx] [--measure=M] [--write] FILE...
       rlx --summary --format=csv|json|svg [--measure=M] FILE...
       rlx --format=mtx --scale [--write] FILE...
       rlx -h|--help | -V|--version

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
  --format=rlx    the report as the Disk File holds it (the default; weight
                  text only, within the full-screen program's limits)
  --format=csv    one table: file,input,name,output,outputName,value
  --format=json   one object per line with every measure
  --format=svg    a heat map picture (one file only, unless --write)
  --format=mtx    the network as a weight file (and a .DEF with --write)
  --measure=M     what csv, svg and --summary show: relevance (whole numbers,
                  the default for weight text), unrounded (the default for
                  other files), signed (signs kept), share (% of the output's
                  total) or garson (Garson's index, one hidden layer)
  --summary       many trainings of one network: per input and output the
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
}

std::string VersionText(std::string_view version) { return "rlx " + std::string(version) + "\n"; }

}  // namespace rlx::cli
