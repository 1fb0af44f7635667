/*
 * Answers clients' questions about units of measurement by wrapping objects of the units model in
 * counted objects with a described interface. A call reaches a lambda in an interface table, which
 * casts the object, runs the C++ method and replies with a plain value or with an object's path
 * and data. TOrvando is the entry: it finds natures, entities and units, which lead on to further
 * items and collections. Its active flag is the gate to the model; RunCommand renews it, and the
 * methods that fill collections test it. Items are built on plain pointers, so the model must
 * outlive their use.
 */
#include "units_server/UOrvando.h"

#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"
#include "units_server/UDataModule.h"

namespace orvando {
namespace {

using com::Arg;
using com::Member;
using com::Ptr;

// Reply of a member that hands out an item: its path and its data.
QVariantList itemOut(const Ptr<TMeasurementItem>& p) {
  // A null pointer still fills both places of kItemOut, the second with a default ItemData, so the
  // reply keeps its declared shape.
  return {com::out(p), QVariant::fromValue(p ? p->Data() : ItemData{})};
}
// Reply of a member that hands out a collection: its path and its items' data.
QVariantList colOut(const Ptr<TMeasurementItemCol>& c) {
  // c must not be null. The members that call this pass a collection that com::make has just
  // built, empty at worst.
  return {com::out(c), QVariant::fromValue(c->DataList())};
}

// D-Bus type signatures. The letters follow the order in which TMeasurementUnit::Data fills the
// fields: five texts, the integer okeiCode, the double FromBasicFactor and two formula texts. A
// new field has to be added both here and in kColOut.
const QList<Arg> kItemOut{{"Value", "o"}, {"Data", "(sssssidss)"}};
const QList<Arg> kColOut{{"Value", "o"}, {"Items", "a(sssssidss)"}};

// The cast is unchecked, so a handler may sit only in the interface of the class it names or of
// one derived from it.
template <class T>
T& self(com::Object& o) {
  return static_cast<T&>(o);
}

com::Interface makeInterface(const CoClass& c, const QString& kind) {
  com::Interface i;
  i.name = interfaceOf(c);
  i.kind = kind;
  // The identifiers of the type library, for traceability.
  i.annotations = {{com::interfaceName("Automation.IID"), QString::fromLatin1(c.iid)},
                   {com::interfaceName("Automation.CLSID"), QString::fromLatin1(c.clsid)},
                   {com::interfaceName("Automation.ProgID"), progId(c)}};
  return i;
}

// ID, Name and Description, which every item interface repeats.
void addItemMembers(com::Interface& i) {
  // Turns a getter into a handler. The member pointer is captured by value, so the handler stays
  // usable after this function has returned.
  auto text = [](QString (TMeasurementItem::*get)() const) {
    return [get](com::Object& o, const QVariantList&) -> QVariantList {
      return {(self<TMeasurementItem>(o).*get)()};
    };
  };
  i.members.append({"ID", {}, {{"Value", "s"}}, text(&TMeasurementItem::ID)});
  i.members.append({"Name", {}, {{"Value", "s"}}, text(&TMeasurementItem::Name)});
  i.members.append({"Description", {}, {{"Value", "s"}}, text(&TMeasurementItem::Description)});
}

void addCollectionMembers(com::Interface& i) {
  i.members.append({"Count", {}, {{"Value", "i"}}, [](com::Object& o, const QVariantList&) -> QVariantList {
                      return {self<TMeasurementItemCol>(o).Count()};
                    }});
  i.members.append(
      {"Item", {{"Index", "i"}}, kItemOut, [](com::Object& o, const QVariantList& a) -> QVariantList {
         return itemOut(self<TMeasurementItemCol>(o).Item(a.at(0).toInt()));
       }});
}

// A null object makes an empty item. Model cannot be deduced from nullptr, so calls that pass it
// write out both template arguments.
template <class Item, class Model>
Ptr<Item> newItem(Model* object, const Ptr<TOrvando>& server) {
  return com::make<Item>(object, server);
}

// Evaluates a collection text on the context (null: the object system) and
// appends an item per object of the result, in its order.
template <class Item, class Model>
void fill(TMeasurementItemCol& col, bo::ObjectSystem& system, bo::BusinessObject* context, const char* text,
          const Ptr<TOrvando>& server) {
  const bo::ocl::Element r = bo::ocl::evaluate(system, context, QString::fromLatin1(text));
  // The cast does not check the class, so the text must yield objects of Model.
  for (bo::BusinessObject* o : r.objects) col.Add(newItem<Item>(static_cast<Model*>(o), server));
}

}  // namespace

// ---- TOrvando

TOrvando::TOrvando(TBDM& dm) : dm_(&dm) { RunCommand("GetState", QString()); }

// Two things must hold: the flag from the last RunCommand and a model in the data module now. A
// server object made before the model was loaded therefore behaves as empty until some command is
// sent.
TMeasurementSystem* TOrvando::System() const { return active_ ? dm_->System() : nullptr; }

// Any command, known or not, first renews the active flag; the second argument is not used.
// GETSTATE, in any mix of case, answers 0 for active, -1 for a failed opening and -2 for a failed
// activation. Other commands answer 0, the same number as the active state.
int TOrvando::RunCommand(const QString& Command, const QString&) {
  active_ = dm_->System() != nullptr;
  QString command = Command;
  // Raises only a to z, whatever the locale: 'g' gives 103 - 97 + 65 = 71, which is 'G'.
  for (QChar& c : command)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
  return command == "GETSTATE" ? dm_->State() : 0;
}

// Does not answer null: without an active model the collection is just empty. Its items are made
// during this call, in name order.
Ptr<TMeasurementNatureCol> TOrvando::MNatureCol() {
  auto col = com::make<TMeasurementNatureCol>(Ptr<TOrvando>(this));
  if (TMeasurementSystem* s = System())
    fill<TMeasurementNature, TMNature>(*col, s->System(), nullptr, "MNature.allInstances->orderby(name)",
                                       this);
  return col;
}

Ptr<TMeasurementUnitCol> TOrvando::MUnitCol() {
  auto col = com::make<TMeasurementUnitCol>(Ptr<TOrvando>(this));
  if (TMeasurementSystem* s = System())
    fill<TMeasurementUnit, TMUnit>(*col, s->System(), nullptr, "MUnit.allInstances->orderby(name)", this);
  return col;
}

// Without an active model the answer is an empty item too, which leaves null to mean that the
// model was searched and has no such ID.
Ptr<TMeasurementNature> TOrvando::MNature(const QString& ID) {
  TMeasurementSystem* s = System();
  if (!s) return newItem<TMeasurementNature, TMNature>(nullptr, this);
  // A look-up that fails answers an empty item, one that finds nothing null.
  TMNature* n = nullptr;
  try {
    n = FindNatureByID(s->System(), ID);
  } catch (const veltrano::Error&) {
    return newItem<TMeasurementNature, TMNature>(nullptr, this);
  }
  return n ? newItem<TMeasurementNature>(n, this) : nullptr;
}

// The look-up tries the natures before the sub-natures, so a nature's ID is answered here as well,
// wrapped as an entity. Empty and null mean the same as in MNature.
Ptr<TMeasurementEntity> TOrvando::MEntity(const QString& ID) {
  TMeasurementSystem* s = System();
  if (!s) return newItem<TMeasurementEntity, TMEntity>(nullptr, this);
  TMEntity* e = nullptr;
  try {
    e = FindEntityByID(s->System(), ID);
  } catch (const veltrano::Error&) {
    return newItem<TMeasurementEntity, TMEntity>(nullptr, this);
  }
  return e ? newItem<TMeasurementEntity>(e, this) : nullptr;
}

Ptr<TMeasurementUnit> TOrvando::MUnit(const QString& ID) {
  TMeasurementSystem* s = System();
  if (!s) return newItem<TMeasurementUnit, TMUnit>(nullptr, this);
  TMUnit* u = nullptr;
  try {
    u = FindUnitByID(s->System(), ID);
  } catch (const veltrano::Error&) {
    return newItem<TMeasurementUnit, TMUnit>(nullptr, this);
  }
  return u ? newItem<TMeasurementUnit>(u, this) : nullptr;
}

// Built at the first call and then shared by all server objects. This works because the handlers
// capture nothing and get their object as an argument.
const com::Interface& TOrvando::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i = makeInterface(kCoOrvando, "CoOrvando");
    i.members = {
        {"MNatureCol",
         {},
         kColOut,
         [](com::Object& o, const QVariantList&) -> QVariantList {
           return colOut(self<TOrvando>(o).MNatureCol());
         }},
        {"MUnitCol",
         {},
         kColOut,
         [](com::Object& o, const QVariantList&) -> QVariantList {
           return colOut(self<TOrvando>(o).MUnitCol());
         }},
        {"MNature",
         {{"ID", "s"}},
         kItemOut,
         [](com::Object& o, const QVariantList& a) -> QVariantList {
           return itemOut(self<TOrvando>(o).MNature(a.at(0).toString()));
         }},
        {"MEntity",
         {{"ID", "s"}},
         kItemOut,
         [](com::Object& o, const QVariantList& a) -> QVariantList {
           return itemOut(self<TOrvando>(o).MEntity(a.at(0).toString()));
         }},
        {"MUnit",
         {{"ID", "s"}},
         kItemOut,
         [](com::Object& o, const QVariantList& a) -> QVariantList {
           return itemOut(self<TOrvando>(o).MUnit(a.at(0).toString()));
         }},
        {"RunCommand",
         {{"Command", "s"}, {"Value", "s"}},
         {{"Result", "i"}},
         [](com::Object& o, const QVariantList& a) -> QVariantList {
           return {self<TOrvando>(o).RunCommand(a.at(0).toString(), a.at(1).toString())};
         }},
    };
    return i;
  }();
  return iface;
}

