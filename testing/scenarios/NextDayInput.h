#pragma once

#include <json/value.h>

#include <string>

#include "PlanChecker.h"

namespace plancheck {

// The plant of a rolling re-plan's next day, cut from a day's result as a
// planner saves it the evening before: every piece whose process began
// before the cut is frozen where the result put it, as a sub-operation of
// its operation with the piece's units (frozen input keeps its own id and
// record, wherever it stands); the rest of the work is planned again from
// the cut. Beside the frozen pieces the shop floor's word and the planner's:
// reports on some of them ("finished" on pieces ended by the cut, with
// their window and units; "processing" on pieces the cut runs through,
// with half their units made by the cut; every piece of an operation that
// stands on several resources where the plan has one), and the
// cancellation of some that were not reported. A piece is reported running
// or cancelled only where no successor has frozen work it would follow, so
// that the rest the floor did not make is free to be planned after the cut.
// The pieces of a combination's operations, and of the work after them on
// their routings, are not frozen: they are planned again. One seed gives
// the same choice on every platform.
struct NextDay {
  // The next day's input, to judge its result with: its reports, its
  // cancellation file and the cut as the plan's begin.
  PlanInput input;
  unsigned frozen = 0;     // pieces frozen at the cut (frozen input included)
  unsigned reported = 0;   // reports written
  unsigned running = 0;    // of them "processing"
  // whether the reports cover every piece of an operation frozen on several
  // resources
  bool severalResources = false;
  unsigned cancelled = 0;  // pieces named in the cancellation file
};

// Writes the next day into `folder` ("conf.json", its confLoader beginning
// at `cut`, and "input/" with every file of the day's input folder, the
// operations, resources, reports and cancellation file written anew).
// `day` is the day's plant folder (its "conf.json" and "input/") and
// `result` what the day's run wrote; `cut` is "%Y-%m-%d %H:%M:%S"; `tag`
// names the pieces frozen here ("<operation>-<tag>-<n>").
NextDay cutIntoNextDay(const std::string& day, const Json::Value& result, const std::string& cut, unsigned seed,
                       const std::string& tag, const std::string& folder);

}  // namespace plancheck
