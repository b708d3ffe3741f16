#pragma once

namespace aps {

class ApsContext;

// Base of the kernel objects that are configured first and completed later
// with the scheduling context they work on (the scheduling parameter, the
// operation selection strategy, the switching-time calculator, the assign
// helper). It carries no data; it only fixes the moment of completion.
class ApsObject {
 public:
  // Both out of line (the kernel holds the type information, so casts to
  // this base work for objects made in plug-ins); init does nothing here.
  virtual ~ApsObject();
  virtual void init(ApsContext* context);
};

}  // namespace aps
