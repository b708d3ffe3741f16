// Fulfilment links: loading with its errors, the virtual flag, the cycle
// report (checked against an independent enumeration of cycles) and link
// questions between operations, split parts and groups.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/LinkedOperation.h"
#include "kernel/manager/FulfillmentManager.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

using fakes::LinkedOperation;
using kernel::FulfillmentManager;

// Loads fulfilment links from JSON files written into a test directory and checks what the manager
// then answers and logs. Cycle reports are observed only through the log: the fixture captures the
// records during loading, keeps those that begin with this prefix and returns the rest of each
// text. Fixed cases pin the exact texts and their order, while random link sets are compared with
// a separate enumeration after both sides are brought to one rotation. The remaining tests cover
// lenient reading, decoding errors and how parts and groups resolve to the operations named in the
// links.
const char* const kCirclePrefix = "fulfillment has circle: ";

// A link runs from supply to demand, so {"A", "B", false} is the edge written A->B in a cycle
// report.
struct Link {
  std::string supply;
  std::string demand;
  bool isVirtual;
};

// Writes the links in the given order, which matters because the first flag of a repeated link
// wins and cycles start from the first link in the file. Ids go in unescaped, so they must not
// contain quotes or backslashes. No links give "[]".
std::string fileOf(const std::vector<Link>& links) {
  std::ostringstream text;
  text << "[";
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (i) text << ",\n";
    text << R"({"id": "f)" << i << R"(", "demand": {"operationId": ")" << links[i].demand
         << R"(", "qty": 1}, "supply": {"operationId": ")" << links[i].supply
         << R"("}, "isVirtual": )" << (links[i].isVirtual ? "true" : "false") << "}";
  }
  text << "]";
  return text.str();
}

class FulfillmentFile : public testsupport::TempDirTest {
 protected:
  // Loads `links` into `manager` and answers the cycle texts it logged.
  std::vector<std::string> load(FulfillmentManager& manager, const std::vector<Link>& links) {
    // Each call overwrites the same file, but the manager keeps what it loaded before, so a second
    // call on one manager adds links.
    writeFile("input/fulfillment.json", fileOf(links));
    testsupport::LogCapture log;
    manager.init(nullptr, "input/fulfillment.json");
    std::vector<std::string> cycles;
    for (const auto& record : log.records()) {
      if (record.message.rfind(kCirclePrefix, 0) == 0) {
        EXPECT_EQ(log4cplus::ERROR_LOG_LEVEL, record.level);
        cycles.push_back(record.message.substr(std::string(kCirclePrefix).size()));
      }
    }
    return cycles;
  }
};

TEST_F(FulfillmentFile, FirstFlagOfALinkWinsAndLinksHaveADirection) {
  FulfillmentManager manager;
  // The second A to B record says false and is ignored. B to A has no record and A to C is only
  // reachable through B, so both answer false.
  load(manager, {{"A", "B", true}, {"A", "B", false}, {"B", "C", false}});
  EXPECT_TRUE(manager.isVirtual("A", "B"));
  EXPECT_FALSE(manager.isVirtual("B", "A"));
  EXPECT_FALSE(manager.isVirtual("B", "C"));
  EXPECT_FALSE(manager.isVirtual("A", "C"));

  // a second file adds to the first
  load(manager, {{"C", "D", true}, {"A", "B", false}});
  EXPECT_TRUE(manager.isVirtual("C", "D"));
  EXPECT_TRUE(manager.isVirtual("A", "B"));
}

TEST_F(FulfillmentFile, RecordsAreReadLeniently) {
  // The flag may be text in either case and is false when absent. The quantity may be missing, an
  // unknown key is ignored and the id may be a number.
  writeFile("f.json", R"([
    {"isVirtual": "TRUE", "demand": {"operationId": "B", "type": "x"}, "supply": {"operationId": "A"}, "id": 7},
    {"isVirtual": "true", "demand": {"operationId": "C"}, "supply": {"operationId": "A"}},
    {"demand": {"operationId": "D"}, "supply": {"operationId": "A"}}
  ])");
  FulfillmentManager manager;
  manager.init(nullptr, "f.json");
  EXPECT_TRUE(manager.isVirtual("A", "B"));
  EXPECT_TRUE(manager.isVirtual("A", "C"));
  EXPECT_FALSE(manager.isVirtual("A", "D"));
}

TEST_F(FulfillmentFile, MissingFileLoadsNothingSilently) {
  FulfillmentManager manager;
  load(manager, {{"A", "B", true}});
  // Capturing starts after the first load, so the records can only come from the missing file; the
  // link loaded earlier must survive.
  testsupport::LogCapture log;
  manager.init(nullptr, "input/none.json");
  EXPECT_TRUE(log.records().empty());
  EXPECT_TRUE(manager.isVirtual("A", "B"));
}

