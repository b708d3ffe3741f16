// Products and material lines as the input files give them: defaults,
// required keys with their key paths, optional settings that must stay unset.
#include "kernel/obj/AltInfo.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/ProductExtra.h"
#include "kernel/obj/Spec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "specs/RegisterSpecClasses.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using testsupport::decodeInto;
using testsupport::parseJson;
using testsupport::thrownBy;

using specs::registerSpecClasses;

// Decodes JSON text into a default-constructed record. Members whose keys are left out therefore
// show either what the constructor set or what the binding fills in. An exception from decodeInto
// passes straight through, which the error tables below rely on.
template <class T>
T productDecoded(const std::string& text) {
  T record;
  decodeInto(parseJson(text), record);
  return record;
}

TEST(ProductBinding, DefaultsOfAMinimalProduct) {
  // Gives just the two keys that a product can't do without; leaving out either one is an error,
  // as the table of error cases shows.
  const aps::Product product = productDecoded<aps::Product>(R"({"productId": "P1", "type": "RawMaterial"})");
  EXPECT_EQ(product.productId, "P1");
  EXPECT_EQ(product.type, aps::Product::TypeEnum::RawMaterial);
  EXPECT_EQ(product.priority, 0);
  EXPECT_EQ(product.productCode, "");
  EXPECT_EQ(product.stockingPointId, "");
  // Decoding fills productSeries with an empty string when the key is absent, so the pointer is
  // set. It is asserted first because the next line dereferences it.
  ASSERT_TRUE(product.productSeries);
  EXPECT_EQ(*product.productSeries, "");
  EXPECT_FALSE(product.extra);
  EXPECT_TRUE(product.spec.empty());
}

// Differs from the decoded minimal product in one place: without decoding, productSeries stays
// null. Code that reads it must test the pointer unless the product came from input.
TEST(ProductBinding, AProductMadeWithoutInputHasTheDefaults) {
  const aps::Product product;
  EXPECT_EQ(product.type, aps::Product::TypeEnum::SemiFinishedProduct);
  EXPECT_FALSE(product.productSeries);
  EXPECT_FALSE(product.extra);
}

TEST(ProductBinding, EveryKeyOfAFullProduct) {
  // Each spec element is created by its class name, so strSpec and numSpec must be registered
  // before decoding. Tests may run singly, so each one that needs them makes this call itself.
  registerSpecClasses();
  // productName is accepted without error although no member is checked for it, whereas a key the
  // binding doesn't know, such as weight in the error table, is refused.
  const aps::Product product = productDecoded<aps::Product>(R"({
    "productId": "P1", "priority": 4, "productCode": "C1", "productName": "dropped",
    "productSeries": "S", "stockingPointId": "SP", "type": "FinishedProduct",
    "extra": {"creditRating": "A", "creditRatingCoeffi": 2, "miniProductionCycle": 1.5,
              "standardProductionCycle": 2.5, "baseResidenceTime": "01:30:00"},
    "spec": [{"strSpec": {"name": "width", "key": "b", "value": "x"}},
             {"numSpec": {"name": "color", "value": 3}},
             {"strSpec": {"name": "width", "key": "a", "value": "y"}}]})");
  EXPECT_EQ(product.priority, 4);
  EXPECT_EQ(product.productCode, "C1");
  EXPECT_EQ(*product.productSeries, "S");
  EXPECT_EQ(product.stockingPointId, "SP");
  EXPECT_EQ(product.type, aps::Product::TypeEnum::FinishedProduct);
  ASSERT_TRUE(product.extra);
  EXPECT_EQ(product.extra->creditRating, "A");
  EXPECT_EQ(product.extra->creditRatingCoeffi, 2);
  EXPECT_EQ(product.extra->miniProductionCycle, 1.5);
  EXPECT_EQ(product.extra->standardProductionCycle, 2.5);
  EXPECT_EQ(product.extra->baseResidenceTime, boost::posix_time::minutes(90));
  ASSERT_EQ(product.spec.size(), 3u);
  // The specs come out sorted by name and then key, not in input order: width/b, color, width/a
  // becomes color/, width/a, width/b. The color spec gives no key, so its key is empty and nothing
  // follows the slash.
  std::vector<std::string> order;
  for (const aps::Spec* s : product.spec) order.push_back(s->name + "/" + s->key);
  EXPECT_EQ(order, (std::vector<std::string>{"color/", "width/a", "width/b"}));
}

