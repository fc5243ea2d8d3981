#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos_names/dos_name_table.h"

namespace rlx::dos_names {

// The DOS names of one folder's files as functions of its listing, for a front end that is
// given host names: the name the emulated DOS shows a file under, the file a DOS name opens,
// and the host name a new file of a DOS name gets. Built once from the listing; a file the
// front end writes itself is added with Add, and files others add meanwhile are not seen.
//
// Each answer is what an emulated DOS freshly listing the folder would give: a file's name is
// the one a search for the files of its extension hands it out under, which depends only on the
// names that compete for it (its other case, or the names of its extension whose aliases start
// alike). Those rivals are named together once, so each lookup costs a constant, amortised.
class FolderNames {
 public:
  struct Listed {
    std::string hostName;
    bool directory = false;
  };
  explicit FolderNames(std::vector<Listed> listing);
  ~FolderNames();
  FolderNames(const FolderNames&) = delete;
  FolderNames& operator=(const FolderNames&) = delete;

  // The DOS name of the listed host file; nullopt when it is not listed or can have none.
  std::optional<std::string> DosNameOf(std::string_view hostName);
  // The listed host file the DOS opens for `dosName`, a name derived from the DOS name of the
  // listed `hostName` (its definition file, "NETWOR~1.DEF"), as the DOS would resolve it right
  // after naming that file. nullopt when it opens none.
  std::optional<std::string> HostFileBeside(std::string_view hostName, std::string_view dosName);
  // The listed host files a DOS that has just listed the folder opens for each of `dosNames` in
  // turn, the names it is handed for one given name: its naming carries from one to the next.
  // When `given` is a listed file that may have a DOS name, as right after naming it; else as
  // before it has named anything. nullopt for a name it opens none for.
  std::vector<std::optional<std::string>> HostFilesOf(std::string_view given, const std::vector<std::string>& dosNames);
  // The host name a file created as `dosName` beside the listed `hostName` gets: its host base
  // with the extension as given, or a listed name equal to that ignoring case, which it replaces.
  std::string CreationNameBeside(std::string_view hostName, std::string_view dosName);
  // A file the run itself wrote, listed from now on.
  void Add(const std::string& hostName);
  // The listed files (not directories) whose names equal hostName ignoring ASCII case, in
  // listing order.
  std::vector<std::string_view> FilesNamedAlike(std::string_view hostName) const;

 private:
  struct Rivals;
  Rivals& RivalsOf(std::string_view hostName);
  std::unique_ptr<DosNameTable> FreshTable() const;
  std::optional<std::string> Resolve(DosNameTable& table, std::string_view dosName);
  bool IsListed(std::string_view hostName) const { return byName_.count(std::string(hostName)) != 0; }
  void Index(uint32_t at);

  std::vector<std::string> names_;                                     // in listing order
  std::vector<bool> directories_;
  std::unordered_map<std::string, uint32_t> byName_;                   // exact host name
  std::unordered_map<std::string, std::vector<uint32_t>> byUpperName_;  // the same ignoring case
  std::unordered_map<std::string, std::vector<uint32_t>> byUpperBase_;  // bases the same ignoring case
  std::unordered_map<std::string, std::vector<uint32_t>> byPrefix_;     // alias prefix, of names with a DOS name
  std::vector<std::string> reservedBases_;                             // real bases holding "~"
  // The named groups of rivals: by "=" and the name in upper case for a name that keeps its
  // own, else by its alias prefix and then the search pattern of its extension.
  std::unordered_map<std::string, std::unique_ptr<Rivals>> kept_;
  std::unordered_map<std::string, std::unordered_map<std::string, std::unique_ptr<Rivals>>> aliased_;
};

}  // namespace rlx::dos_names
