#pragma once

#include <set>

namespace aps {

class Resource;

// The resources a placement must keep, when it re-plans something already
// placed: candidates on other resources are not offered. A null main
// resource or an empty tool set restricts nothing. The caller owns it.
struct AssignedResources {
  Resource* mainResource = nullptr;
  std::set<Resource*> toolResources;
  // The placement books the tools of `toolResources` and no other, none
  // when the set is empty: work placed again exactly on the resources it
  // stood on (a frozen piece may stand on its main resource alone).
  bool exactTools = false;
};

}  // namespace aps
