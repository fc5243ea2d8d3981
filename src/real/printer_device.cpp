/*
 * Sends a print job straight to a device through a non-blocking descriptor. StartDeviceJob opens
 * it and DeviceJob owns it until Finish or the destructor closes it. Bytes go out during Write, so
 * those sent before a failure are not taken back. Finish comes last and once, since it gives up
 * the descriptor.
 */
#include "real/printer_device.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "real/errno_map.h"

namespace rlx::real {
namespace {

constexpr int kDeviceTimeoutMs = 30'000;

// Through the one errno table, read as a printer: a full device is out of paper, one that is not
// ready, missing or busy is not ready.
host::PrinterStatus StatusOfErrno(int error) {
  if (error == ETIMEDOUT) return host::PrinterStatus::NotReady;
  switch (FileErrorFromErrno(error, IoDirection::Writing)) {
    case host::FileError::NoSpace: return host::PrinterStatus::OutOfPaper;
    case host::FileError::WriteFailed: return host::PrinterStatus::WriteFault;
    case host::FileError::NoMedium:
    case host::FileError::NotFound:
    case host::FileError::Busy: return host::PrinterStatus::NotReady;
    default: return host::PrinterStatus::IoError;
  }
}

class DeviceJob : public host::PrintJob {
 public:
  explicit DeviceJob(int fd) : fd_(fd) {}
  ~DeviceJob() override {
    if (fd_ >= 0) close(fd_);
  }
  DeviceJob(const DeviceJob&) = delete;
  DeviceJob& operator=(const DeviceJob&) = delete;

  host::PrinterStatus Write(std::span<const uint8_t> bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      // A device may take part of the bytes: if 600 of 1000 go, the next turn offers the 400 from
      // offset 600.
      const ssize_t wrote = write(fd_, bytes.data() + done, bytes.size() - done);
      if (wrote > 0) {
        done += static_cast<size_t>(wrote);
      } else if (wrote < 0 && errno == EINTR) {
        continue;
      } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Each wait gets the full limit anew, so a slow device that keeps taking bytes is not
        // timed out. An interrupted poll just leads to another write.
        pollfd ready{fd_, POLLOUT, 0};
        const int got = poll(&ready, 1, kDeviceTimeoutMs);
        if (got == 0) return host::PrinterStatus::NotReady;
        if (got < 0 && errno != EINTR) return StatusOfErrno(errno);
      } else {
        return wrote < 0 ? StatusOfErrno(errno) : host::PrinterStatus::IoError;
      }
    }
    return host::PrinterStatus::Ok;
  }

  host::PrinterStatus Finish() override {
    // Cleared before the close, even one that fails, so that the destructor cannot close a number
    // that may since belong to another file.
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? host::PrinterStatus::Ok : StatusOfErrno(errno);
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<host::PrintJob> StartDeviceJob(const std::string& device, host::PrinterStatus& status) {
  // O_NONBLOCK makes a full device answer EAGAIN, which lets Write limit its wait.
  const int fd = open(device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    status = StatusOfErrno(errno);
    return nullptr;
  }
  status = host::PrinterStatus::Ok;
  return std::make_unique<DeviceJob>(fd);
}

}  // namespace rlx::real
