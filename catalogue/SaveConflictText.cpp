/*
 * Turns the refused changes of a save into Russian sentences for the user. ConflictMessage and
 * ConflictQuestion wrap ConflictLines, which words one line per conflict item: the item's reason
 * picks a template, which is filled with object titles and member captions. A title is sought
 * first as a property value described by its property and owner, then by the object's own name,
 * and last by its kind and number. Titles of objects that are missing or deleted in memory go
 * through the mapper, so wording a conflict can itself read the database.
 */
#include "catalogue/SaveConflictText.h"

#include <QStringList>
#include <exception>

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// DisplayName is tried before Name, and the first one that is not blank wins; a class with neither
// member gives an empty string. The try stands inside the loop so that a DisplayName that throws
// still leaves Name to be tried.
QString displayName(const bo::BusinessObject* object) {
  auto* o = const_cast<bo::BusinessObject*>(object);
  for (const char* member : {"DisplayName", "Name"}) {
    const bo::MemberInfo* m = o->classInfo().findMember(QString::fromLatin1(member));
    if (!m) continue;
    try {
      const QString name = o->value(m->index).toString().trimmed();
      if (!name.isEmpty()) return name;
    } catch (const std::exception&) {
      // A deleted object may not derive its name: its stored name will do.
    }
  }
  return {};
}

// Defined in the second unnamed namespace below. Both blocks are one namespace within this source
// file, so titleOf can call it from here.
QString valueTitle(const bo::BusinessObject* object);

// The object a single link of `o` points at, or, cleared by a deletion, the
// one it pointed at when last read.
bo::BusinessObject* linkedAsRead(bo::BusinessObject* o, int member, bo::PersistenceMapper* mapper) {
  if (bo::BusinessObject* t = o->single(member)) return t;
  // Without a mapper the id becomes 0, which the next line treats as no link at all.
  const qint64 id = mapper ? mapper->storedLink(o, *o->classInfo().members[size_t(member)]) : 0;
  if (id <= 0) return nullptr;
  if (bo::BusinessObject* t = o->system().find(id)) return t;
  // Deleted with it in the same save: its shell keeps the name.
  for (bo::BusinessObject* d : o->system().dirtyObjects())
    if (d && d->isDeleted() && d->id() == id) return d;
  return nullptr;
}

// A deleted value by the property and object it belonged to.
QString deletedValueTitle(bo::BusinessObject* o, bo::PersistenceMapper* mapper) {
  // A TProperties object is itself the link between a property and its owner, while a TPropValue
  // reaches that link through its kproperties member. Other classes leave link null and get an
  // empty title.
  bo::BusinessObject* link = dynamic_cast<TProperties*>(o) ? o : nullptr;
  if (dynamic_cast<TPropValue*>(o)) link = linkedAsRead(o, TPropValue::kproperties, mapper);
  if (!link) return {};
  bo::BusinessObject* def = linkedAsRead(link, TProperties::kpropDef, mapper);
  bo::BusinessObject* owner = linkedAsRead(link, TProperties::kpropHavingObject, mapper);
  const QString property = def ? displayName(def) : QString();
  if (property.isEmpty() || !owner) return {};
  // The form of arg() with several strings fills all the markers in one pass, so a percent sign
  // followed by a digit inside a name is not taken for a marker.
  return QStringLiteral("%1 «%2» (%3)")
      .arg(ClassCaption(QStringLiteral("PropValue")), property, ObjectTitle(owner));
}

QString titleOf(bo::BusinessObject* object, const QString& className, qint64 id,
                bo::PersistenceMapper* mapper) {
  // A row is loaded just when no object was handed over and the id is positive; a caller turns
  // this reading off by passing a null mapper.
  if (!object && mapper && id > 0) {
    try {
      const std::vector<bo::BusinessObject*> got = mapper->load({id});
      if (!got.empty()) object = got.front();
    } catch (const std::exception&) {
      // Without the row the kind and the number still say which it is.
    }
  }
  // valueTitle follows the links as they are now, which a deletion may have cleared;
  // deletedValueTitle then tries the links as last read. For an object that is no property value
  // both are empty and ObjectTitle decides.
  if (object && valueTitle(object).isEmpty())
    if (const QString value = deletedValueTitle(object, mapper); !value.isEmpty()) return value;
  if (object) return ObjectTitle(object);
  // Reached without an object: class "Material" and id 17 give "Материал №17".
  return QStringLiteral("%1 №%2").arg(ClassCaption(className)).arg(id);
}

QString line(const bo::SaveConflict::Item& i, bo::PersistenceMapper* mapper) {
  using R = bo::SaveConflict::Reason;
  const QString owner = titleOf(i.object, i.className, i.id, mapper);
  switch (i.reason) {
    case R::Changed:
      // The user's own change was a deletion here, so the sentence says that the deletion is
      // refused and names the field the other user changed.
      if (i.object && i.object->isDeleted())
        return core::FormatMsg(text(rs::ConflictDeletedChanged), {owner, MemberCaption(i.member)});
      return core::FormatMsg(text(rs::ConflictChanged), {owner, MemberCaption(i.member)});
    case R::Vanished:
      return core::FormatMsg(text(rs::ConflictVanished), {owner});
    case R::PointsAtDeleted:
      // The order of the arguments follows the template: the object the user wanted to delete,
      // then the object whose link to it was saved, then the member that holds the link.
      return core::FormatMsg(
          text(rs::ConflictDeletionRefused),
          {titleOf(i.targetObject, i.targetClass, i.target, mapper), owner, MemberCaption(i.member)});
    case R::Duplicate:
      return core::FormatMsg(text(rs::ConflictDuplicate), {owner});
    case R::TargetMissing:
      // The target is reported as missing, so the null mapper keeps titleOf from trying to load
      // it.
      return core::FormatMsg(
          text(rs::ConflictTargetMissing),
          {owner, MemberCaption(i.member), titleOf(i.targetObject, i.targetClass, i.target, nullptr)});
  }
  return owner;
}

}  // namespace

