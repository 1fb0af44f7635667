// Hand-written hooks, derivations and operations of the test model.
#include "platform/objsys/TestClasses_classes.h"
#include "platform/objsys/tests/model/TestModelProbe.h"

namespace testmodel {
Probe& probe() {
  static Probe p;
  return p;
}
}  // namespace testmodel

using testmodel::probe;

void TTestRoot::CompleteCreate() {
  DirtyStatus = 0;
  probe().log << QStringLiteral("TestRoot");
}

void TTestRoot::PrepareDelete() { probe().log << QStringLiteral("PrepareDelete %1").arg(classInfo().name); }

void TNamed::CompleteCreate() {
  TTestRoot::CompleteCreate();
  // The model's initial value is there before the hooks run.
  probe().log << QStringLiteral("Named Code=%1").arg(Get_Code());
  Set_Name(QStringLiteral("new"));
}

void TNamed::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  ++probe().displayNameRuns;
  subscriber.subscribeMember(this, kName);
  subscriber.subscribeMember(this, kCode);
  member.setValue(Get_Name() + QStringLiteral(" (") + Get_Code() + QStringLiteral(")"));
}

void TLeaf::CompleteCreate() {
  TNamed::CompleteCreate();
  probe().log << QStringLiteral("Leaf");
}

void TLeaf::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kName);
  member.setValue(QStringLiteral("Leaf ") + Get_Name());
}

// An in-memory flag: keeps what was assigned.
void TLeaf::Derive_Marker(bo::DerivedMember&, bo::Subscriber&) {}

void TLeaf::ReverseDerive_Marker(bo::DerivedMember&) { ++probe().markerReverseRuns; }

void TNode::Derive_PartCount(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  ++probe().partCountRuns;
  subscriber.subscribeMember(this, kparts);
  member.setValue(Get_parts().Count());
}

QString TNode::Describe(const QString& prefix) { return prefix + Get_Name(); }

// An in-memory link: keeps the object assigned.
void TDoc::Derive_favourite(bo::DerivedMember&, bo::Subscriber&) {}

void TDoc::ReverseDerive_favourite(bo::DerivedMember& member) {
  probe().log
      << QStringLiteral("favourite %1").arg(member.object() ? member.object()->classInfo().name : "none");
}
