#include "real/real_speaker.h"

namespace rlx::real {

void RealSpeaker::StartTone(int hertz) {
  // Frequencies below 37 Hz are inaudible on the PC speaker; they ring nothing here either.
  if (hertz >= 37 && bell_) bell_();
}

}  // namespace rlx::real
