// A test plug-in that takes and returns objects of a pooled type, so the test
// binary can check that both sides use one pool and one count per type.
#include <cstdint>

#include "../probe/PooledProbe.h"
#include "kernel/obj/ObjectPool.h"

extern "C" void poolPluginMake(boost::shared_ptr<probe::PooledProbe>* out) {
  *out = aps::TBQ_SharedNew<probe::PooledProbe>();
  (*out)->text = "made by the plug-in";
}

extern "C" bool poolPluginRelease(probe::PooledProbe* object) {
  return aps::ObjectPool<probe::PooledProbe>::free(object);
}

extern "C" std::uint64_t poolPluginLiveCount() { return aps::ObjectPool<probe::PooledProbe>::liveCount(); }
