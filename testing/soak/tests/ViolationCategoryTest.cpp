#include "ViolationCategory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The checker's lines on a resource's load, each with the category the
// soak's table files it under: a load over what the resource holds at a
// time, counted in pieces or in units, is one kind of fault.
TEST(ViolationCategory, EveryLoadOverWhatAResourceHoldsIsCapacity) {
  const struct {
    std::string line;
    std::string category;
  } rows[] = {
      {"resource PAR: 3 pieces at 2026-01-05 09:30:00, at most 2: G1 processSchedule", "capacity"},
      {"resource PAR: 20.000000 units at 2026-01-05 11:00:00, at most 15.000000 (SUM_LIMIT)", "capacity"},
      {"resource R1: WO-1-S0 processSchedule [2026-01-05 00:00:00, 2026-01-05 02:00:00) overlaps WO-1-S1 "
       "processSchedule [2026-01-05 01:00:00, 2026-01-05 03:00:00)",
       "overlap"},
      {"resource R9: a check the table does not know", "other: resource R9:"},
  };
  for (const auto& row : rows) EXPECT_EQ(soak::categoryOf(row.line), row.category) << row.line;
}

}  // namespace
