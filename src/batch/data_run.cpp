#include "batch/data_run.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "batch/model_module_loader.h"
#include "batch/native_network.h"
#include "data_measures/agreement.h"
#include "data_measures/derivatives.h"
#include "data_measures/integrated_gradients.h"
#include "data_measures/permutation.h"
#include "data_measures/profile.h"
#include "native/message_text.h"
#include "native/workers.h"
#include "native_outputs/svg_picture.h"

namespace rlx::batch {
namespace {

namespace dm = data_measures;
using native_outputs::Measure;

constexpr const char* kNoData = "not enough memory for the data";

bool SameWanted(const dataset::Wanted& a, const dataset::Wanted& b) {
  return a.inputs == b.inputs && a.inputNames == b.inputNames && a.targets == b.targets;
}

// Standard input, copied whole into an anonymous file so that every reading can start it over.
int Spool() {
  const int spooled = ::memfd_create("rlx-data", MFD_CLOEXEC);
  if (spooled < 0) throw DataRunFailure(std::string("cannot hold standard input: ") + std::strerror(errno));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(spooled);
      throw DataRunFailure(std::string("cannot be read: ") + std::strerror(error));
    }
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = ::write(spooled, buffer + put, static_cast<size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        ::close(spooled);
        throw DataRunFailure(kNoData);  // the anonymous file is memory
      }
      put += wrote;
    }
  }
  return spooled;
}

void RunOnThePool(size_t pieces, const std::function<void(size_t)>& piece) { native::Workers().Run(pieces, piece); }

native::ActivationFunction ActivationNamed(const std::string& name) {
  using native::Activation;
  if (name == "identity") return {Activation::kIdentity, 0.0};
  if (name == "logistic" || name == "sigmoid") return {Activation::kLogistic, 0.0};
  if (name == "tanh") return {Activation::kTanh, 0.0};
  if (name == "relu") return {Activation::kRelu, 0.0};
  if (name == "softmax") return {Activation::kSoftmax, 0.0};
  throw native::ReadFailure("unknown activation " + native::MessageQuote(name, '\''));
}

std::string Layers(size_t count) { return std::to_string(count) + (count == 1 ? " layer" : " layers"); }

// The activations of the file, or of --activations for a file that holds none.
std::vector<native::ActivationFunction> ActivationsOf(const native::Network& read, const std::vector<std::string>& given) {
  const size_t layers = read.layers.size();
  if (!read.activations.empty()) {
    if (!given.empty()) throw native::ReadFailure("--activations is given, but the network holds its own activations");
    return read.activations;
  }
  if (given.empty()) {
    throw native::ReadFailure("the network holds no activations: give one per layer after the inputs with --activations=A,A,...");
  }
  if (given.size() != layers) {
    throw native::ReadFailure("--activations gives " + std::to_string(given.size()) + ", the network has " + Layers(layers) +
                              " after the inputs");
  }
  std::vector<native::ActivationFunction> activations;
  for (const std::string& name : given) activations.push_back(ActivationNamed(name));
  return activations;
}

// Row r of the targets as the score takes them: columns of numbers, a column of class names
// mapped through the output names.
std::vector<double> TargetValues(const dataset::Data& data, const native::Network& read, size_t needed) {
  const size_t given = data.targets.size() == 1 ? data.targetColumns : data.targets.size();
  if (given != needed) {
    throw native::ReadFailure("the score needs " + std::to_string(needed) + (needed == 1 ? " target column" : " target columns") +
                              ", --target gives " + std::to_string(given));
  }
  if (data.targets.size() == 1 && data.targets.front().numeric) return data.targets.front().numbers;
  std::vector<double> values(data.rows * needed);
  for (size_t column = 0; column < needed; ++column) {
    const dataset::Target& target = data.targets[column];
    if (target.numeric) {
      for (size_t row = 0; row < data.rows; ++row) values[row * needed + column] = target.numbers[row];
      continue;
    }
    for (size_t row = 0; row < data.rows; ++row) {
      const auto found = std::find(read.outputNames.begin(), read.outputNames.end(), target.labels[row]);
      if (found == read.outputNames.end()) {
        throw native::ReadFailure("the target " + native::MessageQuote(target.column) + " holds " +
                                  native::MessageQuote(target.labels[row]) + " in record " + std::to_string(row + 1) +
                                  ", which is no output's name");
      }
      values[row * needed + column] = static_cast<double>(found - read.outputNames.begin());
    }
  }
  return values;
}

