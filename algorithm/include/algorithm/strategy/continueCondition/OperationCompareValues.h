#pragma once

#include <string>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/SpecKey.h"
#include "objweave/Object.h"

namespace aps {
class Operation;
}

namespace objweave {
class Binder;
}

namespace algorithm {

// How well a waiting operation would follow the one a resource has just run,
// as one number: 0 is best, a larger value is less preferred, a negative one
// rules the candidate out or ranks it last. The resource-led solver and the
// customer continue rules compare candidates by lists of these values, so
// each kind answers one question only and keeps no state while asked (any
// worker thread may ask). Input that lacks a work order or product gives "no
// match" rather than failing: one incomplete record must not stop a run.
class OperationCompareValueBase : public objweave::Object {
 public:
  // The candidate first, then the operation it would follow.
  struct Parameter {
    const aps::Operation* first = nullptr;
    const aps::Operation* second = nullptr;
  };

  virtual double getValue(const Parameter& parameter) const = 0;
  virtual void setBind(objweave::Binder* binder, bool decoding);

  // Whether a mismatch only ranks the candidate lower (1) instead of ruling
  // it out (-1).
  bool slackAllowed = false;

 protected:
  double mismatch() const { return slackAllowed ? 1.0 : -1.0; }
};

// "sameProduct": both work orders make the same product.
class OperationCompareValueForSameProduct : public OperationCompareValueBase {
 public:
  double getValue(const Parameter& parameter) const override;
};

// "specProduct": the candidate's work order makes the configured product;
// what ran before does not matter.
class OperationCompareValueForSpecProduct : public OperationCompareValueBase {
 public:
  double getValue(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::string productCode;
};

// "numSpec": a numeric spec of the two work orders. Without slack the values
// must be equal; with slack (the default) the value is their distance, or
// the signed difference when a "direction" is given ("ASC": candidate minus
// predecessor, any other text the reverse). A pair that cannot be measured
// is as far away as possible.
class OperationCompareValueForNumSpec : public OperationCompareValueBase {
 public:
  OperationCompareValueForNumSpec();
  double getValue(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  boost::shared_ptr<aps::SpecKey> spec;
  boost::shared_ptr<std::string> direction;
};

// "strSpec": rules out a candidate that would end a run of work orders
// carrying the configured spec value (the predecessor has it, the candidate
// not). Only the spec's name and the value are looked at.
class OperationCompareValueForStrSpec : public OperationCompareValueBase {
 public:
  double getValue(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  aps::SpecKey spec;
  bool allowed = true;
  Json::Value value;
};

// "sameProductForDemand": the two operations continue well when the steps
// that feed them (their placed routing predecessors) made the same product.
// "selectStrategy" picks which feeding step stands for an operation: the one
// that begins earliest, or the one that begins latest.
class OperationCompareValueBySameProductForDemand : public OperationCompareValueBase {
 public:
  double getValue(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::string selectStrategy = "earliest";
};

}  // namespace algorithm
