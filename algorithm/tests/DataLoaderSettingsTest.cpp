/*
 * Runs the data loader over small JSON files written to disk and checks the context it fills, the
 * process-wide operation groups it files and the errors a missing folder gives. Tests that load
 * write their input first, then create the loader with makeLoader, since creation already needs
 * the input folder, and then call processSpec on a fresh ApsContext. The other tests reach the
 * loader through a ModuleExecutor chain or by name through the module register. Paths are relative
 * to the working directory, and the groups manager is a singleton, so what one load leaves there
 * is visible to the next.
 */
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "DataLoaderFixture.h"
#include "algorithm/module/TimeBoundaryUpdateModule.h"
#include "kernel/manager/OperationsGroupManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::thrownBy;

class DataLoaderSettings : public DataLoaderTest {};

TEST_F(DataLoaderSettings, WithoutKeysReadsTheDefaultFilesFromTheAbsoluteInputFolder) {
  writeOrders();
  writeInput("operation.json", "[" + op("A") + "]");
  writeInput("resource.json", "{}");
  // Never read by a run, whatever it holds.
  writeInput("capacity.json", "not json");
  const boost::shared_ptr<algorithm::DataLoader> loader = makeLoader();
  ASSERT_TRUE(loader);
  // Captured while the working directory is still the one the loader was created in; after the
  // move below the same expression would give elsewhere/input.
  const std::string folder = (boost::filesystem::current_path() / "input").string();
  EXPECT_EQ(folder, loader->getData4Bind().inputFolder);

  // The folder is fixed at creation: moving away afterwards changes nothing.
  boost::filesystem::create_directories("elsewhere");
  // From here "./input" means elsewhere/input, which this test does not create, so a loader that
  // resolved its folder late would not find the files.
  boost::filesystem::current_path("elsewhere");
  aps::ApsContext context;
  context.inputFolder = "./input";  // as a configuration module may leave it
  loader->processSpec(&context);
  // One level down, one level up: the working directory is back where it was before the assertions
  // and whatever follows them.
  boost::filesystem::current_path("..");

  EXPECT_EQ(folder, context.inputFolder);
  ASSERT_EQ(1u, context.products.size());
  EXPECT_EQ("P1", context.products.front()->productId);
  ASSERT_EQ(1u, context.workOrders.size());
  EXPECT_EQ(1u, context.operations.size());
  EXPECT_TRUE(context.originalOrders.empty());
  EXPECT_TRUE(context.backlogOperations.empty());
}

// The group-line rule asks the process-wide groups for the operations of a
// group: after a second load they are the operations of that load, not
// those of a context that is gone.
TEST_F(DataLoaderSettings, AGroupHoldsTheOperationsOfTheLatestLoadOnly) {
  writeOrders();
  // The second argument of op is raw member text spliced into the object, so it brings its own
  // leading comma.
  writeInput("operation.json", "[" + op("A", R"(, "group": "G")") + ", " + op("B", R"(, "group": "G")") + "]");
  writeInput("resource.json", "{}");
  {
    // The inner scope destroys the first context before the second load; the groups hold raw
    // pointers, so any left over from it would dangle.
    aps::ApsContext first;
    makeLoader()->processSpec(&first);
  }
  aps::ApsContext second;
  makeLoader()->processSpec(&second);
  std::vector<aps::Operation*> loaded;
  for (const boost::shared_ptr<aps::Operation>& operation : second.operations) loaded.push_back(operation.get());
  const std::vector<aps::Operation*>* group = kernel::OperationsGroupManager::instance().findGroup("G");
  ASSERT_NE(nullptr, group);
  // Both operations are in G, so the group must equal the whole load, address by address and in
  // the same order.
  EXPECT_EQ(loaded, *group);
}