TEST(ProductBinding, ErrorsNameTheKeyPath) {
  registerSpecClasses();
  struct Case {
    const char* json;
    const char* what;
  };
  // Each text is the key path, a blank and the reason. Nested keys are joined with a dot, as in
  // extra.baseResidenceTime. An unknown key at the top level has an empty path, so its text begins
  // with the blank. The enum rows contain the mangled type name, so they hold for compilers that
  // use that mangling scheme.
  const std::vector<Case> cases = {
      {R"({"type": "RawMaterial"})", "productId not found"},
      {R"({"productId": "P1"})", "type not found"},
      {R"({"productId": "P1", "type": "Raw"})", "type N3aps7Product8TypeEnum4TypeE value is [Raw]"},
      {R"({"productId": "P1", "type": "RawMaterial", "extra": {"creditRating": "A", "creditRatingCoeffi": 2,
          "miniProductionCycle": 1.5, "standardProductionCycle": 2.5}})",
       "extra.baseResidenceTime not found"},
      {R"({"productId": "P1", "type": "RawMaterial", "extra": {"creditRating": "A", "creditRatingCoeffi": 2,
          "miniProductionCycle": 1.5, "standardProductionCycle": 2.5, "baseResidenceTime": "soon"}})",
       "extra.baseResidenceTime cant not parse [soon] as duration"},
      {R"({"productId": "P1", "type": "RawMaterial", "spec": [{"colour": {"name": "c"}}]})",
       "spec colour miss register"},
      {R"({"productId": "P1", "type": "RawMaterial", "weight": 3})", " unknown json key:[weight]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Checks that something was thrown as well as the text, so a row that decodes without
    // complaint fails plainly.
    const auto thrown = thrownBy([&] { productDecoded<aps::Product>(c.json); });
    EXPECT_TRUE(thrown.thrown);
    EXPECT_EQ(thrown.what, c.what);
  }
}

// The three optional settings of an input line stay null, so a caller can tell "not given" from
// any given value. The two flags default to true: a line counts as a main one unless the input
// says otherwise.
TEST(MaterialLineBinding, DefaultsLeaveOptionalSettingsUnset) {
  const aps::InputProduct input = productDecoded<aps::InputProduct>(R"({"productId": "M1"})");
  EXPECT_TRUE(input.mainPart);
  EXPECT_EQ(input.stockingPointId, "");
  EXPECT_FALSE(input.altInfo);
  EXPECT_FALSE(input.minTimeConstraint);
  EXPECT_FALSE(input.connType);

  const aps::OutputProduct output = productDecoded<aps::OutputProduct>(R"({"productId": "M2"})");
  EXPECT_TRUE(output.mainProduct);
  EXPECT_FALSE(output.minTimeConstraint);
}

TEST(MaterialLineBinding, EveryKeyOfFullLines) {
  const aps::InputProduct input = productDecoded<aps::InputProduct>(R"({"productId": "M1", "stockingPointId": "S",
      "mainPart": false, "altInfo": {"altPartGroup": "G", "altRate": 0.5},
      "minTimeConstraint": "00:10:00", "connType": "SSEE"})");
  EXPECT_FALSE(input.mainPart);
  EXPECT_EQ(input.stockingPointId, "S");
  ASSERT_TRUE(input.altInfo);
  EXPECT_EQ(input.altInfo->altPartGroup, "G");
  // The rate is a float; 0.5 has an exact binary form, so the expected value carries no rounding
  // of its own.
  EXPECT_FLOAT_EQ(input.altInfo->altRate, 0.5f);
  ASSERT_TRUE(input.minTimeConstraint);
  EXPECT_EQ(*input.minTimeConstraint, boost::posix_time::minutes(10));
  ASSERT_TRUE(input.connType);
  EXPECT_EQ(*input.connType, aps::IOperation::ConnTypeEnum::SSEE);

  const aps::OutputProduct output =
      productDecoded<aps::OutputProduct>(R"({"productId": "M2", "mainProduct": false, "minTimeConstraint": "00:00:00"})");
  EXPECT_FALSE(output.mainProduct);
  // A duration of 00:00:00 is a given value: the pointer is set and points to zero. Treating zero
  // as absent would lose the difference from the unset case above.
  ASSERT_TRUE(output.minTimeConstraint);
  EXPECT_EQ(*output.minTimeConstraint, boost::posix_time::time_duration(0, 0, 0));
}

TEST(MaterialLineBinding, ErrorsNameTheKeyPath) {
  struct Case {
    const char* json;
    const char* what;
  };
  // altInfo as a whole may be left out, but once it is given both of its keys are required, and
  // the error carries the altInfo prefix. An empty group or a zero rate is not filled in silently.
  const std::vector<Case> cases = {
      {R"({"mainPart": true})", "productId not found"},
      {R"({"productId": "M1", "altInfo": {"altRate": 1}})", "altInfo.altPartGroup not found"},
      {R"({"productId": "M1", "altInfo": {"altPartGroup": "G"}})", "altInfo.altRate not found"},
      {R"({"productId": "M1", "connType": "AFTER"})",
       "connType N3aps10IOperation12ConnTypeEnum4TypeE value is [AFTER]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(thrownBy([&] { productDecoded<aps::InputProduct>(c.json); }).what, c.what);
  }
  EXPECT_EQ(thrownBy([] { productDecoded<aps::OutputProduct>(R"({"mainProduct": true})"); }).what, "productId not found");
}

}  // namespace
