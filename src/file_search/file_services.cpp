#include "file_search/file_services.h"

#include "file_search/error_capture.h"
#include "pc/find_record.h"
#include "pc/machine.h"

namespace rlx::file_search {
namespace {

constexpr size_t kMaxNameLength = 64;
constexpr size_t kListedNameLength = 12;

}  // namespace

struct FileServices::State {
  explicit State(pc::Machine& m) : machine(m), capture(m) {}

  pc::Machine& machine;
  ErrorCapture capture;

  pc::DosResult SetTransferAddress() {
    return capture.GuardedDosCall([](pc::Dos& dos) {
      dos.SetDiskTransferAddress(kFindData);
      return pc::DosResult{};
    });
  }

  pc::DosResult FindFirst() {
    return capture.GuardedDosCall([](pc::Dos& dos) { return dos.FindFirst(kNameBuffer, kSearchAttributes); });
  }

  pc::DosResult FindNext() {
    return capture.GuardedDosCall([](pc::Dos& dos) { return dos.FindNext(); });
  }

  // The name's characters and a zero byte into nameBuffer; false for a length of 0 or over 64.
  bool CopyName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    pc::Memory& memory = machine.memory();
    for (size_t i = 0; i < name.size(); ++i) {
      memory.Write8(kNameBuffer.segment, static_cast<uint16_t>(kNameBuffer.offset + i), static_cast<uint8_t>(name[i]));
    }
    memory.Write8(kNameBuffer.segment, static_cast<uint16_t>(kNameBuffer.offset + name.size()), 0);
    return true;
  }

  // The found name up to its zero byte, blank-filled to 12 characters.
  std::string StoredName() const {
    std::string name;
    for (uint16_t i = 0; i < kListedNameLength; ++i) {
      const uint8_t c = machine.memory().Read8(kFindData.segment,
                                               static_cast<uint16_t>(kFindData.offset + pc::find_record::kName + i));
      if (c == 0) break;
      name += static_cast<char>(c);
    }
    name.resize(kListedNameLength, ' ');
    return name;
  }
};

FileServices::FileServices(pc::Machine& machine) : state_(std::make_unique<State>(machine)) {}

FileServices::~FileServices() = default;

int16_t FileServices::FileExists(const std::string& name) {
  State& s = *state_;
  int16_t result = 0;
  s.capture.RunService([&] { result = 0; },
                       [&] {
                         s.SetTransferAddress();
                         if (!s.CopyName(name)) return;
                         result = s.FindFirst().carry ? 0 : -1;
                       });
  return result;
}

int16_t FileServices::FileCount(const std::string& pattern) {
  State& s = *state_;
  int16_t count = 0;
  s.capture.RunService([&] { count = 0; },
                       [&] {
                         s.SetTransferAddress();
                         if (!s.CopyName(pattern)) return;
                         if (s.FindFirst().carry) return;
                         count = 1;
                         while (count < kMaxCount && !s.FindNext().carry) ++count;
                       });
  return count;
}

void FileServices::ReadFileNames(std::span<std::string> nameList) {
  if (nameList.empty()) return;
  State& s = *state_;
  s.capture.RunService([] {},  // the names written so far stay
                       [&] {
                         s.SetTransferAddress();
                         if (!s.CopyName(nameList[0])) return;
                         if (s.FindFirst().carry) return;
                         // More matches than elements (a file created since the count): the
                         // reading ends at the last element.
                         for (size_t element = 1; element < nameList.size(); ++element) {
                           std::string& item = nameList[element];
                           if (item.size() < kListedNameLength) return;
                           item.replace(0, kListedNameLength, s.StoredName());
                           if (s.FindNext().carry) return;
                         }
                       });
}

}  // namespace rlx::file_search
