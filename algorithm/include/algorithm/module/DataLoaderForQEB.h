#pragma once

#include "algorithm/module/Data4QEBPlastic.h"

namespace algorithm {

// "dataLoaderForQEB": the sheet-metal site's step after the standard data
// loader. It locks the operations of the locked-sequences file exactly as
// the plastics step does (same key, same file). Its switch preparation
// differs: pairs are worked out from the product-id and spec tables (the
// larger answer wins), and placements then read those pairs and still ask
// the tool tables, which depend on the tools a placement takes.
class DataLoaderForQEB : public Data4QEBPlastic {
 public:
  static const char* ClassName() { return "dataLoaderForQEB"; }

 protected:
  boost::shared_ptr<aps::ISwitchingTimeCalculator> makePairCalculator() const override;
  boost::shared_ptr<aps::ISwitchingTimeCalculator> makePlacementCalculator() const override;
};

}  // namespace algorithm
