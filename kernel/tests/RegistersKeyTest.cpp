/*
 * Checks fourteen register keys in three ways: each has the exact text that configurations use, no
 * two share a text, and each appears in RegistersKey::ALL. One table of key addresses and expected
 * texts drives the checks, so a new key needs a row here to be covered.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/kernel/RegistersKey.h"

namespace {

TEST(RegistersKey, EachKeyHasItsConfigurationText) {
  using aps::RegistersKey;
  // Stores the address of each key rather than a copy, because membership in ALL is checked by
  // address.
  const std::vector<std::pair<const std::string*, std::string>> keys = {
      {&RegistersKey::PRE_PROCESS, "Pre Process"},
      {&RegistersKey::POST_PROCESS, "Post Process"},
      {&RegistersKey::ASSIGN_HELPER, "Split Strategy"},
      {&RegistersKey::CACHE_FOR_OPERATION_SELECTION, "Cache For Operation Selection"},
      {&RegistersKey::BATCH_LIMIT_RULE, "Batch Limit Rule"},
      {&RegistersKey::MODULE, "Module"},
      {&RegistersKey::SPEC_REQUEST, "Spec Request"},
      {&RegistersKey::SPEC, "Spec"},
      {&RegistersKey::OPERATION_COMPARE, "Operation Compare Strategy"},
      {&RegistersKey::RESOURCE_COMPARE, "Resource Compare Strategy"},
      {&RegistersKey::ASSIGN_STRATEGY, "Assign Strategy"},
      {&RegistersKey::CONTINUOUES_STRATEGY, "Continuous Strategy"},
      {&RegistersKey::EVALUATION_FUNCTION_STRATEGY, "Evaluation Function Strategy"},
      {&RegistersKey::COUNTERS, "Counters"},
  };
  std::set<std::string> distinct;
  for (const auto& key : keys) {
    EXPECT_EQ(key.second, *key.first);
    distinct.insert(*key.first);
  }
  EXPECT_EQ(keys.size(), distinct.size()) << "two families would share one register";
  // The census programs walk the registers by this list: a key missing from
  // it leaves its register out of every census.
  std::set<const std::string*> listed(RegistersKey::ALL.begin(), RegistersKey::ALL.end());
  // Fails when one address is repeated in ALL. Keys in ALL that have no row above are not
  // reported.
  EXPECT_EQ(RegistersKey::ALL.size(), listed.size()) << "a key listed twice";
  for (const auto& key : keys) EXPECT_EQ(1u, listed.count(key.first)) << key.second << " is not in RegistersKey::ALL";
}

}  // namespace
