#include "real/printer_device.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "real/errno_map.h"

namespace rlx::host {
namespace {

constexpr int kDeviceTimeoutMs = 30'000;

// Through the one errno table, read as a printer: a full device is out of paper, one that is not
// ready, missing or busy is not ready.
PrinterStatus StatusOfErrno(int error) {
  if (error == ETIMEDOUT) return PrinterStatus::NotReady;
  switch (FileErrorFromErrno(error, IoDirection::Writing)) {
    case FileError::NoSpace: return PrinterStatus::OutOfPaper;
    case FileError::WriteFailed: return PrinterStatus::WriteFault;
    case FileError::NoMedium:
    case FileError::NotFound:
    case FileError::Busy: return PrinterStatus::NotReady;
    default: return PrinterStatus::IoError;
  }
}

class DeviceJob : public PrintJob {
 public:
  explicit DeviceJob(int fd) : fd_(fd) {}
  ~DeviceJob() override {
    if (fd_ >= 0) close(fd_);
  }
  DeviceJob(const DeviceJob&) = delete;
  DeviceJob& operator=(const DeviceJob&) = delete;

  PrinterStatus Write(std::span<const uint8_t> bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = write(fd_, bytes.data() + done, bytes.size() - done);
      if (wrote > 0) {
        done += static_cast<size_t>(wrote);
      } else if (wrote < 0 && errno == EINTR) {
        continue;
      } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd ready{fd_, POLLOUT, 0};
        const int got = poll(&ready, 1, kDeviceTimeoutMs);
        if (got == 0) return PrinterStatus::NotReady;
        if (got < 0 && errno != EINTR) return StatusOfErrno(errno);
      } else {
        return wrote < 0 ? StatusOfErrno(errno) : PrinterStatus::IoError;
      }
    }
    return PrinterStatus::Ok;
  }

  PrinterStatus Finish() override {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? PrinterStatus::Ok : StatusOfErrno(errno);
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<PrintJob> StartDeviceJob(const std::string& device, PrinterStatus& status) {
  const int fd = open(device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    status = StatusOfErrno(errno);
    return nullptr;
  }
  status = PrinterStatus::Ok;
  return std::make_unique<DeviceJob>(fd);
}

}  // namespace rlx::host
