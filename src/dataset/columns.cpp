#include "dataset/columns.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "native/message_text.h"

namespace rlx::dataset {
namespace {

std::string QuotedList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + native::MessageQuote(name);
  return list;
}

void RefuseDuplicates(const std::vector<std::string>& header) {
  std::map<std::string, size_t> seen;
  std::vector<std::string> duplicates;
  for (const std::string& name : header) {
    if (++seen[name] == 2) duplicates.push_back(name);
  }
  if (duplicates.empty()) return;
  throw DataFailure("the header names a column twice: " + QuotedList(duplicates));
}

}  // namespace

std::string ColumnLabel(const std::vector<std::string>& header, size_t column) {
  return "column " + std::to_string(column + 1) + (column < header.size() ? " " + native::MessageQuote(header[column]) : "");
}

ColumnPlan PlanColumns(const std::vector<std::string>& header, const Wanted& wanted) {
  RefuseDuplicates(header);
  std::unordered_map<std::string, size_t> columnOf;
  for (size_t column = 0; column < header.size(); ++column) columnOf.emplace(header[column], column);

  ColumnPlan plan;
  plan.roles.assign(header.size(), ColumnRole{});
  for (size_t t = 0; t < wanted.targets.size(); ++t) {
    const auto found = columnOf.find(wanted.targets[t]);
    if (found == columnOf.end())
      throw DataFailure("the target " + native::MessageQuote(wanted.targets[t]) + " is not a column of the header");
    if (plan.roles[found->second].kind == ColumnRole::kTarget)
      throw DataFailure("the target " + native::MessageQuote(wanted.targets[t]) + " is named twice");
    plan.roles[found->second] = {ColumnRole::kTarget, static_cast<uint32_t>(t)};
  }

  size_t matched = 0;
  for (const std::string& name : wanted.inputNames) {
    const auto found = columnOf.find(name);
    if (found != columnOf.end() && plan.roles[found->second].kind == ColumnRole::kUnused) ++matched;
  }
  const bool byName =
      !wanted.inputNames.empty() && wanted.inputNames.size() == wanted.inputs && matched == wanted.inputs;
  if (byName) {
    for (size_t i = 0; i < wanted.inputs; ++i) plan.inputColumns.push_back(columnOf.at(wanted.inputNames[i]));
  } else {
    if (matched > 0) {
      plan.warnings.push_back("the header holds " + std::to_string(matched) + " of the network's " +
                              std::to_string(wanted.inputs) +
                              " input names; the inputs are taken from the first columns that are not targets instead");
    }
    for (size_t column = 0; column < header.size() && plan.inputColumns.size() < wanted.inputs; ++column) {
      if (plan.roles[column].kind == ColumnRole::kUnused) plan.inputColumns.push_back(column);
    }
  }
  // A name matched twice would be a duplicate header, refused above.
  for (size_t i = 0; i < plan.inputColumns.size(); ++i)
    plan.roles[plan.inputColumns[i]] = {ColumnRole::kInput, static_cast<uint32_t>(i)};

  std::vector<std::string> unused;
  for (size_t column = 0; column < header.size(); ++column) {
    if (plan.roles[column].kind == ColumnRole::kUnused) unused.push_back(header[column]);
  }
  const size_t available = plan.inputColumns.size() + (byName ? 0 : unused.size());
  if (plan.inputColumns.size() < wanted.inputs) {
    throw DataFailure("the data has " + std::to_string(available) + (available == 1 ? " column" : " columns") +
                      " besides the targets, the network " + std::to_string(wanted.inputs) +
                      (wanted.inputs == 1 ? " input" : " inputs"));
  }
  if (!unused.empty()) {
    plan.warnings.push_back(std::to_string(unused.size()) + (unused.size() == 1 ? " column is" : " columns are") +
                            " not used, besides the network's " + std::to_string(wanted.inputs) +
                            (wanted.inputs == 1 ? " input" : " inputs") +
                            (wanted.targets.empty() ? "" : " and the targets") + ": " + QuotedList(unused));
  }
  return plan;
}

}  // namespace rlx::dataset
