#include "kernel/obj/Operation.h"

namespace aps {

const char* Operation::StatusEnum::enum_str_info[] = {"locked",     "planned",  "unplanned", "feedback",
                                                      "timeToPlan", "complete", "processing"};

Operation::~Operation() = default;

std::vector<boost::shared_ptr<Operation>> Operation::getGroupMembers() const { return {}; }

}  // namespace aps
