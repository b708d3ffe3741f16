// Loading the built plug-in, each load in a process of its own (the loader
// program torven_load_check): what it prints while it loads, which names it
// leaves in which register, what a second copy of it does, and when its
// version banner is logged. No test binary holds the plug-in itself.
#include <cstdio>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "testsupport/Lines.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

class TorVenLoad : public testsupport::TempDirTest {
 protected:
  // The plug-in copied into the test's folder under `fileName`.
  std::string plugin(const std::string& fileName) const {
    // A test may ask for the same name twice, in a failure message too, so copying over an
    // existing file has to be allowed. Two different names give two separate files, which the
    // system loads as two libraries.
    const std::string path = tempDir() + "/" + fileName;
    fs::copy_file(APS_TORVEN_PLUGIN, path, fs::copy_options::overwrite_existing);
    return path;
  }

  // Standard output of one run of the loader in the test's folder.
  std::string loaderOutput(const std::string& arguments) const {
    // The loader runs inside the test's folder, so its logs and the input files it finds by
    // relative path stay there. The arguments reach the shell as they are: callers must quote
    // whatever holds spaces or double quotes.
    const std::string command = "cd '" + tempDir() + "' && '" + APS_TORVEN_LOAD_CHECK + "' " + arguments;
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    // Reading to the end first keeps the loader from blocking on a full pipe; pclose then waits
    // for it to exit, so its log files can be read once this returns.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
  }

  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Steps past each hit by the part's whole length, so hits do not overlap. part must not be
    // empty: the search would find the same place again and never end.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }
};

const std::vector<std::string> kGroups = {"ContinuousStrategies", "EvaluationFunctionStrategies",
                                          "OperationCompareStrategies", "PostProcessStraties",
                                          "ResourceCompareStrategys"};

// The plug-in's ten lines, found together after the kernel's own groups.
std::vector<std::string> tenLines() {
  std::vector<std::string> lines;
  for (const std::string& group : kGroups) {
    lines.push_back("开始执行注册类:" + group);
    lines.push_back("结束执行注册类:" + group);
  }
  return lines;
}

TEST_F(TorVenLoad, PrintsItsFiveGroupsInOrderAndTogether) {
  const std::vector<std::string> lines = testsupport::linesOf(loaderOutput("none " + plugin("libtorVen.so")));
  // The kernel prints its four groups as the loader starts; the plug-in's
  // group names repeat names of other libraries, so its lines are matched
  // as one run after the kernel's.
  ASSERT_GE(lines.size(), 18u) << loaderOutput("none " + plugin("libtorVen.so"));
  // The kernel's four groups take 8 lines, 0 to 7, and the plug-in's five groups 10 lines, 8 to
  // 17. The check for 18 lines above keeps both iterators inside the vector.
  EXPECT_EQ(tenLines(), std::vector<std::string>(lines.begin() + 8, lines.begin() + 18));
  EXPECT_EQ("kept 11 of 11", lines.at(19)) << "the eleven names are the plug-in's own";
}

