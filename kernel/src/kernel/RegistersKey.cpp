/*
 * Defines the texts that name the kernel's class registers, plus a table of pointers to them for
 * code that walks the whole set. Other code passes these constants to RegistersManager to get a
 * register, as the counter loading does.
 */
#include "kernel/kernel/RegistersKey.h"

// The kernel's registration groups live in other translation units, whose
// initialisation order the linker decides; the keys carry the earliest
// priority so they exist before any of those groups runs.
#define APS_REGISTERS_KEY __attribute__((init_priority(101)))

namespace aps {

// With GCC, 101 is the lowest priority open to programs, as smaller numbers are reserved for the
// implementation.
const std::string RegistersKey::PRE_PROCESS APS_REGISTERS_KEY = "Pre Process";
const std::string RegistersKey::POST_PROCESS APS_REGISTERS_KEY = "Post Process";
// The text does not follow the constant's name, so searching for one will not find the other.
const std::string RegistersKey::ASSIGN_HELPER APS_REGISTERS_KEY = "Split Strategy";
const std::string RegistersKey::CACHE_FOR_OPERATION_SELECTION APS_REGISTERS_KEY = "Cache For Operation Selection";
const std::string RegistersKey::BATCH_LIMIT_RULE APS_REGISTERS_KEY = "Batch Limit Rule";
const std::string RegistersKey::MODULE APS_REGISTERS_KEY = "Module";
const std::string RegistersKey::SPEC_REQUEST APS_REGISTERS_KEY = "Spec Request";
const std::string RegistersKey::SPEC APS_REGISTERS_KEY = "Spec";
const std::string RegistersKey::OPERATION_COMPARE APS_REGISTERS_KEY = "Operation Compare Strategy";
const std::string RegistersKey::RESOURCE_COMPARE APS_REGISTERS_KEY = "Resource Compare Strategy";
const std::string RegistersKey::ASSIGN_STRATEGY APS_REGISTERS_KEY = "Assign Strategy";
const std::string RegistersKey::CONTINUOUES_STRATEGY APS_REGISTERS_KEY = "Continuous Strategy";
const std::string RegistersKey::EVALUATION_FUNCTION_STRATEGY APS_REGISTERS_KEY = "Evaluation Function Strategy";
const std::string RegistersKey::COUNTERS APS_REGISTERS_KEY = "Counters";

// Stores addresses, not copies, so the table does not depend on the strings being constructed
// first. A new key needs an entry here and a larger size; a size raised without an entry leaves a
// null pointer at the end.
const std::array<const std::string*, 14> RegistersKey::ALL = {
    &MODULE,          &BATCH_LIMIT_RULE, &CONTINUOUES_STRATEGY, &EVALUATION_FUNCTION_STRATEGY, &OPERATION_COMPARE,
    &POST_PROCESS,    &RESOURCE_COMPARE, &COUNTERS,             &ASSIGN_STRATEGY,              &PRE_PROCESS,
    &SPEC,            &ASSIGN_HELPER,    &SPEC_REQUEST,         &CACHE_FOR_OPERATION_SELECTION};

}  // namespace aps