// ---- items

TMeasurementItem::TMeasurementItem(TNameAbleObject* object, com::Ptr<TOrvando> server)
    : object_(object), server_(std::move(server)) {}

// Texts as stored; a null text answers "".
QString TMeasurementItem::ID() const { return object_ ? object_->Get_ObjectID() : QString(""); }
QString TMeasurementItem::Name() const { return object_ ? object_->Get_Name() : QString(""); }
QString TMeasurementItem::Description() const { return object_ ? object_->Get_Description() : QString(""); }

ItemData TMeasurementItem::Data() const {
  ItemData d;
  d.ID = ID();
  d.Name = Name();
  d.Description = Description();
  return d;
}

TMeasurementNature::TMeasurementNature(TMNature* nature, com::Ptr<TOrvando> server)
    : TMeasurementItem(nature, std::move(server)) {}

// An item made through its class has neither a model object nor a server, so both are tested
// before use. The text is evaluated on the nature, which limits the result to its own units.
Ptr<TMeasurementUnitCol> TMeasurementNature::MUnitCol() {
  auto col = com::make<TMeasurementUnitCol>(server_);
  if (IsEmpty() || !server_ || !server_->Active()) return col;
  fill<TMeasurementUnit, TMUnit>(*col, Nature()->system(), Nature(), "units->orderby(name)", server_);
  return col;
}

