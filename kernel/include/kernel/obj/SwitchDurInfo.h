#pragma once

#include <limits>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/SwitchBase.h"

namespace objweave {
class Binder;
}

namespace aps {

// The kinds of switch-over a record stands for; the words are those of the
// input files. A word that is none of them reads as CLEANING_DISINFECTION.
struct SwitchTypeEnum {
  enum Type {
    CLEANING_DISINFECTION = 0,
    CLEANING_ACCESSORIES = 1,
    TOOLS = 2,
    SPECIAL = 3,
  };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 4;
};

// One record of the product, tool or specification switch-over files: the
// switch-over between an earlier schedule matching "prev" and a later one
// matching "next" on the resources it is filed for. The record key (the two
// sides' keys joined) is worked out once while binding, because the tables
// search exact product records by it. Records are shared between the holders
// of every resource they are filed for and never changed after loading.
//
// setBind is defined for Switch4Product, Switch4Tool and Switch4Spec only.
template <class T>
class SwitchDurInfo {
 public:
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<std::string> resourceGroupId;
  std::string resourceId;
  int priority = std::numeric_limits<int>::max();
  T prev;
  T next;
  SwitchTypeEnum::Type type = SwitchTypeEnum::CLEANING_DISINFECTION;
  std::string key;
};

// A record of the union-specification file: several specifications compared
// at once, with switch-over parts that apply under conditions ("effective")
// which the union-spec calculator reads. Unlike the other records it has no
// default rank: the plant must state one.
class SwitchDurInfoForSpecV2 {
 public:
  // One compared specification and the values the earlier and the later
  // schedule must show.
  struct Spec {
    std::string key;
    std::string name;
    std::string prev;
    std::string next;
    void setBind(objweave::Binder* binder, bool decoding);
  };

  // A switch-over part and the condition under which it applies.
  class SwitchInfo : public SwitchBase {
   public:
    void setBind(objweave::Binder* binder, bool decoding);
    std::string effective;
  };

  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<std::string> resourceGroupId;
  std::string resourceId;
  int priority = 0;
  SwitchTypeEnum::Type type = SwitchTypeEnum::CLEANING_DISINFECTION;
  std::vector<Spec> specs;
  std::vector<SwitchInfo> switchInfos;
};

}  // namespace aps
