#pragma once
#include <optional>
#include <string>

namespace rlx::pc { class Dos; }

namespace rlx::batch {

// The DOS name under which the emulated DOS shows the host file `hostName` of its directory
// (the name the file list would show: "network_a.mtx" may be "NETWOR~1.MTX"); nullopt when the
// directory holds no such entry. The one place the batch run learns a DOS name.
std::optional<std::string> DosNameOfHostFile(pc::Dos& dos, const std::string& hostName);

}  // namespace rlx::batch
