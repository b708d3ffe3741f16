/*
 * Checks how candidate resources are chosen by schedule type and how an operation's candidates get
 * their resource. The first test calls getCandidateResources on hand-built candidates that are
 * already bound. The second loads an operation from JSON, whose candidate has only an id at first,
 * puts resources into the context and lets processOperation join the two.
 */
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "DataLoaderFixture.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "objweave/EnumHelper.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using TypeWord = objweave::EnumHelper<aps::ScheduleTypeEnum>;
using testsupport::at;

// The id, types and available times are set before init(true), so that init runs on a filled
// resource.
boost::shared_ptr<aps::Resource> resource(const std::string& id, std::set<TypeWord> types) {
  const auto made = boost::make_shared<aps::Resource>(false);
  made->resourceId = id;
  made->subTaskTypes = std::move(types);
  made->availableTimes = aps::Schedule::Block(at(8), at(17), 1);
  made->init(true);
  return made;
}

// Passes the resource itself along with the record naming its id, so the candidate is bound from
// the start.
boost::shared_ptr<aps::CandidateResource> candidateOn(const boost::shared_ptr<aps::Resource>& on) {
  auto record = boost::make_shared<aps::CandidateResourceImpl>();
  record->resourceId = on->resourceId;
  return boost::make_shared<aps::CandidateResource>(record, on);
}

TEST(CandidateResourcesOfType, KeepsInputOrderOfCandidatesWhoseResourceTakesTheType) {
  const auto both = candidateOn(resource("B", {TypeWord(aps::ScheduleTypeEnum::setupSchedule),
                                               TypeWord(aps::ScheduleTypeEnum::processSchedule)}));
  const auto none = candidateOn(resource("N", {}));
  const auto process = candidateOn(resource("P", {TypeWord(aps::ScheduleTypeEnum::processSchedule)}));
  // The order differs from that of the declarations, so the expected process, both can only come
  // from this list.
  const std::vector<boost::shared_ptr<aps::CandidateResource>> all = {process, none, both};

  EXPECT_TRUE(algorithm::getCandidateResources({}, aps::ScheduleTypeEnum::processSchedule).empty());
  // Shared pointers compare by address, so the result must hold the same candidates, not copies.
  EXPECT_EQ((std::vector<boost::shared_ptr<aps::CandidateResource>>{process, both}),
            algorithm::getCandidateResources(all, aps::ScheduleTypeEnum::processSchedule));
  EXPECT_EQ((std::vector<boost::shared_ptr<aps::CandidateResource>>{both}),
            algorithm::getCandidateResources(all, aps::ScheduleTypeEnum::setupSchedule));
  // None of the three resources takes cleanup, so a list with candidates can still give an empty
  // result.
  EXPECT_TRUE(algorithm::getCandidateResources(all, aps::ScheduleTypeEnum::cleanupSchedule).empty());
}

class DataLoaderCandidates : public DataLoaderTest {};

TEST_F(DataLoaderCandidates, ProcessOperationBindsCandidatesToTheLastResourceOfAnId) {
  aps::ApsContext context;
  loadThroughOperations(context, "[" + op("A", R"(, "operationOnResource": [{"resourceId": "M1"}])") + "]");
  const aps::Operation& operation = *context.operations.front();
  ASSERT_EQ(1u, operation.getAllCandidateResources().size());
  // Loading alone leaves the candidate without a resource.
  EXPECT_FALSE(operation.getAllCandidateResources().front()->resource());

  // Two resources with the same id and types; only their addresses show which one was bound.
  const auto first = resource("M1", {TypeWord(aps::ScheduleTypeEnum::processSchedule)});
  const auto last = resource("M1", {TypeWord(aps::ScheduleTypeEnum::processSchedule)});
  context.resources = {first, last};
  makeLoader()->processOperation(&context);
  EXPECT_EQ(last, operation.getAllCandidateResources().front()->resource());
  // The sum leaves open whether the candidate counts as main or tool, but it must be in exactly
  // one of the two lists.
  EXPECT_EQ(1u, operation.getMainCandidateResources().size() + operation.getToolCandidateResources().size());
}

}  // namespace
}  // namespace algorithm_test
