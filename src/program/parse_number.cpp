#include "program/parse_number.h"

#include "arithmetic/number_reader.h"
#include "runtime/channels.h"
#include "runtime/failures.h"

namespace rlx::program {

double ParseNumber(std::string_view text) {
  try {
    return arithmetic::ReadNumber(text);
  } catch (const arithmetic::NumberOverflow&) {
    throw runtime::RuntimeFailure(runtime::failure::kOverflow);
  }
}

}  // namespace rlx::program
