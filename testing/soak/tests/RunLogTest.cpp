/*
 * Feeds whole log texts to soak::endingErrorLine and compares the one line it picks, setting later
 * errors against earlier ones and quoted ERROR text against real entries.
 */
#include "RunLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Scene {
  const char* name;
  std::string log;
  std::string ending;
};

const std::string kLoaderError =
    "41 2026-01-05 08:00:00  ERROR - continuousResources not supported! [DataLoaderResources.cpp:101]\n";
// Has no line end, unlike kLoaderError, because it is also the expected result; the scenes add
// "\n" where the log needs it.
const std::string kRefusal =
    "41 2026-01-05 08:00:01  ERROR - conf.json.modules.4.step 0 cannot raise [main.cpp:55]";

TEST(RunLog, TheEndingErrorIsTheLastErrorEntryNotTheFirst) {
  // In the second scene "step 4  ERROR - 0" has no number and time in front, so it belongs to the
  // entry above and must not be picked.
  const Scene scenes[] = {
      {"a loader's error the run went on after, then the refusal that ended it",
       "41 2026-01-05 08:00:00  WARN  - No log.conf [Log.cpp:101]\n" + kLoaderError +
           "41 2026-01-05 08:00:01  INFO  - module solver4Rule [Module.cpp:12]\n" + kRefusal + "\n",
       kRefusal},
      {"an ending message over several lines, a later one quoting ERROR",
       kLoaderError + "41 2026-01-05 08:00:02  ERROR - the chain stopped:\n  step 4  ERROR - 0 [main.cpp:55]\n",
       "41 2026-01-05 08:00:02  ERROR - the chain stopped:"},
      {"a warning that quotes ERROR after the ending error",
       kLoaderError + kRefusal + "\n41 2026-01-05 08:00:02  WARN  - a note: \"ERROR - none\" [x.cpp:1]\n", kRefusal},
      {"no ERROR entry", "41 2026-01-05 08:00:00  WARN  - ERROR in a warning [x.cpp:1]\n", "no ERROR line"},
      {"an empty log", "", "no ERROR line"},
  };
  for (const Scene& scene : scenes) {
    EXPECT_EQ(scene.ending, soak::endingErrorLine(scene.log)) << scene.name;
  }
}

}  // namespace