// The sub-entities come as items with an MEntityCol of their own, so a client can go down step by
// step.
Ptr<TMeasurementEntityCol> TMeasurementNature::MEntityCol() {
  auto col = com::make<TMeasurementEntityCol>(server_);
  if (IsEmpty() || !server_ || !server_->Active()) return col;
  fill<TMeasurementEntity, TMEntity>(*col, Nature()->system(), Nature(), "subentity->orderby(name)", server_);
  return col;
}

// Unlike the collections, this does not ask for the active flag. A nature without a basic unit
// gives an empty unit item, not null.
Ptr<TMeasurementUnit> TMeasurementNature::BasicUnit() {
  TMUnit* basic = IsEmpty() ? nullptr : Nature()->Get_BasicUnit();
  return newItem<TMeasurementUnit>(basic, server_);
}

const com::Interface& TMeasurementNature::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i = makeInterface(kCoMNature, "MNature");
    addItemMembers(i);
    i.members.append({"MUnitCol", {}, kColOut, [](com::Object& o, const QVariantList&) -> QVariantList {
                        return colOut(self<TMeasurementNature>(o).MUnitCol());
                      }});
    i.members.append({"MEntityCol", {}, kColOut, [](com::Object& o, const QVariantList&) -> QVariantList {
                        return colOut(self<TMeasurementNature>(o).MEntityCol());
                      }});
    i.members.append({"BasicUnit", {}, kItemOut, [](com::Object& o, const QVariantList&) -> QVariantList {
                        return itemOut(self<TMeasurementNature>(o).BasicUnit());
                      }});
    return i;
  }();
  return iface;
}

TMeasurementUnit::TMeasurementUnit(TMUnit* unit, com::Ptr<TOrvando> server)
    : TMeasurementItem(unit, std::move(server)) {}

// For an item without a model object the code becomes -1 and the factor 1.0, while the texts are
// empty.
ItemData TMeasurementUnit::Data() const {
  ItemData d = TMeasurementItem::Data();
  d.Designation = Designation();
  d.okeiIntDesignation = okeiIntDesignation();
  d.okeiCode = okeiCode();
  d.FromBasicFactor = FromBasicFactor();
  d.FromBasicFormula = FromBasicFormula();
  d.ToBasicFormula = ToBasicFormula();
  return d;
}

QString TMeasurementUnit::Designation() const { return IsEmpty() ? QString("") : Unit()->Get_Designation(); }
QString TMeasurementUnit::okeiIntDesignation() const {
  return IsEmpty() ? QString("") : Unit()->Get_okeiIntDesignation();
}