TEST_F(FulfillmentFile, DecodingErrorsNameTheFileFirstAndStoreNothing) {
  struct Case {
    const char* content;
    const char* error;  // after "input/f.json"
  };
  // The second case has a valid virtual link X to Y before the broken record. Since isVirtual("X",
  // "Y") must still be false afterwards, one bad record has to discard the whole file, including
  // records already decoded.
  const std::vector<Case> cases = {
      {R"({"demand": {"operationId": "B"}})", " should be a list"},
      {R"([{"demand": {"operationId": "X"}, "supply": {"operationId": "Y"}, "isVirtual": true},
          {"supply": {"operationId": "A"}}])",
       ".[1].demand not found"},
      {R"([{"demand": {"operationId": "X"}, "supply": {}}])", ".[0].supply.operationId not found"},
      {R"([{"demand": {"id": "B"}, "supply": {"operationId": "A"}}])", ".[0].demand.operationId not found"},
      {R"([{"demand": {"operationId": "X"}, "supply": {"operationId": "Y"}, "isVirtual": [1]}])",
       nullptr},  // a conversion error of the JSON library, under the key
      {R"([{"demand": )", nullptr},  // not JSON
  };
  for (const Case& c : cases) {
    writeFile("input/f.json", c.content);
    FulfillmentManager manager;
    // Malformed JSON makes the loader print to standard output, so the output is captured to keep
    // it out of the test log. The exception is caught inside thrownBy, so the capture is ended in
    // each round.
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { manager.init(nullptr, "input/f.json"); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("objweave::ParseErrorException", thrown.type) << c.content;
    if (c.error) {
      EXPECT_EQ(std::string("input/f.json") + c.error, thrown.what) << c.content;
    } else {
      // With no fixed text to compare, only the start is checked: rfind with position 0 returns 0
      // only if the message begins with the file name.
      EXPECT_EQ(0u, thrown.what.rfind("input/f.json", 0)) << thrown.what;
    }
    EXPECT_FALSE(manager.isVirtual("X", "Y")) << c.content;
  }

  writeFile("input/f.json", "[1, 2");
  FulfillmentManager manager;
  testing::internal::CaptureStdout();
  const testsupport::Thrown malformed = testsupport::thrownBy([&] { manager.init(nullptr, "input/f.json"); });
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0u, printed.rfind("Failed to parse, ", 0)) << printed;
  EXPECT_EQ(0u, malformed.what.rfind("input/f.json", 0)) << malformed.what;
}

TEST_F(FulfillmentFile, CyclesAreReportedOncePerCycle) {
  struct Case {
    const char* name;
    std::vector<Link> links;
    std::vector<std::string> cycles;
  };
  // The vectors are compared element by element, so the order of the reports counts as well as
  // their texts. In the last case A to B is virtual by its first record, so the later false one
  // does not close the cycle with B to A.
  const std::vector<Case> cases = {
      {"three operations", {{"A", "B", false}, {"B", "C", false}, {"C", "A", false}}, {"A->B->C->A"}},
      {"closed by a virtual link", {{"A", "B", false}, {"B", "C", false}, {"C", "A", true}}, {}},
      {"self link", {{"A", "A", false}}, {"A->A"}},
      {"virtual self link", {{"A", "A", true}}, {}},
      {"two paths back to the start",
       {{"A", "B", false}, {"A", "C", false}, {"B", "A", false}, {"C", "A", false}},
       {"A->B->A", "A->C->A"}},
      {"reported from the first start in file order",
       {{"C", "A", false}, {"A", "B", false}, {"B", "C", false}},
       {"C->A->B->C"}},
      // the walk from X reaches a cycle that never leads back to X
      {"cycle behind a chain", {{"X", "A", false}, {"A", "B", false}, {"B", "A", false}}, {"A->B->A"}},
      {"two cycles sharing an operation",
       {{"A", "B", false}, {"B", "A", false}, {"B", "C", false}, {"C", "B", false}},
       {"A->B->A", "B->C->B"}},
      {"no cycle in a diamond", {{"A", "B", false}, {"A", "C", false}, {"B", "D", false}, {"C", "D", false}}, {}},
      {"first flag decides", {{"A", "B", true}, {"B", "A", false}, {"A", "B", false}}, {}},
  };
  for (const Case& c : cases) {
    FulfillmentManager manager;
    EXPECT_EQ(c.cycles, load(manager, c.links)) << c.name;
  }
}

// Every elementary cycle of the non-virtual links, each written from its
// smallest id: the oracle enumerates from each id only through larger ids.
std::set<std::vector<std::string>> allCycles(const std::vector<Link>& links) {
  // A link given twice with different flags would count here if either record is non-virtual,
  // unlike in the manager, where the first flag wins. The caller must therefore give each supply
  // and demand pair at most once.
  std::map<std::string, std::set<std::string>> next;
  std::set<std::string> ids;
  for (const Link& l : links) {
    ids.insert(l.supply);
    ids.insert(l.demand);
    if (!l.isVirtual) next[l.supply].insert(l.demand);
  }
  std::set<std::vector<std::string>> cycles;
  std::vector<std::string> path;
  // The path holds the ids from the start to the current one. For A->B and B->A, the walk from A
  // stores {A, B}; the walk from B skips A as smaller, so the cycle is found once. A self link
  // closes at once with a path of one id.
  std::function<void(const std::string&)> walk = [&](const std::string& at) {
    // Indexing adds an empty set for an id without outgoing links. This is harmless during the
    // recursion, because inserting into a std::map leaves references to other entries valid.
    for (const std::string& n : next[at]) {
      if (n == path.front()) {
        cycles.insert(path);
      } else if (n > path.front() && std::find(path.begin(), path.end(), n) == path.end()) {
        path.push_back(n);
        walk(n);
        path.pop_back();
      }
    }
  };
  for (const std::string& id : ids) {
    path = {id};
    walk(id);
  }
  return cycles;
}

