// "exprComparator": the expression library is opened from the working
// directory only when a configuration names the rule, its strategy gets the
// settings and the comparisons, and a missing library, symbol or function
// stops the creation with the library's path. The library manager keeps one
// library per name for the whole process, so each case runs in a child
// process with its own working directory and its own form of the library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/dll/shared_library.hpp>
#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "RankedOperation.h"
#include "algorithm/strategy/operationCompare/OperationExprComparator.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

using algorithm::OperationExprComparator;
using algorithmtest::RankedOperation;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
typedef aps::CompareStrategy<aps::OperationCompareParameter> Rule;

// Ends the child. It never returns to its test, so it removes the temporary
// directory it made itself (a re-executed child has one of its own).
[[noreturn]] void finish(int code, const std::string& folder) {
  std::cerr.flush();
  boost::system::error_code ignored;
  fs::current_path("/", ignored);
  fs::remove_all(fs::path(folder).parent_path(), ignored);
  std::_Exit(code);
}

// Child side: creates the rule in `folder`, reports what it saw on the
// standard error and ends with 0 when it was created, 1 when it failed.
void createIn(const std::string& folder, const std::string& settings) {
  if (::chdir(folder.c_str()) != 0) finish(2, folder);
  libkestrel::DllManager& dlls = aps::Singleton<libkestrel::DllManager>::instance();
  std::cerr << "loaded before=" << (dlls.findDll(OperationExprComparator::kLibraryName) != nullptr) << "\n";
  const std::string expected = (fs::current_path() / "exprBridge.so").string();
  try {
    const std::string json = "{\"exprComparator\": " + settings + "}";
    const auto create = [&] {
      return aps::RegistersManager::createObj<boost::shared_ptr<Rule>>(aps::RegistersKey::OPERATION_COMPARE, json);
    };
    const auto first = create();
    const auto second = create();
    const auto* rule = dynamic_cast<const OperationExprComparator*>(first.get());
    const auto* other = dynamic_cast<const OperationExprComparator*>(second.get());
    if (!rule || !other) finish(3, folder);
    auto low = RankedOperation::make("low");
    auto high = RankedOperation::make("high");
    low->priority = 1;
    high->priority = 2;
    aps::OperationCompareParameter parameter;
    parameter.first = low.get();
    parameter.second = high.get();
    const bool lowFirst = rule->natureLess(parameter);
    std::swap(parameter.first, parameter.second);
    const bool highFirst = rule->natureLess(parameter);
    const boost::shared_ptr<Rule> delegate = rule->getDelegate();
    const Json::Value written = first->getJsonValue4Bind();
    std::cerr << "own order=" << rule->order << " delegate order=" << rule->getDelegate()->order
              << " low first=" << lowFirst << " high first=" << highFirst
              << " own delegates=" << (rule->getDelegate() != other->getDelegate())
              << " written invert=" << written["exprComparator"]["invert"].asBool()
              << " kept after writing=" << (rule->getDelegate() == delegate) << " opened from working directory="
              << (dlls.findDll(OperationExprComparator::kLibraryName)->location().string() == expected) << "\n";
    finish(0, folder);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    std::cerr << "names the path=" << (std::string(e.what()).find(expected) != std::string::npos) << "\n";
    finish(1, folder);
  }
}

class ExprComparatorCreation : public testsupport::TempDirTest {};

TEST_F(ExprComparatorCreation, OpensTheWorkingDirectorysLibraryOrFailsNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* variant;  // folder of the built form; "" for no library at all
    const char* settings;
    int exitCode;
    ::testing::Matcher<const std::string&> report;
  };
  const Case cases[] = {
      {"works", R"({"invert": true, "rule": "DESC"})", 0,
       AllOf(HasSubstr("loaded before=0"), HasSubstr("own order=0 delegate order=1"),
             HasSubstr("low first=0 high first=1"), HasSubstr("own delegates=1"),
             HasSubstr("written invert=1 kept after writing=1"), HasSubstr("opened from working directory=1"))},
      {"works", "{}", 0, HasSubstr("own order=0 delegate order=0 low first=1 high first=0")},
      {"works", R"({"weight": 2})", 1, HasSubstr("unknown json key:[weight]")},
      {"", "{}", 1,
       AllOf(HasSubstr("error: shared library:"), HasSubstr("names the path=1"), Not(HasSubstr("own order")))},
      {"without_symbol", "{}", 1,
       AllOf(HasSubstr("names the path=1"), HasSubstr("\"createStrategy\""),
             HasSubstr("boost::dll::shared_library::get() failed"))},
      {"null", "{}", 1,
       AllOf(HasSubstr("names the path=1"), HasSubstr("\"createStrategy\""),
             HasSubstr("call to empty boost::function"))},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " " + c.settings);
    const std::string folder = tempDir() + "/case" + std::to_string(index++);
    fs::create_directories(folder);
    if (*c.variant) {
      fs::copy_file(fs::path(APS_EXPR_BRIDGE_DIR) / c.variant / "exprBridge.so", fs::path(folder) / "exprBridge.so");
    }
    EXPECT_EXIT(createIn(folder, c.settings), ::testing::ExitedWithCode(c.exitCode), c.report);
  }
}

}  // namespace
