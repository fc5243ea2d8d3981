#pragma once
#include <optional>
#include <string>

namespace rlx::batch {

// The DOS name under which the emulated DOS shows the host file `hostName` of `directory`
// (the name the file list would show: "network_a.mtx" may be "NETWOR~1.MTX"); nullopt when the
// directory holds no such entry. The one place the batch run learns a DOS name.
std::optional<std::string> DosNameOfHostFile(const std::string& directory, const std::string& hostName);

}  // namespace rlx::batch
