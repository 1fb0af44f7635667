/*
 * Finds or makes the users, groups and roles of the access administration and answers small
 * questions about them. The Ensure functions share one pattern: look the object up by code among
 * the instances of its own class, create it when there is none, then write its fields again. The
 * two Seed functions call them with the built-in values, each group before its members, because a
 * member needs its parent. Look-ups go through one OCL helper that answers null when nothing
 * matches.
 */
#include "admin/AdminCommon.h"

#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/ocl/Ocl.h"

namespace admin {

namespace {

// The first object the text selects; codes and names go in as variables.
template <class T>
T* first(bo::ObjectSystem& system, const char* text, const QString& var, const QVariant& value) {
  // The value travels as a variable and is not pasted into the expression, so quotes in a user
  // name cannot change the query. The name in var has to match the one written in text.
  bo::ocl::Variables vars;
  vars.set(var, bo::ocl::Element::fromValue(value));
  const bo::ocl::Element e = bo::ocl::evaluate(system, nullptr, QString::fromLatin1(text), &vars);
  // The cast is unchecked: the class that text selects from must be T or derive from it.
  return e.kind == bo::ocl::Element::Kind::Object ? static_cast<T*>(e.object) : nullptr;
}

template <class T>
T* byCode(bo::ObjectSystem& system, const char* text, int code) {
  return first<T>(system, text, QStringLiteral("varCode"), code);
}

// Descriptions are stored as UTF-8 bytes, so whoever reads one decodes it with fromUtf8.
QByteArray blob(const QString& text) { return text.toUtf8(); }

// The code is the key EnsureRole searches by, so it must be unique among the roles and differ from
// BuiltInRoleCode (-100).
struct JobRole {
  int code;
  const char* name;
  const char* description;
};

// Seeded once, in the run that made the built-in role.
const JobRole kJobRoles[] = {
    {-1, "Конструктор", "Род занятий:\r\nразработка КД на изделия"},
    {-2, "Технолог", "Род занятий:\r\nразработка ТД на изделия"},
    {-3, "Бухгалтер", "Род занятий:\r\nучет затрат на производство продукции"},
    {-4, "Снабженец", "Род занятий:\r\nобеспечение производства необходимыми материалами"},
    {-5, "Нормировщик материалов", "Род занятий:\r\nработы по нормированию расхода материалов"},
    {-6, "Расцеховщик", "Род занятий:\r\nразработка производственных маршрутов"},
    {-7, "Специалист отдела стандартизации",
     "Род занятий:\r\nконтроль за соблюдением\r\nнормативно-технической документации,\r\nучастие в "
     "разработке стандартов предприятия"},
};

}  // namespace

// Code 0 can serve both the user group and the role group, because each Ensure function searches
// only its own class.
TAdmUserGroup* EnsureUserGroup(bo::ObjectSystem& system, TAdmNode* parent, int code, int status,
                               const QString& name) {
  auto* g = byCode<TAdmUserGroup>(system, "AdmUserGroup.allInstances->select(code=varCode)->first", code);
  if (!g) g = system.create<TAdmUserGroup>();
  g->Set_Name(name);
  g->Set_Code(code);
  g->Set_Status(status);
  g->Set_partOf(parent);
  return g;
}

TAdmUser* EnsureUser(bo::ObjectSystem& system, TAdmUserGroup* group, int code, int status,
                     const QString& name) {
  auto* u = byCode<TAdmUser>(system, "AdmUser.allInstances->select(code=varCode)->first", code);
  if (!u) u = system.create<TAdmUser>();
  // Written for a found user too, so a changed name or status returns to the given values.
  u->Set_Name(name);
  u->Set_Code(code);
  u->Set_Status(status);
  u->Set_partOf(group);
  return u;
}

TAdmRoleGroup* EnsureRoleGroup(bo::ObjectSystem& system, int code, int status, const QString& name,
                               const QString& description) {
  auto* g = byCode<TAdmRoleGroup>(system, "AdmRoleGroup.allInstances->select(code=varCode)->first", code);
  if (!g) g = system.create<TAdmRoleGroup>();
  g->Set_Name(name);
  // Only a null description falls back to the name; an empty one that is not null stays empty.
  g->Set_Description(blob(description.isNull() ? name : description));
  g->Set_Code(code);
  g->Set_Status(status);
  return g;
}

// Takes the description before the name, the reverse of EnsureRoleGroup. Both are strings, so
// swapped arguments would still compile.
TAdmRole* EnsureRole(bo::ObjectSystem& system, TAdmRoleGroup* group, int code, int status,
                     const QString& description, const QString& name, bool* createdBuiltIn) {
  auto* r = byCode<TAdmRole>(system, "AdmRole.allInstances->select(code=varCode)->first", code);
  if (!r) {
    r = system.create<TAdmRole>();
    // The flag is set to true but not reset here, so the caller has to start it as false.
    if (createdBuiltIn && code == BuiltInRoleCode) *createdBuiltIn = true;
  }
  r->Set_Name(name);
  r->Set_Description(blob(description.isNull() ? name : description));
  r->Set_Code(code);
  r->Set_Status(status);
  r->Set_partOf(group);
  return r;
}

void SeedDefaultUsers(bo::ObjectSystem& system) {
  TAdmUserGroup* group = EnsureUserGroup(system, nullptr, 0, 2, QString::fromUtf8(rs::UserGroupName));
  EnsureUser(system, group, BuiltInUserCode, -1, QString::fromUtf8(rs::BuiltInUserName));
}

void SeedDefaultRoles(bo::ObjectSystem& system) {
  TAdmRoleGroup* group = EnsureRoleGroup(system, 0, 2, QString::fromUtf8(rs::RoleGroupName));
  bool created = false;
  EnsureRole(system, group, BuiltInRoleCode, -1, QString(), QString::fromUtf8(rs::BuiltInRoleName), &created);
  // When the built-in role was already there, the job roles are left alone, so one that was
  // deleted or renamed since stays that way.
  if (!created) return;
  for (const JobRole& j : kJobRoles)
    EnsureRole(system, group, j.code, 1, QString::fromUtf8(j.description), QString::fromUtf8(j.name));
}

// Searches by name, not by code; this works because seeding writes the built-in name back on each
// run.
TAdmRole* FindBuiltInRole(bo::ObjectSystem& system) {
  return first<TAdmRole>(system, "AdmRole.allInstances->select(name=varName)->first",
                         QStringLiteral("varName"), QString::fromUtf8(rs::BuiltInRoleName));
}

TAdmUser* FindUserByName(bo::ObjectSystem& system, const QString& name) {
  // Both sides are compared in upper case, so "анна" finds "Анна".
  const char* text = "AdmUser.allInstances->select(name.toUpper=varName)->first";
  if (auto* u = first<TAdmUser>(system, text, QStringLiteral("varName"), name.toUpper())) return u;
  return first<TAdmUser>(system, text, QStringLiteral("varName"),
                         QString::fromUtf8(rs::BuiltInUserName).toUpper());
}

int FindFreeCategoryCode(bo::ObjectSystem& system) {
  for (int code = 1; code <= model::kCategoryCount; ++code)
    if (!byCode<TAdmCategory>(system, "AdmCategory.allInstances->select(code=varCode)->first", code))
      return code;
  return 0;
}

bool CanEditPropValues(TBusinessClassesRoot* object) {
  if (!object) return false;
  for (const char* cls :
       {"Material", "MaterialGroup", "Shape", "ShapeGroup", "Processing", "ProcessingGroup", "SortamentEx"}) {
    // A class the model does not have is skipped. isA also accepts classes derived from the listed
    // ones.
    const bo::ClassInfo* c = object->classInfo().model->findClass(QString::fromLatin1(cls));
    if (c && object->classInfo().isA(*c)) return true;
  }
  return false;
}

}  // namespace admin
