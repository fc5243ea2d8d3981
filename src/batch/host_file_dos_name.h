#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace rlx::pc { class Dos; }

namespace rlx::batch {

// The DOS name under which the emulated DOS shows the host file `hostName` of its directory, as
// a search for the files of its extension would hand it out (the name the file list would show:
// "network_a.mtx" may be "NETWOR~1.MTX"); nullopt when the directory holds no such entry, or one
// of a kind that is never listed. Where the batch runs the program on an emulated PC
// (--format=rlx, --format=mtx --write), the name is handed to that PC's DOS ahead of the open,
// so that the DOS opens the very file; the native formats take the same name from
// dos_names::FolderNames.
std::optional<std::string> DosNameOfHostFile(pc::Dos& dos, std::string_view hostName);

// The host file the DOS opens for `dosName` in its directory (a derived name such as the
// definition file's "NETWOR~1.DEF" included); nullopt when it opens none.
std::optional<std::string> HostFileOfDosName(pc::Dos& dos, std::string_view dosName);

}  // namespace rlx::batch
