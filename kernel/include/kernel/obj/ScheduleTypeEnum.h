#pragma once

namespace aps {

// The kinds of schedule: a whole placement of an operation and the work
// pieces it is made of. Resources list, by these words, which pieces they take
// part in, and operations size a piece by its kind, so the words are part of
// the configuration vocabulary.
struct ScheduleTypeEnum {
  enum Type {
    none = 0,
    dummySchedule = 1,
    operationSchedule = 2,
    processSchedule = 3,
    setupSchedule = 4,
    cleanupSchedule = 5,
    bufferSchedule = 6,
    workSchedule = 7,
  };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 8;
};

}  // namespace aps
