// The legacy dispatcher with no library, and the prototype counters.
#include <gtest/gtest.h>

#include "catalogue/LegacyDispatcher.h"
#include "model/testing/CatalogueDb.h"

using catalogue::TLibraryInfo;
using catalogue::TMaterialsLegacyDataDispatcher;
using catalogue::TPrototypeCounter;

// Checks the dispatcher that answers what may be done to the classification tree, and the counters
// kept on the tree's nodes. A dispatcher makes itself current while it lives and takes its
// permissions from the flags of the library named in CurrentLibrary; without one it permits
// nothing, yet refuses no value. The counter test moves one leaf through its states and compares
// both ancestors after each step.
TEST(LegacyDispatcher, WithoutALibraryNothingIsAllowedAndNoValueRefused) {
  TMaterialsLegacyDataDispatcher d;
  EXPECT_EQ(catalogue::CurrentLegacyDispatcher(), &d);
  EXPECT_FALSE(d.IsLoaded());
  EXPECT_FALSE(d.CanCreateNode() || d.CanCreateLeaf() || d.CanUpdateNode() || d.CanUpdateLeaf() ||
               d.CanDeleteNode() || d.CanDeleteLeaf());
  // The preset text shows that an accepted value leaves the error argument untouched.
  QString error = "before";
  EXPECT_TRUE(d.CheckValue("ExternalProp", "any value", error, "K1"));
  EXPECT_EQ(error, "before");
  EXPECT_FALSE(d.CanAddObject("ClassificationLeaf", "P1"));
  d.ExecuteCommand("Close", {}, 0);
  EXPECT_EQ(d.LibraryInfo.GetFilters(), nullptr);
  EXPECT_EQ(catalogue::MakeExtKeyID("123"), "EK_123");
  EXPECT_EQ(catalogue::FindCurrentClassificationLeaf(nullptr), nullptr);
}

TEST(LegacyDispatcher, CapabilitiesAreTheBitsOfTheCurrentLibrary) {
  TMaterialsLegacyDataDispatcher d;
  d.LibraryInfo.Add("LIB").Flags = (1 << 0) | (1 << 3) | (1 << 4) | (1 << 6);
  // Adding the same name again returns the existing entry, so the flags set above survive.
  d.LibraryInfo.Add("LIB").Filters.push_back({"Сталь", true});
  EXPECT_EQ(d.LibraryInfo.GetFlags(), 0) << "no current library yet";
  d.LibraryInfo.CurrentLibrary = "LIB";
  const bool answers[] = {d.CanCreateNode(), d.CanCreateLeaf(), d.CanUpdateNode(),
                          d.CanUpdateLeaf(), d.CanDeleteNode(), d.CanDeleteLeaf()};
  // Bits 0, 3, 4 and 6 are set. The delete pair lies above the skipped bit, so CanDeleteLeaf reads
  // bit 6 and CanDeleteNode stays false.
  const bool expected[] = {true, false, false, true, false, true};  // bit 4 is not used
  for (int i = 0; i < 6; ++i) EXPECT_EQ(answers[i], expected[i]) << i;
  ASSERT_NE(d.LibraryInfo.GetFilters(), nullptr);
  EXPECT_EQ(d.LibraryInfo.GetFilters()->size(), 1u);
  d.LibraryInfo.Clear();
  EXPECT_EQ(d.LibraryInfo.GetFlags(), 0);
}

TEST(LegacyDispatcher, NoneIsCurrentAfterItIsFreed) {
  { TMaterialsLegacyDataDispatcher d; }
  EXPECT_EQ(catalogue::CurrentLegacyDispatcher(), nullptr);
}

TEST(PrototypeCounter, AncestorsCountLeavesWithAndWithoutPrototype) {
  cattest::CatalogueDb c;
  c.sys = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
  auto* top = c.make<TClassificationNode>();
  auto* middle = c.make<TClassificationNode>();
  top->Get_partsG().Add(middle);
  auto* leaf = c.make<TClassificationLeaf>();
  middle->Get_partsM().Add(leaf);
  // A non-zero status makes it visible that the counter resets it to 0.
  for (auto* n : {top, middle}) n->Set_Status(5);
  const auto counts = [&](TClassificationNode* n) {
    return std::tuple(n->Get_CntWithPrototype(), n->Get_CntWithOutPrototype(), n->Get_Status());
  };

  // The leaf already hangs below middle, because the counter gets only the leaf and must reach the
  // ancestors from it.
  TPrototypeCounter::AddLeaf(leaf);
  for (auto* n : {top, middle}) EXPECT_EQ(counts(n), std::tuple(0, 1, 0));
  TPrototypeCounter::SetPrototype(leaf, c.make<TMaterial>("Сталь 20"));
  for (auto* n : {top, middle}) EXPECT_EQ(counts(n), std::tuple(1, 0, 0));
  auto* other = c.make<TMaterial>("Сталь 45");
  // Replacing a prototype must not count the leaf twice: the pair stays at 1 and 0.
  TPrototypeCounter::SetPrototype(leaf, other);
  EXPECT_EQ(leaf->Get_protoType(), other);
  for (auto* n : {top, middle}) EXPECT_EQ(counts(n), std::tuple(1, 0, 0)) << "one prototype replaced another";
  // A null prototype moves the leaf back to the count without one.
  TPrototypeCounter::SetPrototype(leaf, nullptr);
  for (auto* n : {top, middle}) EXPECT_EQ(counts(n), std::tuple(0, 1, 0));
  TPrototypeCounter::RemoveLeaf(leaf);
  for (auto* n : {top, middle}) EXPECT_EQ(counts(n), std::tuple(0, 0, 0));
}
