#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataset/data_reader.h"
#include "native/network.h"
#include "native_outputs/measured_network.h"
#include "native_outputs/options.h"

namespace rlx::batch {

// Data that cannot be read for the run: reported once, under the data file's name, and the run
// ends there.
class DataRunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data a run's measures from data run over. It is read when the first network asks for it,
// and again only for a network that asks for other inputs (other names, another number of them):
// trainings of one network share one reading, and only one reading is held at a time. Standard
// input is copied once into an anonymous file that each reading starts over.
class RunData {
 public:
  explicit RunData(native_outputs::DataOptions options);
  ~RunData();
  RunData(const RunData&) = delete;
  RunData& operator=(const RunData&) = delete;

  // The data matched to what a network wants; its warnings are left in `warnings` the first time
  // only. Throws DataRunFailure with the reader's message, std::bad_alloc.
  const dataset::Data& For(const dataset::Wanted& wanted, std::vector<std::string>& warnings);

  const native_outputs::DataOptions& options() const { return options_; }

 private:
  native_outputs::DataOptions options_;
  int spooled_ = -1;  // standard input's copy
  std::optional<dataset::Wanted> wanted_;
  dataset::Data data_;
};

// Runs every measure from data the options name on the network over the run's data, into
// `network`. A network whose activations or targets do not fit fails with native::ReadFailure;
// the warning that the network holds no biases lands in `warnings`. Nothing when no measure from
// data is named.
void MeasureOnData(const native::Network& read, const native_outputs::Options& options, RunData& data,
                   native_outputs::MeasuredNetwork& network, std::vector<std::string>& warnings);

// The agreement of the measures named, once they are all in `network`; none with fewer than two.
void TakeAgreement(const native_outputs::Options& options, native_outputs::MeasuredNetwork& network);

}  // namespace rlx::batch