// Brings a logged cycle to the form allCycles uses. "C->A->B->C" splits into C, A, B, C, loses the
// repeated last id and is rotated to A, B, C. Ids within a cycle are distinct, so the result does
// not depend on where the report started.
std::vector<std::string> rotatedToSmallest(const std::string& text) {
  std::vector<std::string> ids;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("->", from)) != std::string::npos; from = at + 2) {
    ids.push_back(text.substr(from, at - from));
  }
  ids.push_back(text.substr(from));
  ids.pop_back();  // the start again
  std::rotate(ids.begin(), std::min_element(ids.begin(), ids.end()), ids.end());
  return ids;
}

TEST_F(FulfillmentFile, CycleReportMatchesAnIndependentEnumeration) {
  // The fixed seed makes the rounds repeatable with the same standard library; std::shuffle may
  // order the links differently with another one.
  std::mt19937 random(17);
  const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F"};
  for (int round = 0; round < 150; ++round) {
    std::vector<Link> links;
    for (const auto& a : names)
      for (const auto& b : names)
        if (random() % 100 < 30) links.push_back({a, b, random() % 100 < 15});
    std::shuffle(links.begin(), links.end(), random);

    FulfillmentManager manager;
    const std::vector<std::string> logged = load(manager, links);
    // A multiset keeps duplicates, so a cycle logged twice, even from different starts, fails the
    // comparison; a set would hide it.
    std::multiset<std::vector<std::string>> reported;
    for (const std::string& text : logged) reported.insert(rotatedToSmallest(text));
    const std::set<std::vector<std::string>> expected = allCycles(links);
    const std::multiset<std::vector<std::string>> expectedOnce(expected.begin(), expected.end());
    if (reported != expectedOnce) {
      ADD_FAILURE() << "round " << round << ": file\n" << fileOf(links) << "\nlogged " << logged.size()
                    << " cycles, expected " << expected.size();
      // The first failing round prints its whole file for reproduction, and later rounds would
      // only add noise.
      break;
    }
  }
}

TEST_F(FulfillmentFile, OperationsAreJudgedByTheirParentsAndGroups) {
  FulfillmentManager manager;
  // A and B test plain operations and their parts. The two links with D use different group
  // members, one in each direction.
  load(manager, {{"A", "B", true}, {"A", "C", false}, {"M2", "D", true}, {"D", "M1", true}});

  auto a = LinkedOperation::make("A");
  auto b = LinkedOperation::make("B");
  auto c = LinkedOperation::make("C");
  auto d = LinkedOperation::make("D");
  EXPECT_TRUE(manager.isVirtual(a.get(), b.get()));
  EXPECT_FALSE(manager.isVirtual(b.get(), a.get()));
  EXPECT_FALSE(manager.isVirtual(a.get(), c.get()));

  // split parts answer for the operation they came from
  auto aPart = LinkedOperation::partOf(a, "A_1");
  auto bPart = LinkedOperation::partOf(b, "B_1");
  EXPECT_TRUE(manager.getIsVirtual(aPart.get(), bPart.get()));
  EXPECT_TRUE(manager.isVirtual(aPart.get(), b.get()));
  // a part whose parent object is gone still carries the parent's id
  aPart->dropParentObject();
  EXPECT_TRUE(manager.getIsVirtual(aPart.get(), bPart.get()));

  // a group or combination stands for its members, as does a part of it
  auto m1 = LinkedOperation::make("M1");
  auto m2 = LinkedOperation::make("M2");
  auto group = LinkedOperation::make("G");
  group->members = {m1, m2};
  EXPECT_EQ((std::vector<const aps::Operation*>{m1.get(), m2.get()}), manager.getGroupOperations(group.get()));
  EXPECT_EQ((std::vector<const aps::Operation*>{a.get()}), manager.getGroupOperations(a.get()));
  // Only M2 supplies D; M1 has no link to it. One linked member is therefore enough for the group,
  // and the reverse question succeeds through D to M1 alone.
  EXPECT_TRUE(manager.isVirtual(group.get(), d.get()));
  EXPECT_TRUE(manager.isVirtual(d.get(), group.get()));
  EXPECT_FALSE(manager.isVirtual(group.get(), a.get()));
  auto groupPart = LinkedOperation::partOf(group, "G_1");
  // The part has no members of its own here, so the answer must go through its parent group to M1
  // and M2, in their order.
  EXPECT_EQ((std::vector<const aps::Operation*>{m1.get(), m2.get()}), manager.getGroupOperations(groupPart.get()));
  EXPECT_TRUE(manager.isVirtual(groupPart.get(), d.get()));
}

}  // namespace
