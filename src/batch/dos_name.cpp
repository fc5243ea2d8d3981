/*
 * Passes the lookup on to the DOS and returns its answer unchanged.
 */
#include "batch/dos_name.h"

#include "pc/dos.h"

namespace rlx::batch {

std::optional<std::string> DosNameOfHostFile(pc::Dos& dos, const std::string& hostName) {
  return dos.DosNameOfHostFile(hostName);
}

}  // namespace rlx::batch
