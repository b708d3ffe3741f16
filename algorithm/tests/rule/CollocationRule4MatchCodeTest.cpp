// The match-code collocation rule: which tools may join a main candidate.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "algorithm/rule/CollocationRule4MatchCode.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"

namespace {

// A candidate whose record has the match code ("" for none); "missing" for
// a candidate without a record, null for no candidate at all.
boost::shared_ptr<aps::CandidateResource> matchCodeCandidate(const char* code) {
  // Three different gaps are kept apart: no candidate pointer, a candidate without a record, and a
  // record whose matchCode pointer stays null. The last is a legal state for a main candidate or a
  // tool, while the first two make the rule refuse.
  if (!code) return {};
  if (std::string(code) == "missing") return boost::make_shared<aps::CandidateResource>();
  auto record = boost::make_shared<aps::CandidateResourceImpl>();
  if (*code) record->matchCode = boost::make_shared<std::string>(code);
  return boost::make_shared<aps::CandidateResource>(record);
}

TEST(CollocationRule4MatchCode, ToolsMatchTheMainCandidatesCode) {
  // A tool without a code joins any main candidate, but a tool with a code needs exactly that code
  // on the main one: {"", {"A"}} fails and {"A", {"A", ""}} passes. Case counts, and the position
  // of the bad tool does not, as {"", "B"} and {"B", "A"} both fail.
  const struct {
    const char* main;
    std::vector<const char*> tools;
    bool valid;
  } cases[] = {
      {"A", {}, true},
      {"", {}, true},
      {"", {"A"}, false},
      {"", {"", ""}, true},
      {"A", {"A", ""}, true},
      {"A", {"", "B"}, false},
      {"A", {"B", "A"}, false},
      {"A", {"a"}, false},
      {"missing", {}, false},
      {nullptr, {}, false},
      {"A", {"A", "missing"}, false},
      {"A", {nullptr}, false},
  };
  const algorithm::CollocationRule4MatchCode rule;
  for (const auto& c : cases) {
    aps::CollocationRuleParameter parameter;
    std::string name = std::string("main ") + (c.main ? c.main : "null") + ", tools";
    parameter.mainResource = matchCodeCandidate(c.main);
    for (const char* tool : c.tools) {
      parameter.toolResources.push_back(matchCodeCandidate(tool));
      name += std::string(" ") + (tool ? (*tool ? tool : "none") : "null");
    }
    Json::Value reason;
    EXPECT_EQ(c.valid, rule.validate(parameter, &reason)) << name;
    // The rule leaves the reason untouched for refusals as well as for acceptances.
    EXPECT_TRUE(reason.isNull()) << name;
  }
}

}  // namespace
