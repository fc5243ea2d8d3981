#include "native_outputs/measure_table.h"

namespace rlx::native_outputs {

// The names are literals, so the view ends where a C string would.
const char* MeasureName(Measure measure) { return RowOf(measure).name.data(); }

}  // namespace rlx::native_outputs