dm::Score ScoreFor(const native_outputs::DataOptions& options, const dm::DenseModel& model) {
  if (!options.score) return dm::DefaultScore(model);
  return *options.score == native_outputs::Score::Accuracy ? dm::Score::kAccuracy : dm::Score::kR2;
}

bool Named(const std::vector<Measure>& measures, Measure measure) {
  return std::find(measures.begin(), measures.end(), measure) != measures.end();
}

void TakeProfile(const dm::Profile& profile, native_outputs::MeasuredNetwork& network) {
  native_outputs::ProfileValues values;
  values.points = profile.points;
  values.groups.assign(dm::kProfileQuantiles.begin(), dm::kProfileQuantiles.end());
  for (size_t i = 0; i < profile.inputs; ++i) {
    const double* x = profile.x.data() + i * profile.points;
    values.x.emplace_back(x, x + profile.points);
  }
  values.value = profile.value;
  network.profile = std::move(values);
}

void TakePermutation(const dm::PermutationImportance& importance, native_outputs::MeasuredNetwork& network) {
  native_outputs::PermutationValues values;
  values.score = importance.score == dm::Score::kAccuracy ? "accuracy" : "r2";
  values.baseline = importance.baseline;
  values.mean = importance.mean;
  values.sd = importance.sd;
  network.permutationByOutput.assign(static_cast<size_t>(network.outputs), importance.mean);
  network.permutation = std::move(values);
}

}  // namespace

RunData::RunData(native_outputs::DataOptions options) : options_(std::move(options)) {}

RunData::~RunData() {
  if (spooled_ >= 0) ::close(spooled_);
}

const dataset::Data& RunData::For(const dataset::Wanted& wanted, std::vector<std::string>& warnings) {
  if (wanted_ && SameWanted(*wanted_, wanted)) return data_;
  try {
    data_ = dataset::Data();
    wanted_.reset();
    if (options_.file == "-") {
      if (spooled_ < 0) spooled_ = Spool();
      if (::lseek(spooled_, 0, SEEK_SET) != 0) throw DataRunFailure(std::string("cannot be read: ") + std::strerror(errno));
      data_ = dataset::ReadDataFrom(spooled_, wanted, ReadDataArraysThroughModelModule);
    } else {
      data_ = dataset::ReadData(options_.file, wanted, ReadDataArraysThroughModelModule);
    }
    wanted_ = wanted;
  } catch (const dataset::DataFailure& failure) {
    throw DataRunFailure(failure.what());
  } catch (const std::bad_alloc&) {
    data_ = dataset::Data();
    throw DataRunFailure(kNoData);
  }
  // Room first: an insert that reallocates and then fails to copy leaves the warnings it moved
  // empty.
  warnings.reserve(warnings.size() + data_.warnings.size());
  warnings.insert(warnings.end(), data_.warnings.begin(), data_.warnings.end());
  return data_;
}

