#pragma once

namespace aps {

// The role a resource takes in an operation: the machine it runs on, or a
// tool that has to be free at the same time. The words are those of the
// resource and candidate records.
struct ResourceTypeEnum {
  enum Type {
    mainResource = 0,
    toolResource = 1,
  };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 2;
};

}  // namespace aps