// Case is ignored, so "gost_mat" finds the same caption as "GOST_Mat". A class that is not in the
// table gets the general word for an object.
QString ClassCaption(const QString& className) {
  static const std::pair<const char*, const char*> captions[] = {
      {"Material", "Материал"},
      {"MaterialGroup", "Группа материалов"},
      {"Shape", "Форма"},
      {"ShapeGroup", "Группа форм"},
      {"Processing", "Обработка"},
      {"ProcessingGroup", "Группа обработок"},
      {"Sortament", "Сортамент"},
      {"SortamentEx", "Экземпляр сортамента"},
      {"SortamentMaterial", "Материал сортамента"},
      {"GOST_Mat", "Документ на материал"},
      {"GOST_SORT", "Документ на сортамент"},
      {"GOST_TU", "Документ на ТУ"},
      {"Gost_Proc", "Документ на обработку"},
      {"ClassificationLeaf", "Объект внешней классификации"},
      {"ClassificationNode", "Группа внешней классификации"},
      {"Substitution", "Замена материала"},
      {"PropDef", "Свойство"},
      {"PropDefGroup", "Группа свойств"},
      {"PropValue", "Значение свойства"},
      {"Properties", "Значения свойств"},
      {"Context", "Контекст"},
      {"ContextGroup", "Группа контекстов"},
  };
  for (const auto& [name, caption] : captions)
    if (className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return text(caption);
  return text(rs::SomeObject);
}

QString MemberCaption(const QString& member) {
  static const std::pair<const char*, const char*> captions[] = {
      {"Name", "Наименование"},
      {"Description", "Описание"},
      {"partOf", "Группа"},
      {"Code", "Код"},
      {"ObjectID", "Идентификатор"},
      {"Status", "Состояние"},
      {"Category", "Категория"},
      {"GOST_Mat", "Документ на материал"},
      {"GOST_TU", "Документ на ТУ"},
      {"Sortament", "Сортамент"},
      {"Material", "Материал"},
      {"Ability", "Применимость"},
      {"propDef", "Свойство"},
      {"propHavingObject", "Объект"},
      {"properties", "Свойство объекта"},
      {"context", "Контекст"},
      {"BU_Origin", "Значение"},
      {"BU_Min", "Мин.значение"},
      {"BU_Max", "Макс.значение"},
      {"TextValue", "Значение"},
      {"enumItem", "Значение"},
      {"FormatType", "Тип значения"},
  };
  for (const auto& [name, caption] : captions)
    if (member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return text(caption);
  // A member that is not listed shows under its internal name, unlike an unlisted class.
  return member;
}

namespace {

// A property value has no name of its own: its property and the object it
// belongs to say which it is ("Значение свойства «Плотность» (Материал
// «Сталь 45»)"). Empty when they cannot be had.
QString valueTitle(const bo::BusinessObject* object) {
  auto* o = const_cast<bo::BusinessObject*>(object);
  TProperties* link = nullptr;
  try {
    if (auto* value = dynamic_cast<TPropValue*>(o))
      link = value->Get_properties();
    else
      link = dynamic_cast<TProperties*>(o);
    if (!link) return {};
    TPropDef* def = link->Get_propDef();
    TPropHavingObject* owner = link->Get_propHavingObject();
    const QString property = def ? displayName(def) : QString();
    if (property.isEmpty() || !owner) return {};
    // ObjectTitle comes back into valueTitle for the owner; that inner call ends at once unless
    // the owner is itself a property value or its link.
    return QStringLiteral("%1 «%2» (%3)")
        .arg(ClassCaption(QStringLiteral("PropValue")), property, ObjectTitle(owner));
  } catch (const std::exception&) {
    // Links of a row another user deleted may not read: the number will do.
    return {};
  }
}

}  // namespace

// The object must not be null, since its class is read without a test.
QString ObjectTitle(const bo::BusinessObject* object) {
  if (const QString value = valueTitle(object); !value.isEmpty()) return value;
  const QString kind = ClassCaption(object->classInfo().name);
  const QString name = displayName(object);
  if (!name.isEmpty()) return QStringLiteral("%1 «%2»").arg(kind, name);
  return QStringLiteral("%1 №%2").arg(kind).arg(object->id());
}

QString ConflictLines(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper) {
  QStringList lines;
  const auto& items = conflict.items();
  for (const bo::SaveConflict::Item& i : items) {
    // Thirteen items give ten lines and a tail counting the other 3; exactly ten give no tail.
    // Items past the tenth are not titled, which spares their reads.
    if (lines.size() == 10) {
      lines << core::FormatMsg(text(rs::ConflictMore), {QString::number(items.size() - 10)});
      break;
    }
    lines << line(i, mapper);
  }
  return lines.join(u'\n');
}

QString ConflictMessage(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper) {
  return text(rs::ConflictNotSaved) + u'\n' + ConflictLines(conflict, mapper);
}

QString ConflictQuestion(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper) {
  // FixLineBreaks works on the template before the lines go in, so text that comes from object
  // names does not pass through it.
  return core::FormatMsg(core::FixLineBreaks(text(rs::ConflictQuestion)), {ConflictLines(conflict, mapper)});
}

}  // namespace catalogue
