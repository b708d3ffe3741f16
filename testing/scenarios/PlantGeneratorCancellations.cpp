// The cancellation draws of the plant generator: which sub-operations of the
// input a planner hands back. A part handed back must be named by the file:
// the cancellation step gives its units back to its operation, which the
// solver then plans whole; the frozen parts the file names lose their fixed
// place the same way, and the others stay where the input put them.
#include "PlantGeneratorCancellations.h"

#include <json/json.h>

#include <random>
#include <set>
#include <string>

namespace plancheck {

Json::Value drawCancellations(unsigned seed, Json::Value& operations, const Json::Value& backlog) {
  // The engine's raw output only, the same on every platform.
  std::mt19937 engine(seed * 2654435761u + 1117u);
  const auto chance = [&engine](unsigned percent) { return engine() % 100u < percent; };
  Json::Value named(Json::arrayValue);
  if (!chance(50)) return named;

  std::set<std::string> inBacklog;
  for (const Json::Value& id : backlog) inBacklog.insert(id.asString());
  std::set<std::string> withParts;
  for (const Json::Value& operation : operations) {
    if (!operation.isMember("parentId")) continue;
    withParts.insert(operation["parentId"].asString());
    // A frozen part of the input (the generator writes no other parts
    // before these draws).
    if (chance(50)) named.append(operation["operationId"]);
  }
  // One part handed back: a whole number of units, less than the operation.
  Json::Value part;
  for (const Json::Value& operation : operations) {
    const std::string id = operation["operationId"].asString();
    if (operation.isMember("parentId") || withParts.count(id) || !inBacklog.count(id) ||
        operation["quantity"].asInt() < 2 || !chance(30)) {
      continue;
    }
    part = operation;
    part["operationId"] = id + "-C";
    part["parentId"] = id;
    part["quantity"] = operation["quantity"].asInt() / 2;
    part.removeMember("nextOperationId");
    part.removeMember("prevOperationId");
    break;
  }
  if (!part.isNull()) {
    operations.append(part);
    named.append(part["operationId"]);
  }
  return named;
}

}  // namespace plancheck