Ptr<TMeasurementNature> TMeasurementUnit::MNature() {
  return newItem<TMeasurementNature>(IsEmpty() ? nullptr : Unit()->Get_Nature(), server_);
}

// FromBasic true takes a value in the basic unit to this unit, false the other way. An empty item,
// or a unit that is not derived, returns the value unchanged. A refused conversion throws on to
// the caller.
double TMeasurementUnit::Convert(double AValue, bool FromBasic) const {
  return IsEmpty() ? AValue : Unit()->Convert(AValue, FromBasic);
}

// The value goes to the basic unit first and from there to the target. Given 5.0, the unit's own
// ID or a target of another nature answers 5.0 unchanged, while an ID that no unit has answers
// -999.0.
double TMeasurementUnit::ConvertTo(double AValue, const QString& UnitID) const {
  return IsEmpty() ? AValue : Unit()->ConvertTo(AValue, UnitID);
}

// A unit whose code is not set answers 0, what clients start their records with.
int TMeasurementUnit::okeiCode() const {
  // -1 marks an item without a unit and keeps it apart from 0, a unit whose code is not set.
  if (IsEmpty()) return -1;
  return Unit()->isNull(TMUnit::kokeiCode) ? 0 : Unit()->Get_okeiCode();
}

double TMeasurementUnit::FromBasicFactor() const {
  // The factor belongs to TDerivedUnit. A basic unit fails the cast and answers 1.0, the factor
  // that changes nothing, and so does an empty item.
  auto* d = IsEmpty() ? nullptr : dynamic_cast<TDerivedUnit*>(Unit());
  return d ? d->Get_FromBasicFactor() : 1.0;
}

QString TMeasurementUnit::FromBasicFormula() const {
  auto* d = IsEmpty() ? nullptr : dynamic_cast<TDerivedUnit*>(Unit());
  return d ? d->Get_FromBasicFormula() : QString("");
}

QString TMeasurementUnit::ToBasicFormula() const {
  auto* d = IsEmpty() ? nullptr : dynamic_cast<TDerivedUnit*>(Unit());
  return d ? d->Get_ToBasicFormula() : QString("");
}

const com::Interface& TMeasurementUnit::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i = makeInterface(kCoMUnit, "MUnit");
    addItemMembers(i);
    using U = TMeasurementUnit;
    // addItemMembers has a similar helper, but a pointer to a member of TMeasurementUnit does not
    // convert to one of TMeasurementItem, so the unit needs its own.
    auto text = [](QString (U::*get)() const) {
      return [get](com::Object& o, const QVariantList&) -> QVariantList { return {(self<U>(o).*get)()}; };
    };
    i.members.append({"Designation", {}, {{"Value", "s"}}, text(&U::Designation)});
    i.members.append({"okeiIntDesignation", {}, {{"Value", "s"}}, text(&U::okeiIntDesignation)});
    i.members.append({"MNature", {}, kItemOut, [](com::Object& o, const QVariantList&) -> QVariantList {
                        return itemOut(self<U>(o).MNature());
                      }});
    i.members.append({"Convert",
                      {{"AValue", "d"}, {"FromBasic", "b"}},
                      {{"Param3", "d"}},
                      [](com::Object& o, const QVariantList& a) -> QVariantList {
                        return {self<U>(o).Convert(a.at(0).toDouble(), a.at(1).toBool())};
                      }});
    i.members.append({"ConvertTo",
                      {{"AValue", "d"}, {"UnitID", "s"}},
                      {{"Param3", "d"}},
                      [](com::Object& o, const QVariantList& a) -> QVariantList {
                        return {self<U>(o).ConvertTo(a.at(0).toDouble(), a.at(1).toString())};
                      }});
    i.members.append(
        {"okeiCode", {}, {{"Value", "i"}}, [](com::Object& o, const QVariantList&) -> QVariantList {
           return {self<U>(o).okeiCode()};
         }});
    i.members.append(
        {"FromBasicFactor", {}, {{"Value", "d"}}, [](com::Object& o, const QVariantList&) -> QVariantList {
           return {self<U>(o).FromBasicFactor()};
         }});
    i.members.append({"FromBasicFormula", {}, {{"Value", "s"}}, text(&U::FromBasicFormula)});
    i.members.append({"ToBasicFormula", {}, {{"Value", "s"}}, text(&U::ToBasicFormula)});
    return i;
  }();
  return iface;
}

TMeasurementEntity::TMeasurementEntity(TMEntity* entity, com::Ptr<TOrvando> server)
    : TMeasurementItem(entity, std::move(server)) {}

