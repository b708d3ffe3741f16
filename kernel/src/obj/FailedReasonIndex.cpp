/*
 * Appends failure reasons to a JSON list without repeats, looking them up by their compact text.
 * The map from text to positions is built at the first append and then kept, so calls must pass
 * the same list until reset, and a reason appended elsewhere has to be reported through
 * noteAppended.
 */
#include "kernel/obj/FailedReasonIndex.h"

#include <stdexcept>

#include <json/writer.h>

namespace aps {

namespace {

std::string compactText(const Json::Value& reason) {
  static const Json::StreamWriterBuilder compact = [] {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return builder;
  }();
  return Json::writeString(compact, reason);
}

}  // namespace

FailedReasonIndex::~FailedReasonIndex() = default;

void FailedReasonIndex::reset() { held_.reset(); }

void FailedReasonIndex::appendOnce(Json::Value& reasons, const Json::Value& more) {
  if (!reasons.isNull() && !reasons.isArray()) {
    throw std::invalid_argument("failed reasons must be a list, not a single value");
  }
  if (!held_) {
    held_.reset(new Held);
    for (Json::ArrayIndex i = 0; i < reasons.size(); ++i) (*held_)[compactText(reasons[i])].push_back(i);
  }
  for (const Json::Value& reason : more) {
    std::vector<Json::ArrayIndex>& same = (*held_)[compactText(reason)];
    bool present = false;
    // Equal text only narrows the search; the values decide, so reasons that print alike but
    // differ in type are both kept.
    for (Json::ArrayIndex at : same) present = present || reasons[at] == reason;
    if (present) continue;
    same.push_back(reasons.isNull() ? 0 : reasons.size());
    reasons.append(reason);
  }
}

void FailedReasonIndex::noteAppended(const Json::Value& reasons) {
  // Without an index there is nothing to update: the first appendOnce reads the whole list.
  if (!held_) return;
  const Json::ArrayIndex last = reasons.size() - 1;
  (*held_)[compactText(reasons[last])].push_back(last);
}

}  // namespace aps
