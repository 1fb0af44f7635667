#pragma once
// The users and roles every catalogue holds, found or made each time the
// catalogue opens, and the small look-ups of the access administration.
#include <QString>

namespace bo {
class ObjectSystem;
}
class TAdmNode;
class TAdmUser;
class TAdmUserGroup;
class TAdmRole;
class TAdmRoleGroup;
class TBusinessClassesRoot;

namespace admin {

// Names of the built-in user and role.
namespace rs {
inline constexpr char BuiltInUserName[] = "{CC329F9D-3FA1-4DF2-B270-65F76544F495}";
inline constexpr char BuiltInRoleName[] = "{823C0085-0224-4DD3-BA08-FADFAF08F8BA}";
inline constexpr char UserGroupName[] = "Пользователи";
inline constexpr char RoleGroupName[] = "Роли";
}  // namespace rs

inline constexpr int BuiltInUserCode = -1;
inline constexpr int BuiltInRoleCode = -100;

// The finders below evaluate in memory: the caller has the access classes
// loaded (the data module reads their extents before seeding).

// The user group "Пользователи" and the built-in user in it; name, code and
// status are written again on every call.
void SeedDefaultUsers(bo::ObjectSystem& system);
// The role group "Роли" and the built-in role; the seven job roles only
// when this call had to create the built-in role.
void SeedDefaultRoles(bo::ObjectSystem& system);

TAdmUserGroup* EnsureUserGroup(bo::ObjectSystem& system, TAdmNode* parent, int code, int status,
                               const QString& name);
TAdmUser* EnsureUser(bo::ObjectSystem& system, TAdmUserGroup* group, int code, int status,
                     const QString& name);
// A null description means the name.
TAdmRoleGroup* EnsureRoleGroup(bo::ObjectSystem& system, int code, int status, const QString& name,
                               const QString& description = QString());
// createdBuiltIn (when given) is set when the role with the built-in code
// had to be created by this call.
TAdmRole* EnsureRole(bo::ObjectSystem& system, TAdmRoleGroup* group, int code, int status,
                     const QString& description, const QString& name, bool* createdBuiltIn = nullptr);

TAdmRole* FindBuiltInRole(bo::ObjectSystem& system);
// The user of that name in any letter case, else the built-in user (null
// when even that is missing).
TAdmUser* FindUserByName(bo::ObjectSystem& system, const QString& name);
// The lowest category code of 1..32 no category has; 0 when all are taken.
int FindFreeCategoryCode(bo::ObjectSystem& system);
// Whether property values of the object may be edited.
bool CanEditPropValues(TBusinessClassesRoot* object);

}  // namespace admin
