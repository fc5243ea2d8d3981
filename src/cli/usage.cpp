#include "cli/usage.h"

namespace rlx::cli {

std::string UsageText() {
  return R"(Usage: rlx
       rlx [--format=rlx|csv|json|svg] [--measure=relevance|signed|share] [--write] FILE.mtx...
       rlx --help | --version

NETHERLOOM VARIABLE EVALUATOR: how strongly each input of a trained one-hidden-layer network
drives each output. Relevance of input i for output o: the sum over the hidden units of
|weight i->h| x |weight h->o|, reported rounded down.

Without arguments rlx is a full-screen program in an 80x25 terminal:
  title screen     any key goes on
  file list        arrows move the bar, Enter evaluates the file, Esc leaves rlx
  output control   Up/Down choose Screen, Printer or Disk File, Enter chooses
  report           any key after every 20 rows and at the end

Files: the *.mtx weight files of the current directory; BASE.DEF beside one gives the input
and output names; the Disk File report is BASE.RLX, replaced whole.

With weight files named, rlx evaluates each in turn without a terminal (each in its own
directory, names from its .DEF file there) and writes to standard output:
  --format=rlx       the report exactly as the Disk File holds it (the default)
  --format=csv       one table: file,input,name,output,outputName,value
  --format=json      one object per line with relevance, signed and share
  --format=svg       a heat map picture (one file only, unless --write)
  --measure=M        the measure csv and svg show: relevance (the report's numbers, the
                     default), signed (the sum of weight products, signs kept) or share
                     (100 x relevance / the output's total over the inputs)
  --write            put each output beside its weight file instead: BASE.RLX, BASE.csv,
                     BASE.json or BASE.svg, each replaced whole
  --                 everything after it is a file name
A file that fails is reported on standard error and the others still run.

Settings honoured: TERM, the locale (LANG, LC_ALL, LC_CTYPE), ESCDELAY, COLORTERM,
RLX_DISPLAY (the full-screen display), RLX_PRINTER_COMMAND, PRINTER, LPDEST (the printer).

Exit status: 0 every end of the full-screen program, and a batch run whose files all
succeeded; 1 a batch run in which any file failed, no usable terminal, or a run that broke
off; 2 a usage error; 128+n ended by signal n (129 when the terminal closed).

More in the manual: man rlx (installed), or man -l doc/rlx.1 (in a checkout)
)";
}

std::string VersionText(std::string_view version) { return "rlx " + std::string(version) + "\n"; }

}  // namespace rlx::cli
