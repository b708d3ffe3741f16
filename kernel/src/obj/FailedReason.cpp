/*
 * Builds failure reasons as JSON objects and adds them to a list without repeats. A single reason
 * is compared with the held entries one by one; a batch goes through a FailedReasonIndex that
 * lives only for that call.
 */
#include "kernel/obj/FailedReason.h"

#include "kernel/obj/FailedReasonIndex.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <json/value.h>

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
  // Null passes as an empty list, which append then turns into an array.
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
  FailedReasonIndex index;
  index.appendOnce(reasons, more);
}

}  // namespace aps
