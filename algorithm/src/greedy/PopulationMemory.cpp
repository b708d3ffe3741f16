/*
 * Estimates the least memory a round of plans needs and words a refusal when that exceeds what the
 * process may use. refusal multiplies the number of plans held at once by the size of their
 * objects and compares the result with a limit passed in by the caller; limit() supplies the
 * smallest of several system bounds. Products and sums saturate at kNoLimit, which stands both for
 * an unbounded limit and for a count too large to hold.
 */
#include "algorithm/greedy/PopulationMemory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <fstream>
#include <limits>

#include "algorithm/greedy/OperationWithCode.h"
#include "algorithm/greedy/OperationWithCodeWrapper.h"
#include "algorithm/greedy/SolutionWithValue.h"
#include "kernel/obj/OperationWrapper.h"

namespace algorithm {

namespace {

const std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturatedProduct(std::uint64_t a, std::uint64_t b) {
  // Dividing tests for overflow before it can happen; the check for zero keeps the division valid.
  if (a != 0 && b > kNoLimit / a) return kNoLimit;
  return a * b;
}

std::uint64_t saturatedSum(std::uint64_t a, std::uint64_t b) { return a > kNoLimit - b ? kNoLimit : a + b; }

std::uint64_t softLimit(int resource) {
  struct rlimit value;
  if (getrlimit(resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) return kNoLimit;
  return static_cast<std::uint64_t>(value.rlim_cur);
}

// cgroup v2: "max" or a byte count; absent outside a container.
std::uint64_t cgroupLimit() {
  std::ifstream in("/sys/fs/cgroup/memory.max");
  std::uint64_t bytes = 0;
  // The word max does not parse as a number and a missing file yields nothing to read, so both
  // fall through to kNoLimit.
  if (in >> bytes) return bytes;
  return kNoLimit;
}

std::uint64_t machineMemory() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return kNoLimit;
  const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  return saturatedProduct(saturatedSum(info.totalram, info.totalswap), unit);
}

std::uint64_t mebibytes(std::uint64_t bytes) { return bytes / (1024 * 1024); }

}  // namespace

std::uint64_t PopulationMemory::plansAtOnce(std::uint64_t solutionCount, std::uint64_t intersectCountForNode) {
  // For 10 solutions and an intersect count of 3 this is 10 x (1 + 2 x 3) = 70 plans.
  return saturatedProduct(solutionCount, saturatedSum(1, saturatedProduct(2, intersectCountForNode)));
}

std::uint64_t PopulationMemory::bytesAtLeast(std::uint64_t plans, std::uint64_t operations) {
  // sizeof leaves out whatever these objects own on the heap, so the estimate is a lower bound.
  const std::uint64_t perPlan = sizeof(SolutionWithValue) + sizeof(OperationWithCodeWrapper);
  const std::uint64_t perOperation = sizeof(OperationWithCode) + sizeof(aps::OperationWrapper);
  return saturatedProduct(plans, saturatedSum(perPlan, saturatedProduct(operations, perOperation)));
}

std::uint64_t PopulationMemory::limit() {
  return std::min({softLimit(RLIMIT_AS), softLimit(RLIMIT_DATA), cgroupLimit(), machineMemory()});
}

std::string PopulationMemory::refusal(std::uint64_t solutionCount, std::uint64_t intersectCountForNode,
                                      std::uint64_t operations, std::uint64_t limit) {
  const std::uint64_t plans = plansAtOnce(solutionCount, intersectCountForNode);
  const std::uint64_t bytes = bytesAtLeast(plans, operations);
  // An empty string means the plans fit. With no known limit this always holds, even for a
  // saturated need.
  if (bytes <= limit) return std::string();
  const std::string plansText = plans == kNoLimit ? "more than 2^64" : std::to_string(plans);
  const std::string bytesText = bytes == kNoLimit ? "2^64 bytes" : std::to_string(mebibytes(bytes)) + " MiB";
  return "needs at least " + bytesText + " for the " + plansText + " plans of " + std::to_string(operations) +
         " operations a round holds (solutionCount x (1 + 2 x intersectCountForNode)), more than the " +
         std::to_string(mebibytes(limit)) + " MiB this process may use";
}

}  // namespace algorithm
