/*
 * Gathers the bytes written to a created file in memory and moves them into the report string at
 * commit; without a commit that string stays untouched.
 */
#include "batch/captured_report.h"

namespace rlx::batch {
namespace {

class MemoryFile : public host::HostFile {
 public:
  explicit MemoryFile(std::string& committed) : committed_(committed) {}
  host::FileError Read(std::span<uint8_t>, size_t& got) override {
    got = 0;
    return host::FileError::NotPermitted;
  }
  host::FileError Write(std::span<const uint8_t> bytes) override {
    if (done_) return host::FileError::NotPermitted;
    pending_.append(bytes.begin(), bytes.end());
    return host::FileError::None;
  }
  host::FileError Commit() override {  // once: the report is in place before its close
    // Without the check a second commit would overwrite the report with the moved-from pending_.
    if (!done_) committed_ = std::move(pending_);
    done_ = true;
    return host::FileError::None;
  }

 private:
  bool done_ = false;
  std::string& committed_;
  std::string pending_;
};

}  // namespace

// Whatever the name, the file fills report_, which must outlive it.
host::FileError CapturedReport::CreateReplace(std::string_view, std::unique_ptr<host::HostFile>& file) {
  file = std::make_unique<MemoryFile>(report_);
  return host::FileError::None;
}

}  // namespace rlx::batch
