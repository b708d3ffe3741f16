#pragma once

#include <json/value.h>

namespace plancheck {

// Input sub-operations a planner hands back and the file that names them,
// drawn from a stream of their own so that every other draw of the seed
// stays as it was: on some plants a part of a backlog operation written as
// an input sub-operation without a fixed schedule (work the plan saved and
// the planner hands back), and an "operationsNeedCancelled.json" naming
// some frozen input sub-operations and each such part. Returns the file's
// list; an empty list means the plant writes no file.
Json::Value drawCancellations(unsigned seed, Json::Value& operations, const Json::Value& backlog);

}  // namespace plancheck
