#include "tbq_version.h"

#include "buildinfo/BuildInfo.h"

std::string tbq_version() {
  return std::string("scheduler commit: ") + buildinfo::commitId() + ", branch: " + buildinfo::branch() +
         ", commit date: " + buildinfo::commitDate() + ", build date: " + buildinfo::buildDate();
}
