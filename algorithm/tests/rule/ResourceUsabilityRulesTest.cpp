// The rules that judge the candidate resource itself: its spec
// requests against the work order's specs, its availability, and the
// routing-limit rule that accepts everything. Reasons name resource codes
// and are written only where the caller keeps a list.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "algorithm/rule/UsabilityRule4ResourceAvailable.h"
#include "algorithm/rule/UsabilityRule4RoutingLimit.h"
#include "algorithm/rule/UsabilityRule4SpecReq.h"
#include "fakes/SpecRules.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/SpecReq.h"
#include "rule/RuleOperation.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

// Asks `rule` with and without a reason list; both answers must agree and
// only the list may be written. Returns the reasons written.
template <class Rule>
Json::Value reasonsOf(const Rule& rule, aps::Operation* operation, const Candidate& candidate, bool expected) {
  // The question carries the list in the first call, and the second argument is null. In the
  // second call the question carries none, and a separate value is passed as the second argument:
  // it must stay null, which shows that reasons go only to the question's own list.
  Json::Value reasons(Json::arrayValue);
  EXPECT_EQ(expected, rule.validate(Question(operation, candidate, &reasons), nullptr));
  Json::Value unused;
  EXPECT_EQ(expected, rule.validate(Question(operation, candidate, nullptr), &unused));
  EXPECT_TRUE(unused.isNull());
  return reasons;
}

void expectOneReason(const Json::Value& reasons, const char* type) {
  // The size is asserted before element 0 is read. A failed assertion leaves only this helper, so
  // the calling test goes on with its next case.
  ASSERT_EQ(1u, reasons.size()) << reasons.toStyledString();
  EXPECT_EQ(type, reasons[0]["type"].asString());
  ASSERT_EQ(1u, reasons[0]["resources"].size());
  // Plant gives resource "R" the code "code-R", so this text shows that the reason holds the code
  // and not the id.
  EXPECT_EQ("code-R", reasons[0]["resources"][0].asString());
}

aps::SpecReqT<std::string> textRequest(const std::string& name, const std::string& key, const std::string& value,
                                      bool allowed = true) {
  aps::SpecReqT<std::string> request;
  request.name = name;
  request.key = key;
  request.value = value;
  request.allowed = allowed;
  return request;
}

TEST(UsabilityRule4SpecReqCases, EveryRequestOfTheResourceNeedsASpecOfTheWorkOrder) {
  // Both specs outlive every case, as the work orders below hold only their addresses. The second
  // has the key "outer", which is why a request for key "inner" fails although name and value fit.
  aps::Spec red = fakes::makeSpec("colour", "red");
  aps::Spec wide = fakes::makeSpec("width", "wide", "outer");
  struct Case {
    const char* name;
    std::vector<aps::SpecReqT<std::string>> requests;
    bool passes;
  };
  // A request that must not find "red" passes here although the colour is red: the width spec has
  // another value and is enough to meet it. In the last case the first request is met and the
  // second is not, so one unmet request decides the answer.
  const std::vector<Case> cases = {
      {"no requests", {}, true},
      {"any name, any key, any value", {textRequest("*", "*", "*")}, true},
      {"any name and key, a value one spec has", {textRequest("*", "*", "wide")}, true},
      {"any name and key, a value no spec has", {textRequest("*", "*", "blue")}, false},
      {"any name and key, a value that must not occur, occurring", {textRequest("*", "*", "red", false)}, true},
      {"a named request met", {textRequest("colour", "", "red")}, true},
      {"a named request with another key", {textRequest("width", "inner", "wide")}, false},
      {"the second request unmet", {textRequest("colour", "", "red"), textRequest("colour", "", "blue")}, false},
  };
  const algorithm::UsabilityRule4SpecReq rule;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plant plant;
    const Candidate candidate = plant.on("R", "B");
    // The resource stores pointers to requests that are not const, so the case's list is copied.
    // The copy is complete before any address is taken and lives past the validate calls.
    std::vector<aps::SpecReqT<std::string>> requests = c.requests;
    for (auto& request : requests) candidate->resource()->specReqs.push_back(&request);
    auto o = RuleOperation::make("O");
    o->workOrder->spec = {&red, &wide};

    const Json::Value reasons = reasonsOf(rule, o.get(), candidate, c.passes);
    if (c.passes) {
      EXPECT_EQ(0u, reasons.size());
    } else {
      expectOneReason(reasons, "SPECIFICATION_NOT_MEET");
    }
  }
}

TEST(UsabilityRule4SpecReqCases, AnOperationWithoutWorkOrderIsAnErrorNamingItsCode) {
  Plant plant;
  auto o = RuleOperation::make("O");
  o->code = "OP-7";
  // The operation starts with an empty work order, so it has to be removed to reach the error.
  // This is an exception and not a refusal with a reason, even though no reason list is given.
  o->workOrder.reset();
  const algorithm::UsabilityRule4SpecReq rule;
  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { rule.validate(Question(o.get(), plant.on("R", "B"), nullptr), nullptr); });
  ASSERT_NE(nullptr, thrown.as<std::runtime_error>()) << thrown.type;
  EXPECT_EQ(" operation:OP-7 has no main product!", thrown.what);
}

TEST(UsabilityRule4ResourceAvailableCases, NeedsTheFlagAndAtLeastOneKindOfWork) {
  const algorithm::UsabilityRule4ResourceAvailable rule;
  struct Case {
    bool available;
    bool takesWork;
    bool passes;
  };
  for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    // The trace prints the flags as digits: "1/0" is an available resource that takes no work.
    SCOPED_TRACE(std::to_string(c.available) + "/" + std::to_string(c.takesWork));
    Plant plant;
    const Candidate candidate = plant.on("R", "B");
    candidate->resource()->available = c.available;
    // Plant gives each new resource one kind of work, so the set is emptied first and filled again
    // only where the case asks for it.
    candidate->resource()->subTaskTypes.clear();
    if (c.takesWork) candidate->resource()->subTaskTypes.insert(aps::ScheduleTypeEnum::processSchedule);
    auto o = RuleOperation::make("O");
    const Json::Value reasons = reasonsOf(rule, o.get(), candidate, c.passes);
    if (c.passes) {
      EXPECT_EQ(0u, reasons.size());
    } else {
      expectOneReason(reasons, "RESOURCE_NOT_AVAILABLE");
    }
  }
}

TEST(UsabilityRule4RoutingLimitCases, AcceptsEveryCandidateAndWritesNothing) {
  Plant plant;
  const Candidate candidate = plant.on("R", "B");
  // Each thing the other two rules need is taken away: availability, kinds of work and the work
  // order. The rule still accepts, so it depends on none of them.
  candidate->resource()->available = false;
  candidate->resource()->subTaskTypes.clear();
  auto o = RuleOperation::make("O");
  o->workOrder.reset();
  EXPECT_EQ(0u, reasonsOf(algorithm::UsabilityRule4RoutingLimit(), o.get(), candidate, true).size());
}

}  // namespace
}  // namespace algorithm_test
