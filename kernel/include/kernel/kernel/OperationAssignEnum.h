#pragma once

namespace aps {

// How a run places work by default: behind what a resource already runs
// ("Last") or in the earliest free time ("EarliestAvailable"). The words are
// those of the configuration files.
struct OperationAssignEnum {
  enum Type { Last = 0, EarliestAvailable = 1 };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 2;
};

}  // namespace aps
