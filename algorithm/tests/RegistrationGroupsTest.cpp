// The load-time registration groups: what a program linked to the library
// prints before main, in which order, and which register keys exist after.
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"

namespace {

// Starts a separate program, reads what it prints and compares that with the start and end line
// expected of each registration group; a second test then looks registers up in the test process
// itself. The child's output passes from the pipe through a splitter into a vector of lines, and
// two small helpers build the expected text. A pipe that can't be opened yields no lines, which
// the line count then reports. The tests share no state, so they can run in either order.
std::vector<std::string> linesPrintedBy(const std::string& program) {
  std::vector<std::string> lines;
  FILE* pipe = popen(program.c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  std::size_t begin = 0;
  // Each pass takes the text up to the next line feed, so empty lines are kept: "a\n\nb" gives
  // "a", "" and leaves "b" for the check below.
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  // An unterminated last line gets a marker, so a final "main" without its line feed doesn't
  // compare equal to "main".
  if (begin < text.size()) lines.push_back(text.substr(begin) + "<no line end>");
  return lines;
}

std::string start(const std::string& group) { return "开始执行注册类:" + group; }
std::string end(const std::string& group) { return "结束执行注册类:" + group; }

TEST(RegistrationGroups, ProgramPrintsTheKernelGroupsThenTheLibraryGroupsInOrderBeforeMain) {
  const std::vector<std::string> lines = linesPrintedBy(APS_ALGORITHM_LOAD_OUTPUT);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  SCOPED_TRACE(all);
  // 4 kernel and 14 library groups at two lines each make 36. The check must be fatal, because the
  // indexes and iterators below rely on this size.
  ASSERT_EQ(37u, lines.size()) << "36 registration lines, then main's own";
  EXPECT_EQ("main", lines.back());

  // The kernel is initialised first; its groups' order is its linker's.
  std::set<std::string> kernelGroups;
  for (std::size_t i = 0; i < 8; i += 2) {
    // start("") is the bare prefix, so cutting its length leaves the group name. A line with
    // another prefix gives a wrong name, which the next comparison catches.
    const std::string group = lines[i].substr(start("").size());
    EXPECT_EQ(start(group), lines[i]);
    EXPECT_EQ(end(group), lines[i + 1]);
    kernelGroups.insert(group);
  }
  // A set leaves the order open, yet a group that ran twice would leave it one name short.
  EXPECT_EQ(
      (std::set<std::string>{"Counters", "PostProcessStrategy", "PreProcessStrategy", "ScheduleComparatorStrategies"}),
      kernelGroups);

  // Three of these names are also kernel groups: each library runs its own.
  const std::vector<std::string> groups = {"BatchLimitRule",
                                           "CacheForOperationSelection",
                                           "Counters",
                                           "EvaluationFunctionStrategies",
                                           "ModuleRegister",
                                           "SplitStrategy",
                                           "OperationAssignStrategy_",
                                           "OperationBoundaryStrategies",
                                           "OperationCompareStrategys",
                                           "PostProcessStrategy",
                                           "PreProcessStrategy",
                                           "ResourceCompareStrategys",
                                           "Spec",
                                           "SpecReq"};
  std::vector<std::string> expected;
  for (const std::string& group : groups) {
    expected.push_back(start(group));
    expected.push_back(end(group));
  }
  EXPECT_EQ(expected, std::vector<std::string>(lines.begin() + 8, lines.end() - 1));
}

TEST(RegistrationGroups, EveryGroupKeyExistsAfterLoadAndNoOtherIsMade) {
  using aps::RegistersKey;
  using aps::RegistersManager;
  for (const std::string* key :
       {&RegistersKey::MODULE, &RegistersKey::PRE_PROCESS, &RegistersKey::POST_PROCESS, &RegistersKey::ASSIGN_HELPER,
        &RegistersKey::CACHE_FOR_OPERATION_SELECTION, &RegistersKey::BATCH_LIMIT_RULE, &RegistersKey::SPEC_REQUEST,
        &RegistersKey::SPEC, &RegistersKey::OPERATION_COMPARE, &RegistersKey::RESOURCE_COMPARE,
        &RegistersKey::ASSIGN_STRATEGY, &RegistersKey::EVALUATION_FUNCTION_STRATEGY, &RegistersKey::COUNTERS}) {
    EXPECT_NE(nullptr, RegistersManager::getRegister(*key)) << *key;
  }
  EXPECT_EQ(nullptr, RegistersManager::getRegister("module")) << "keys are case-sensitive";
  // A best-match strategy bound earlier in the process may have made the
  // register empty; only plug-ins fill it.
  const objweave::ClassRegister* continuous = RegistersManager::getRegister(RegistersKey::CONTINUOUES_STRATEGY);
  // The null test comes first and guards the call on the pointer.
  EXPECT_TRUE(continuous == nullptr || continuous->getTable().empty())
      << "only plug-ins register continuous strategies";
  EXPECT_EQ(nullptr, RegistersManager::getRegister("no such key"));
  EXPECT_EQ(nullptr, RegistersManager::getRegister("no such key")) << "a lookup adds no key";
}

}  // namespace
