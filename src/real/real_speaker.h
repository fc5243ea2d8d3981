#pragma once
#include <functional>

#include "host/speaker.h"

namespace rlx::real {

// A terminal has no tone of a given pitch: each tone that starts rings the terminal's bell once.
// The pitch and the length are lost; the limit warning's two tones thus give two bells, the
// second one only when the program is still running at its start. Stop has nothing to silence.
class RealSpeaker : public host::Speaker {
 public:
  explicit RealSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
  void StartTone(int hertz) override;
  void Stop() override {}

 private:
  std::function<void()> bell_;
};

}  // namespace rlx::real