// RootNature climbs the parents until it meets a nature, and an entity that is a nature answers
// itself. A chain that ends or circles without one gives null, which becomes an empty item here.
Ptr<TMeasurementNature> TMeasurementEntity::MNature() {
  return newItem<TMeasurementNature>(IsEmpty() ? nullptr : RootNature(Entity()), server_);
}

Ptr<TMeasurementEntityCol> TMeasurementEntity::MEntityCol() {
  auto col = com::make<TMeasurementEntityCol>(server_);
  if (IsEmpty() || !server_ || !server_->Active()) return col;
  fill<TMeasurementEntity, TMEntity>(*col, Entity()->system(), Entity(), "subentity->orderby(name)", server_);
  return col;
}

const com::Interface& TMeasurementEntity::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i = makeInterface(kCoMEntity, "MEntity");
    addItemMembers(i);
    i.members.append({"MNature", {}, kItemOut, [](com::Object& o, const QVariantList&) -> QVariantList {
                        return itemOut(self<TMeasurementEntity>(o).MNature());
                      }});
    i.members.append({"MEntityCol", {}, kColOut, [](com::Object& o, const QVariantList&) -> QVariantList {
                        return colOut(self<TMeasurementEntity>(o).MEntityCol());
                      }});
    return i;
  }();
  return iface;
}

// ---- collections

Ptr<TMeasurementItem> TMeasurementItemCol::Item(int Index) {
  // Indexes start at 0: with three items, 0 to 2 are valid, while 3 and -1 give an empty item.
  // NewEmptyItem comes from the subclass, so the empty item has the class that the collection
  // holds.
  if (Index >= 0 && Index < items_.size()) return items_.at(Index);
  return NewEmptyItem();
}

// Keeps the order of Item, so entry n describes the item at index n and a client gets the whole
// list in one reply.
ItemDataList TMeasurementItemCol::DataList() const {
  ItemDataList out;
  out.reserve(items_.size());
  for (const Ptr<TMeasurementItem>& i : items_) out.append(i->Data());
  return out;
}

Ptr<TMeasurementItem> TMeasurementNatureCol::NewEmptyItem() const {
  return newItem<TMeasurementNature, TMNature>(nullptr, server_);
}
Ptr<TMeasurementItem> TMeasurementUnitCol::NewEmptyItem() const {
  return newItem<TMeasurementUnit, TMUnit>(nullptr, server_);
}
Ptr<TMeasurementItem> TMeasurementEntityCol::NewEmptyItem() const {
  return newItem<TMeasurementEntity, TMEntity>(nullptr, server_);
}

const com::Interface& TMeasurementNatureCol::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i = makeInterface(kCoMNatureCol, "MNatureCol");
    addCollectionMembers(i);
    return i;
  }();
  return iface;
}

const com::Interface& TMeasurementUnitCol::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i = makeInterface(kCoMUnitCol, "MUnitCol");
    addCollectionMembers(i);
    return i;
  }();
  return iface;
}

const com::Interface& TMeasurementEntityCol::automationInterface() const {
  static const com::Interface iface = [] {
    com::Interface i = makeInterface(kCoMEntityCol, "MEntityCol");
    addCollectionMembers(i);
    return i;
  }();
  return iface;
}

// The creator of TOrvando keeps a reference to dm, so dm must outlive the table's use of it.
// Creators run later, when an object is asked for, and a new TOrvando takes its active flag at
// that moment.
void RegisterOrvandoClasses(com::ObjectTable& table, TBDM& dm) {
  registerOrvandoTypes();
  auto add = [&table](const CoClass& c, com::ObjectTable::Creator create) {
    table.registerClass(QString::fromLatin1(c.clsid), progId(c), std::move(create));
  };
  add(kCoOrvando, [&dm] { return Ptr<com::Object>(new TOrvando(dm)); });
  // Items and collections made through their class have no data.
  add(kCoMNature, [] { return Ptr<com::Object>(new TMeasurementNature(nullptr, nullptr)); });
  add(kCoMUnit, [] { return Ptr<com::Object>(new TMeasurementUnit(nullptr, nullptr)); });
  add(kCoMEntity, [] { return Ptr<com::Object>(new TMeasurementEntity(nullptr, nullptr)); });
  // A collection made this way starts with no items, so Item answers an empty item whatever the
  // index.
  add(kCoMNatureCol, [] { return Ptr<com::Object>(new TMeasurementNatureCol(nullptr)); });
  add(kCoMUnitCol, [] { return Ptr<com::Object>(new TMeasurementUnitCol(nullptr)); });
  add(kCoMEntityCol, [] { return Ptr<com::Object>(new TMeasurementEntityCol(nullptr)); });
}

}  // namespace orvando
