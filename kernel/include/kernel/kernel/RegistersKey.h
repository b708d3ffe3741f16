#pragma once

#include <array>
#include <string>

namespace aps {

// The keys under which the process-wide registry keeps each family's class
// register. They are part of the configuration contract: a class registered
// under one key is invisible to a lookup under another, so every deliverable
// must use these very objects rather than spelling the texts again. They are
// defined once, in the kernel library, and constructed ahead of every other
// static initialiser of the kernel, so the kernel's own registration groups
// and every library loaded after the kernel can rely on them.
struct RegistersKey {
  RegistersKey() = delete;

  static const std::string PRE_PROCESS;
  static const std::string POST_PROCESS;
  static const std::string ASSIGN_HELPER;
  static const std::string CACHE_FOR_OPERATION_SELECTION;
  static const std::string BATCH_LIMIT_RULE;
  static const std::string MODULE;
  static const std::string SPEC_REQUEST;
  static const std::string SPEC;
  static const std::string OPERATION_COMPARE;
  static const std::string RESOURCE_COMPARE;
  static const std::string ASSIGN_STRATEGY;
  static const std::string CONTINUOUES_STRATEGY;
  static const std::string EVALUATION_FUNCTION_STRATEGY;
  static const std::string COUNTERS;

  // Every key above, each once: the registers a census of the process walks.
  // Pointers to the keys are fixed before any initialiser runs, so the list
  // may be read as early as the keys themselves.
  static const std::array<const std::string*, 14> ALL;
};

}  // namespace aps