// The group-line rule walks a group only when some resource of the load is
// on a line; the load says so after filing the groups.
TEST_F(DataLoaderSettings, TheLoadSaysWhetherAnyResourceIsOnALine) {
  const auto resource = [](const std::string& id, const std::string& more) {
    // The text in more lands just before the closing brace, after fixedSchedules, so it must be
    // empty or start with a comma.
    return R"({"resourceId": ")" + id + R"(", "resourceCode": ")" + id + R"(", "subTaskTypes": ["processSchedule"],
      "availableTimes": [{"timeBegin": "2021-03-04 00:00:00", "timeEnd": "2021-03-05 00:00:00"}], "fixedSchedules": [])" + more + "}";
  };
  const std::string record = resource("S1", "");
  const std::string lined = resource("S2", R"(, "line": "L1")");
  const std::string unlined = resource("S3", R"(, "line": "")");
  struct Row {
    const char* name;
    std::string resources;
    bool linesInUse;
  };
  const Row rows[] = {
      {"no resource", "{}", false},
      {"resources without a line or with an empty one", R"({"singleResources": [)" + record + "," + unlined + "]}",
       false},
      {"one resource on a line among others", R"({"singleResources": [)" + record + "," + lined + "]}", true},
  };
  writeOrders();
  writeInput("operation.json", "[" + op("A", R"(, "group": "G")") + "]");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeInput("resource.json", row.resources);
    // Starts from the opposite of the expected flag, so a load that leaves it untouched fails: the
    // row without resources expects false and therefore begins with true.
    kernel::OperationsGroupManager::instance().setLinesInUse(!row.linesInUse);
    aps::ApsContext context;
    makeLoader()->processSpec(&context);
    EXPECT_EQ(row.linesInUse, kernel::OperationsGroupManager::instance().linesInUse());
  }
}

TEST_F(DataLoaderSettings, MissingInputFolderFailsCreationOnInputFolder) {
  // The lambda only creates the loader; processSpec is not called, so the error has to come from
  // creation.
  const testsupport::Thrown thrown = thrownBy([] { makeLoader(R"({"inputFolder": "./nowhere"})"); });
  const objweave::ParseErrorException* error = thrown.as<objweave::ParseErrorException>();
  ASSERT_NE(nullptr, error) << thrown.type << ": " << thrown.what;
  ASSERT_FALSE(error->getKeyPath().empty());
  // The last element of the path is the innermost key. The check before it matters because back()
  // on an empty path is undefined.
  EXPECT_EQ("inputFolder", error->getKeyPath().back());
  EXPECT_NE(std::string::npos, thrown.what.find("./nowhere")) << thrown.what;
}

TEST_F(DataLoaderSettings, MissingInputFolderStopsTheChainBeforeAnyModuleRuns) {
  // The executor binds the whole chain before it runs any of it; an earlier
  // module that would run first never gets the chance.
  writeFile("conf.json", R"({"modules": [{"timeBoundaryUpdateModule": {}},
                                          {"dataLoader": {"inputFolder": "missing"}}]})");
  const testsupport::Thrown thrown = thrownBy([] {
    libkestrel::ModuleExecutor executor(aps::RegistersManager::getRegister(aps::RegistersKey::MODULE), "conf.json",
                                        true);
    executor.process<aps::ApsContext>();
  });
  ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
  EXPECT_NE(std::string::npos, thrown.what.find("inputFolder")) << thrown.what;
  // The absence of the dump folder serves as the sign that the earlier module did not run.
  EXPECT_FALSE(boost::filesystem::exists("dump"));
}

TEST_F(DataLoaderSettings, ModuleNamesAreMatchedInAnyCase) {
  const auto create = [](const std::string& name) {
    // The configuration is an object with one member: its key is the name to look up and its empty
    // object holds the settings.
    return aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE,
                                                                                  "{\"" + name + "\":{}}");
  };
  for (const char* name : {"dataLoader", "DATALOADER", "DataLoader"}) {
    EXPECT_NE(nullptr, dynamic_cast<const algorithm::DataLoader*>(create(name).get())) << name;
  }
  for (const char* name : {"timeBoundaryUpdateModule", "TimeBoundaryUpdateModule"}) {
    EXPECT_NE(nullptr, dynamic_cast<const algorithm::TimeBoundaryUpdateModule*>(create(name).get())) << name;
  }
}


}  // namespace
}  // namespace algorithm_test
