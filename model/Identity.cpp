// Identity of catalogue objects: object identifiers and database numbers.
#include "model/Identity.h"

#include <QUuid>

#include "model/MaterialClasses_classes.h"

namespace model {

QString NewObjectID() { return QLatin1Char('V') + QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

int NextTemporaryBoldID() {
  // Lives from start to end of the process; numbers are not reused.
  static int counter = 0;
  return --counter;
}

}  // namespace model

// No dependencies: computed once, and again only after CompleteUpdate marks
// it out of date.
void TBusinessClassesRoot::Derive_BoldID(bo::DerivedMember& member, bo::Subscriber&) {
  if (isNew())
    member.setValue(model::NextTemporaryBoldID());
  else
    member.setValue(dbIdText().toInt());
}

void TBusinessClassesRoot::ReverseDerive_BoldID(bo::DerivedMember&) {}

QString TBusinessClassesRoot::GetObjectID() { return QString(); }

// Made on the first read and kept for the process; never stored.
void TCodificationNamedObject::Derive_ObjectID(bo::DerivedMember& member, bo::Subscriber&) {
  if (member.value().toString().isEmpty()) member.setValue(model::NewObjectID());
}

void TCodificationNamedObject::ReverseDerive_ObjectID(bo::DerivedMember&) {}

void TCodificationAttributeItem::Derive_ObjectID(bo::DerivedMember& member, bo::Subscriber&) {
  if (member.value().toString().isEmpty()) member.setValue(model::NewObjectID());
}

void TCodificationAttributeItem::ReverseDerive_ObjectID(bo::DerivedMember&) {}

void TClassificationObject::Derive_ObjectID(bo::DerivedMember& member, bo::Subscriber&) {
  member.setValue(QStringLiteral("EK_") + Get_ExtKey());
}
