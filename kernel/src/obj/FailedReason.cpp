#include "kernel/obj/FailedReason.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

namespace aps {

Json::Value makeFailedReason(const std::string& type, const std::vector<std::string>& resourceCodes) {
  Json::Value reason(Json::objectValue);
  reason["type"] = type;
  Json::Value& resources = reason["resources"] = Json::Value(Json::arrayValue);
  for (const std::string& code : resourceCodes) {
    resources.append(code);
  }
  return reason;
}

void appendFailedReasonOnce(Json::Value& reasons, const Json::Value& reason) {
  if (!reasons.isNull() && !reasons.isArray()) {
    throw std::invalid_argument("failed reasons must be a list, not a single value");
  }
  for (const Json::Value& held : reasons) {
    if (held == reason) {
      return;
    }
  }
  reasons.append(reason);
}

void appendFailedReasonsOnce(Json::Value& reasons, const Json::Value& more) {
  if (!reasons.isNull() && !reasons.isArray()) {
    throw std::invalid_argument("failed reasons must be a list, not a single value");
  }
  // Reasons are found by their compact text; equal texts are confirmed by
  // JSON equality, which is what decides.
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  std::unordered_map<std::string, std::vector<Json::ArrayIndex>> held;
  for (Json::ArrayIndex i = 0; i < reasons.size(); ++i) held[Json::writeString(compact, reasons[i])].push_back(i);
  for (const Json::Value& reason : more) {
    std::vector<Json::ArrayIndex>& same = held[Json::writeString(compact, reason)];
    bool present = false;
    for (Json::ArrayIndex at : same) present = present || reasons[at] == reason;
    if (present) continue;
    same.push_back(reasons.isNull() ? 0 : reasons.size());
    reasons.append(reason);
  }
}

}  // namespace aps
