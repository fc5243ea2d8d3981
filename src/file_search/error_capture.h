#pragma once
#include <cstdint>
#include <functional>

#include "pc/dos.h"
#include "pc/memory.h"

namespace rlx::pc { class Machine; }

namespace rlx::file_search {

// The capture of DOS critical errors around one file service. While a service runs, INT 24h
// points to CriticalErrorHandler, which notes the failure and tells DOS to ignore it;
// GuardedDosCall then leaves the service for its abandon point instead of returning. The
// abandon point is reached by an exception of the capture's own, caught inside RunService, so
// nothing outside the service ever sees it. One instance for the whole run; services do not nest.
class ErrorCapture {
 public:
  using AbandonPoint = std::function<void()>;
  using DosCall = std::function<pc::DosResult(pc::Dos&)>;

  explicit ErrorCapture(pc::Machine& machine);  // gives CriticalErrorHandler its address, once

  // Stores the abandon point, keeps the INT 24h vector (35h) in savedCriticalVector, points the
  // vector to CriticalErrorHandler (25h) and clears criticalFlag.
  void BeginErrorCapture(AbandonPoint abandonPoint);
  // Puts the INT 24h vector back as it was found (25h).
  void EndErrorCapture();
  // Issues the call as given. Without a critical error during it, returns what DOS returned;
  // after one, clears criticalFlag and continues at the abandon point.
  pc::DosResult GuardedDosCall(const DosCall& call);

  // The service frame: BeginErrorCapture, the body, the abandon point after a critical error,
  // and EndErrorCapture on every path out.
  void RunService(AbandonPoint abandonPoint, const std::function<void()>& body);

 private:
  struct Abandoned {};
  pc::CriticalAction CriticalErrorHandler(const pc::CriticalError& error);

  pc::Machine& machine_;
  pc::FarPtr handlerAddress_;
  uint8_t criticalFlag_ = 0;
  AbandonPoint abandonPoint_;
  pc::FarPtr savedCriticalVector_;
};

}  // namespace rlx::file_search
