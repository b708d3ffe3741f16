/*
 * Provides the common ways for operations to write their records, list group members and keep
 * failure reasons. Both writers start from dump: writeRecords passes on each record, while
 * writeOwnRecord takes the first and replaces chosen fields. Reasons are built from bound
 * candidates and merged into those already held without repeats.
 */
#include "kernel/obj/Operation.h"

#include <boost/assert.hpp>
#include <json/value.h>
#include <utility>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Resource.h"
#include "kernel/utility/JsonSink.h"

namespace aps {

const char* Operation::StatusEnum::enum_str_info[] = {"locked",     "planned",  "unplanned", "feedback",
                                                      "timeToPlan", "complete", "processing"};

Operation::~Operation() = default;

std::vector<boost::shared_ptr<Operation>> Operation::getGroupMembers() const { return {}; }

std::vector<Operation::GroupMember> Operation::getGroupMembersWithCandidates() const {
  std::vector<GroupMember> members;
  // No candidate is known for a member here, so each is paired with null.
  for (boost::shared_ptr<Operation>& member : getGroupMembers()) members.push_back({std::move(member), nullptr});
  return members;
}

void Operation::writeOwnRecord(JsonSink& out, bool withSchedules, const Operation* caller,
                               const RecordOverrides& overrides) const {
  Json::Value record = dump(withSchedules, caller)[0];
  // An override left null keeps the dumped value. A combination uses these for its pieces: an
  // operation of 40 in a combination of 100 gets a quantity of 20 under a piece of 50.
  if (overrides.index) record["index"] = Json::Value::UInt64(*overrides.index);
  if (overrides.quantity) record["quantity"] = *overrides.quantity;
  if (overrides.parentId) record["parentId"] = *overrides.parentId;
  out.value(record);
}

void Operation::writeRecords(JsonSink& out, bool withSchedules, const Operation* caller) const {
  for (const Json::Value& record : dump(withSchedules, caller)) out.value(record);
}

namespace {

const std::string& resourceCodeOf(const boost::shared_ptr<CandidateResource>& candidate) {
  BOOST_ASSERT_MSG(candidate && candidate->resource(), "a failure reason names bound candidates only");
  return candidate->resource()->resourceCode;
}

}  // namespace

void Operation::appendFailedReasons(const Json::Value& more) {
  // The merge works on a copy, so if it throws, the held reasons stay as they were.
  Json::Value kept = getFailedReason();
  appendFailedReasonsOnce(kept, more);
  setFailedReason(kept);
}

Json::Value Operation::getFailedReasons(std::string type, boost::shared_ptr<CandidateResource> main,
                                        std::vector<boost::shared_ptr<CandidateResource>> tools) {
  std::vector<std::string> codes;
  codes.reserve(tools.size() + 1);
  // The main resource comes first, then the tools in the order given: M with A and B gives [M, A,
  // B]. The order matters, because the check for repeats treats the same codes in another order as
  // a different reason.
  if (main) codes.push_back(resourceCodeOf(main));
  for (const boost::shared_ptr<CandidateResource>& tool : tools) codes.push_back(resourceCodeOf(tool));
  return makeFailedReason(type, codes);
}

}  // namespace aps
