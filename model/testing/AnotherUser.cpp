/*
 * Writes the two rows of a material with plain SQL on the mapper's database, so no object is
 * created in the object system. Only the number and the class's type number are asked of the
 * mapper.
 */
#include "model/testing/AnotherUser.h"

#include <QSqlError>
#include <QSqlQuery>

#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace cattest {

qint64 SaveMaterialAsAnotherUser(bo::PersistenceMapper& mapper, const QString& name, qint64 groupId) {
  const qint64 id = mapper.allocateIds(1);
  const int type = mapper.typeNumber(TMaterial::staticClassInfo());
  QSqlQuery q(mapper.database());
  q.prepare(QStringLiteral("INSERT INTO MATERIAL (BOLD_ID, BOLD_TYPE, NAME, PARTOF) VALUES (?, ?, ?, ?)"));
  for (const QVariant& v : {QVariant(id), QVariant(type), QVariant(name), QVariant(groupId)})
    q.addBindValue(v);
  if (!q.exec()) throw veltrano::Error(q.lastError().text());
  // BOLD_OBJECT repeats the number and type just written to MATERIAL; the two rows have to agree
  // for both to describe one object.
  q.prepare(QStringLiteral("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)"));
  q.addBindValue(id);
  q.addBindValue(type);
  if (!q.exec()) throw veltrano::Error(q.lastError().text());
  return id;
}

}  // namespace cattest