TEST_F(TorVenLoad, EachNameIsCreatedInAnyLetterCaseFromItsOwnRegisterOnly) {
  struct Row {
    const char* key;
    const char* name;
    const char* settings;
  };
  // continuousScheduleForWorkOrderType and combinationSchedule, the other two of the eleven names,
  // have no row; Post Process still stands among the keys, where these nine must be refused. Nine
  // names in three spellings over five registers make 135 attempts, 27 of them created.
  const std::vector<Row> rows = {
      {"Continuous Strategy", "continuousForAnySpecGroup", R"({"specs": []})"},
      {"Continuous Strategy", "continuousForSpecs", R"({"specs": []})"},
      {"Evaluation Function Strategy", "evaluationFunctionForInventoryLimit", "{}"},
      {"Operation Compare Strategy", "compareByTags", "{}"},
      {"Operation Compare Strategy", "sizeForSpec", "{}"},
      {"Operation Compare Strategy", "compareByDemandType", R"({"typesOrder": []})"},
      {"Resource Compare Strategy", "compareForContinue", R"({"continueProperties": []})"},
      {"Resource Compare Strategy", "mostSuitableSpec", "{}"},
      {"Resource Compare Strategy", "compareByResourceTag", R"({"tag": "T"})"},
  };
  const std::vector<std::string> keys = {"Continuous Strategy", "Evaluation Function Strategy",
                                         "Operation Compare Strategy", "Post Process", "Resource Compare Strategy"};
  writeFile(tempDir() + "/input/inventoryLimit.json", "[]");
  std::string arguments = "none " + plugin("libtorVen.so");
  std::string expected;
  for (const Row& row : rows) {
    std::string upper = row.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string lower = row.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& spelling : {std::string(row.name), upper, lower}) {
      for (const std::string& key : keys) {
        // One run of the loader takes all the attempts, and expected grows in the same order, so
        // the final comparison checks the order as well as the answers. The single quotes carry
        // the JSON's double quotes through the shell.
        arguments += " '" + key + "' '{\"" + spelling + "\": " + row.settings + "}'";
        expected += (key == row.key ? "created " : "refused ") + key + " " + spelling + "\n";
      }
    }
  }
  std::string reported;
  for (const std::string& line : testsupport::linesOf(loaderOutput(arguments))) {
    if (line.rfind("created ", 0) == 0 || line.rfind("refused ", 0) == 0) reported += line + "\n";
  }
  EXPECT_EQ(expected, reported);
}

TEST_F(TorVenLoad, ASecondCopyKeepsTheFirstClassesAndReportsEachNameOnce) {
  const std::string output =
      loaderOutput("none " + plugin("libtorVen.so") + "," + plugin("libtorVenAgain.so"));
  EXPECT_NE(std::string::npos, output.find("kept 11 of 11")) << output;
  EXPECT_EQ(11u, count(output, " alread registered ")) << output;
  for (const char* name :
       {"continuousforanyspecgroup", "continuousforspecs", "evaluationfunctionforinventorylimit", "comparebytags",
        "sizeforspec", "comparebydemandtype", "continuousscheduleforworkordertype", "combinationschedule",
        "compareforcontinue", "mostsuitablespec", "comparebyresourcetag"}) {
    // One report for each listed name and eleven in all, counted above, leave no room for a report
    // on a name outside this list.
    EXPECT_EQ(1u, count(output, std::string("Error ") + name + " alread registered ")) << name << "\n" << output;
  }
  EXPECT_EQ(2u, count(output, "开始执行注册类:OperationCompareStrategies")) << "the copy's groups still run";
}

TEST_F(TorVenLoad, LogsItsBannerOnlyWhenLoggingIsSetUpAfterLoading) {
  const std::string banner = "torVen Software Version Info: \ncommit id: ";
  loaderOutput("before " + plugin("libtorVen.so"));
  const std::string logFirst = readFile(tempDir() + "/log.txt");
  // The kernel's banner proves that this run wrote its log at all; without it, the zero count for
  // the plug-in's banner would also hold for an empty log.
  EXPECT_NE(std::string::npos, logFirst.find("kernel Software Version Info")) << logFirst;
  EXPECT_EQ(0u, count(logFirst, "torVen Software Version Info")) << logFirst;

  // The second run writes to the same file name, so the first run's log has to go before the
  // banner is counted.
  fs::remove(tempDir() + "/log.txt");
  fs::remove(tempDir() + "/error_log.txt");
  loaderOutput("after " + plugin("libtorVen.so"));
  const std::string loadFirst = readFile(tempDir() + "/log.txt");
  ASSERT_EQ(1u, count(loadFirst, banner)) << loadFirst;
  const std::size_t at = loadFirst.find(banner);
  // rfind searches backwards from the banner and the checks after it search forwards, so text
  // logged before the banner cannot satisfy them.
  EXPECT_NE(std::string::npos, loadFirst.rfind("WARN  - ", at)) << loadFirst;
  EXPECT_NE(std::string::npos, loadFirst.find(" branch: ", at)) << loadFirst;
  EXPECT_NE(std::string::npos, loadFirst.find(", \ncommit date:", at)) << loadFirst;
  EXPECT_NE(std::string::npos, loadFirst.find(", \nbuild date:", at)) << loadFirst;
  EXPECT_NE(std::string::npos, loadFirst.find("[tbq_version:21]", at)) << "the banner's place" << loadFirst;
}

}  // namespace
