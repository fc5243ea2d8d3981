#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>

#include "host/bios_key.h"
#include "host/key_source.h"
#include "pc/scan_codes.h"

namespace rlx::testing {

// Keys as the BIOS reports them, for scripts.
namespace keys {
inline constexpr host::BiosKey kEnter{13, pc::scan::kEnter};
inline constexpr host::BiosKey kEsc{27, pc::scan::kEsc};
inline constexpr host::BiosKey kSpace{' ', pc::scan::kSpace};
inline constexpr host::BiosKey kUp{0, pc::scan::kUp};
inline constexpr host::BiosKey kDown{0, pc::scan::kDown};
inline constexpr host::BiosKey kLeft{0, pc::scan::kLeft};
inline constexpr host::BiosKey kRight{0, pc::scan::kRight};
inline constexpr host::BiosKey kHome{0, pc::scan::kHome};
inline constexpr host::BiosKey kEnd{0, pc::scan::kEnd};
inline constexpr host::BiosKey kPgUp{0, pc::scan::kPgUp};
inline constexpr host::BiosKey kPgDn{0, pc::scan::kPgDn};
inline constexpr host::BiosKey kF1{0, pc::scan::kF1};
}  // namespace keys

// A key source that plays back a script. When the script has run out, a poll (timeout 0) finds
// nothing and any other wait throws host::HostShutdown, so a test never hangs.
class ScriptedKeys : public host::KeySource {
 public:
  void Push(host::BiosKey key) { script_.push_back({key, false, {}}); }
  // A key the user types only once the program waits for one: a flush of the keys already
  // typed (a poll without waiting) does not see it.
  void PushAfterWait(host::BiosKey key) { script_.push_back({key, true, {}}); }
  // Something that happens in the world at this point of the script, such as a file appearing.
  void PushAction(std::function<void()> action) { script_.push_back({{}, false, std::move(action)}); }
  void PushChar(char character);  // with the scan code of its key on a US keyboard (0 when none)
  void PushScan(uint8_t scan) { Push({0, scan}); }
  void PushKeys(std::initializer_list<host::BiosKey> keys);
  size_t pending() const { return script_.size(); }
  int waits() const { return waits_; }  // NextKey calls with a non-zero timeout

  std::optional<host::BiosKey> NextKey(int timeoutMs) override;

 private:
  struct Scripted {
    host::BiosKey key;
    bool afterWait;
    std::function<void()> action;
  };
  std::deque<Scripted> script_;
  int waits_ = 0;
};

}  // namespace rlx::testing
