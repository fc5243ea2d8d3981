#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rlx::dos_names {

// The DOS names of one host directory's files, for the whole run.
//
// A host name whose base and extension are DOS parts keeps them. Every other name (and one that
// would take a DOS name already given to another file) gets an alias that belongs to its base:
// bases equal ignoring case are one base, and all its aliased files share one alias base, six
// characters of the base, "~" and a number, with the first three DOS characters of the
// extension. The number is the next one not yet given to another base with the same six
// characters in this run; an alias base never equals a real base holding "~" that the run has
// seen. Once given, a DOS name stays with its host name and no other file takes it, so a listed
// name always means the listed file. A base whose extensions cut to the same three characters
// gets a second alias base for the later one.
//
// Views handed out stay valid as long as the table. A hundred thousand names cost a few
// megabytes: the text lives once in blocks that never move, the indexes hold positions.
class DosNameTable {
 public:
  DosNameTable();
  ~DosNameTable();

  // A name given has a number that stays the same for the run: for callers that look the same
  // name up again and again. kNoNumber stands for no name.
  static constexpr uint32_t kNoNumber = UINT32_MAX;

  // The DOS name of hostName, given now when it has none yet; empty when it can have none.
  std::string_view Assign(std::string_view hostName);
  // The same, as the name's number.
  uint32_t AssignNumber(std::string_view hostName);
  // Gives names in an order that does not depend on the directory's: names that keep their own
  // first, then the others, each group sorted. The numbers of the names, in the order given.
  std::vector<uint32_t> AssignAll(const std::vector<std::string_view>& hostNames);
  // A DOS name already given (empty when none).
  std::string_view DosNameOf(std::string_view hostName) const;
  std::string_view DosNameByNumber(uint32_t number) const { return Shown(names_[number]); }
  // Where DosNameByNumber reads: the name's record, and then its text. A walk that will show
  // names in an order of its own fetches them into the cache a little ahead.
  const void* RecordOf(uint32_t number) const { return &names_[number]; }
  const void* TextOf(uint32_t number) const { return DosNameByNumber(number).data(); }
  // The host name a DOS name was given to, in any case; nullopt when none.
  std::optional<std::string_view> HostNameOf(std::string_view dosName) const;
  // The host base a DOS base stands for: the base an alias base was made for (as first seen),
  // or nullopt when dosBase is no alias base.
  std::optional<std::string_view> AliasOwner(std::string_view dosBase) const;
  // A real base that holds "~": no alias base may ever equal it.
  void ReserveBase(std::string_view hostBase);

 private:
  struct Arena;
  class Index;
  // Text is kept in the arena and named by its place there, so that a hundred thousand names
  // cost a few bytes each besides their characters.
  struct Name {
    uint32_t host;
    uint32_t dosKey;  // upper case
    uint8_t hostLength;
    uint8_t dosKeyLength;
    bool kept;  // shown as the host name itself
  };
  struct AliasBase {
    uint32_t alias;        // upper case, a prefix of the first name given under it
    uint32_t owner;        // the host base as first seen, a prefix of a host name
    uint32_t nextOfOwner;  // the owner's next alias base, or none
    uint8_t aliasLength;
    uint8_t ownerLength;
  };

  std::string_view HostOf(const Name& name) const;
  std::string_view KeyOf(const Name& name) const;
  std::string_view AliasOf(const AliasBase& base) const;
  std::string_view OwnerOf(const AliasBase& base) const;
  std::string_view Shown(const Name& name) const { return name.kept ? HostOf(name) : KeyOf(name); }
  // A name's hashes: of its base, and of the whole name, the one continuing the other; both
  // ignore the case of ASCII letters, so a host name, its DOS name when it keeps its own, and a
  // base and its alias base are each found from one pass over the name.
  struct Hashes {
    uint64_t base;
    uint64_t whole;
  };
  static Hashes HashesOf(std::string_view name);
  static uint64_t HashOf(std::string_view text);

  std::optional<uint32_t> FindName(std::string_view hostName, uint64_t hash) const;
  std::optional<uint32_t> FindDos(std::string_view dosName, uint64_t hash) const;
  std::optional<uint32_t> FindAlias(std::string_view aliasBase, uint64_t hash) const;
  std::optional<uint32_t> FindOwner(std::string_view hostBase, uint64_t hash) const;
  uint32_t AssignHashed(std::string_view hostName, const Hashes& hashes);
  uint32_t Record(std::string_view hostName, std::string_view dosName, bool kept,
                  std::optional<uint32_t> newAliasBaseOf, const Hashes& hostHashes, const Hashes& dosHashes);
  // The next free alias base of hostBase's prefix, and its hash.
  std::optional<std::string> NewAliasCandidate(std::string_view hostBase, std::string_view aliasExtension,
                                               uint64_t& hash);

  std::unique_ptr<Arena> arena_;
  std::vector<Name> names_;
  std::vector<AliasBase> aliasBases_;
  std::unique_ptr<Index> byHost_, byDos_, byAlias_, byOwner_;
  std::unordered_map<std::string, uint32_t> nextNumber_;  // alias prefix -> next number to try
  std::string lastPrefix_;                                // the prefix last asked for, and its number
  uint32_t* lastNext_ = nullptr;
  std::unordered_set<std::string> reserved_;              // real bases holding "~", upper case
};

}  // namespace rlx::dos_names
