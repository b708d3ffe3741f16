#pragma once

namespace aps {

// Which way a run plans: forwards from the earliest times ("Positive") or
// backwards from the latest ("Reverse"). The words are those of the
// configuration files.
struct DirectionEnum {
  enum Type { Positive = 0, Reverse = 1 };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 2;
};

}  // namespace aps
