#pragma once

namespace aps {

// Where work may begin inside a resource's calendar: anywhere in a free
// stretch, or only where a shift begins (for work that must start with a
// shift, such as a furnace load).
struct TheWayToGetTimeBlockEnum {
  enum Type {
    anywhere = 0,
    shiftBeginTime = 1,
  };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 2;
};

}  // namespace aps
