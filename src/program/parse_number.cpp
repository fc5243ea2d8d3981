#include "program/parse_number.h"

#include "arithmetic/number_reader.h"
#include "channels/channels.h"
#include "channels/failures.h"

namespace rlx::program {

double ParseNumber(std::string_view text) {
  try {
    return arithmetic::ReadNumber(text);
  } catch (const arithmetic::NumberOverflow&) {
    throw channels::RuntimeFailure(channels::failure::kOverflow);
  }
}

}  // namespace rlx::program
