#pragma once

#include <cstdint>
#include <string>

namespace algorithm {

// Whether the greedy solver's population can fit in memory at all, judged
// before anything is allocated, so that a setting such as
// "solutionCount": 1000000000 is refused by name instead of ending the
// process half way.
//
// A round holds at most solutionCount x (1 + 2 x intersectCountForNode)
// scored plans at once: the population, plus two children per partner draw
// of each member (the next generation is reserved for exactly that). Every
// plan owns its own individual, and every individual holds one gene and one
// copied operation object per re-planned sub-operation. The bound counts
// only those objects themselves (no schedules, lists, plans per resource or
// pool overhead), so it is well below what a run really takes, and it
// refuses only settings that cannot fit whatever the plant: the figure is
// a floor, the limit a ceiling (the address-space and data limits of the
// process, its cgroup's memory limit, and the machine's memory and swap,
// the smallest that is set). A setting it passes can still run out of
// memory; that ends as an error naming the module (Module::process).
class PopulationMemory {
 public:
  // Plans a round can hold; saturates at UINT64_MAX.
  static std::uint64_t plansAtOnce(std::uint64_t solutionCount, std::uint64_t intersectCountForNode);
  // Bytes those plans take at least with `operations` re-planned sub-operations; saturates.
  static std::uint64_t bytesAtLeast(std::uint64_t plans, std::uint64_t operations);
  // The most memory this process may take, in bytes.
  static std::uint64_t limit();
  // Empty when the population fits; otherwise why not, in words ("needs at
  // least ... MiB for ... plans of ... operations, more than the ... MiB
  // this process may use").
  static std::string refusal(std::uint64_t solutionCount, std::uint64_t intersectCountForNode,
                             std::uint64_t operations, std::uint64_t limit);
};

}  // namespace algorithm
