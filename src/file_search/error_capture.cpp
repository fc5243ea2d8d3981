#include "file_search/error_capture.h"

#include "pc/bios_data.h"
#include "pc/machine.h"

namespace rlx::file_search {

ErrorCapture::ErrorCapture(pc::Machine& machine) : machine_(machine) {
  handlerAddress_ = machine_.dos().InstallRoutine(
      [this](const pc::CriticalError& error) { return CriticalErrorHandler(error); });
}

pc::CriticalAction ErrorCapture::CriticalErrorHandler(const pc::CriticalError&) {
  machine_.cpu().EnableInterrupts();
  criticalFlag_ = 1;
  return pc::CriticalAction::Ignore;  // whatever DOS then reports, the service is abandoned
}

void ErrorCapture::BeginErrorCapture(AbandonPoint abandonPoint) {
  abandonPoint_ = std::move(abandonPoint);
  savedCriticalVector_ = machine_.dos().GetVector(pc::bios::kCriticalErrorVector);
  machine_.dos().SetVector(pc::bios::kCriticalErrorVector, handlerAddress_);
  criticalFlag_ = 0;
}

void ErrorCapture::EndErrorCapture() {
  machine_.dos().SetVector(pc::bios::kCriticalErrorVector, savedCriticalVector_);
}

pc::DosResult ErrorCapture::GuardedDosCall(const DosCall& call) {
  const pc::DosResult result = call(machine_.dos());
  if (criticalFlag_ != 0) {
    criticalFlag_ = 0;
    throw Abandoned{};
  }
  return result;
}

void ErrorCapture::RunService(AbandonPoint abandonPoint, const std::function<void()>& body) {
  BeginErrorCapture(std::move(abandonPoint));
  struct EndOnExit {
    ErrorCapture& capture;
    ~EndOnExit() { capture.EndErrorCapture(); }
  } end{*this};
  try {
    body();
  } catch (const Abandoned&) {
    abandonPoint_();
  }
}

}  // namespace rlx::file_search