namespace {

void RunMeasures(const native::Network& read, const native_outputs::Options& options, RunData& run,
                 native_outputs::MeasuredNetwork& network, std::vector<std::string>& warnings) {
  const std::vector<Measure> measures = native_outputs::NamedMeasures(options);
  if (std::none_of(measures.begin(), measures.end(), native_outputs::IsDataMeasure)) return;
  const native_outputs::DataOptions& settings = run.options();
  const dm::DenseModel model = dm::FromNetwork(read, ActivationsOf(read, settings.activations));
  if (read.biases.empty()) warnings.push_back("the network holds no biases: the measures from data take them as 0");

  dataset::Wanted wanted;
  wanted.inputNames = read.inputNames;
  wanted.inputs = read.sizes.front();
  if (Named(measures, Measure::Permutation)) wanted.targets = settings.targets;
  const dataset::Data& data = run.For(wanted, warnings);
  const dm::DataView view{data.values.data(), data.rows, data.inputs};
  const dm::RunPieces pool = RunOnThePool;

  // The profile's picture shows the inputs strongest by sensitivity where it cannot show them all.
  const bool ranksProfile = Named(measures, Measure::Profile) && options.format == native_outputs::Format::Svg &&
                            data.inputs > static_cast<size_t>(native_outputs::SvgLayout::kAllInputsUpTo);
  if (Named(measures, Measure::Gradient) || Named(measures, Measure::Sensitivity) || ranksProfile) {
    dm::DerivativeMeasures derivatives = dm::Derivatives(model, view, pool);
    if (Named(measures, Measure::Gradient)) network.gradient = ByOutput(std::move(derivatives.gradient));
    if (Named(measures, Measure::Sensitivity) || ranksProfile) network.sensitivity = ByOutput(std::move(derivatives.sensitivity));
  }
  if (Named(measures, Measure::IntegratedGradients)) {
    const std::vector<double> baseline = settings.baseline == native_outputs::Baseline::Mean
                                             ? dm::ColumnMeans(view, pool)
                                             : std::vector<double>(data.inputs, 0.0);
    dm::IntegratedGradients ig = dm::IntegratedGradientsOf(model, view, baseline, settings.igSteps, pool);
    network.integratedGradients = native_outputs::IntegratedGradientValues{
        ByOutput(std::move(ig.meanAbs)), ByOutput(std::move(ig.mean)), std::move(ig.completenessGap)};
  }
  if (Named(measures, Measure::Profile)) TakeProfile(dm::ProfileOf(model, view, settings.profilePoints, pool), network);
  if (Named(measures, Measure::Permutation)) {
    const dm::Score score = ScoreFor(settings, model);
    const size_t columns = dm::TargetColumns(model, score);
    const std::vector<double> targets = TargetValues(data, read, columns);
    const dm::DataView targetView{targets.data(), data.rows, columns};
    TakePermutation(dm::PermutationImportanceOf(model, view, targetView, score, settings.repeats, settings.seed, pool),
                    network);
  }
}

}  // namespace

void MeasureOnData(const native::Network& read, const native_outputs::Options& options, RunData& run,
                   native_outputs::MeasuredNetwork& network, std::vector<std::string>& warnings) {
  try {
    RunMeasures(read, options, run, network, warnings);
  } catch (const std::invalid_argument& failure) {  // a network whose layers do not chain as the measures take them
    throw native::ReadFailure(failure.what());
  }
}

void TakeAgreement(const native_outputs::Options& options, native_outputs::MeasuredNetwork& network) {
  const std::vector<Measure> measures = native_outputs::NamedMeasures(options);
  if (measures.size() < 2) return;
  std::vector<dm::RankedMeasure> ranked;
  bool relevanceRanked = false;  // relevance, unrounded and share rank the inputs alike
  for (const Measure measure : measures) {
    if (measure == Measure::Profile) continue;
    const bool ofRelevance = measure == Measure::Relevance || measure == Measure::Unrounded || measure == Measure::Share;
    if (ofRelevance && relevanceRanked) continue;
    relevanceRanked = relevanceRanked || ofRelevance;
    dm::RankedMeasure entry;
    entry.name = native_outputs::MeasureName(measure);
    entry.byMagnitude = measure == Measure::Signed || measure == Measure::Gradient;
    if (measure == Measure::Permutation) {
      entry.values = TableOf({network.permutation->mean});
    } else {
      const std::vector<std::vector<double>>& values = native_outputs::ValuesOf(network, measure);
      if (values.empty()) continue;  // Garson's index of a deeper network
      entry.values = TableOf(values);
    }
    ranked.push_back(std::move(entry));
  }
  dm::Agreement agreement = dm::AgreementOf(ranked, static_cast<size_t>(network.outputs));
  network.agreement = native_outputs::AgreementValues{std::move(agreement.measures), ByOutput(std::move(agreement.meanRank)),
                                                      std::move(agreement.kendallW)};
}

}  // namespace rlx::batch
