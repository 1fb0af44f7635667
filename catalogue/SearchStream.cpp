/*
 * Turns a search's conditions into the length-prefixed text of a search file and back. The stream
 * holds the whole file in memory: the typed writes end in WriteString, which appends to bytes_,
 * and the typed reads start with ReadField, which moves pos_ forward. Conditions and their list
 * save and load themselves through these calls, the list putting its own settings and a count
 * first. Fields carry no names or types, so a load must read in exactly the order of its save.
 * Refused files and values raise TSearchFileError.
 */
#include "catalogue/SearchStream.h"

#include <QFile>
#include <cmath>

#include "catalogue/DataStream.h"
#include "catalogue/LookUps.h"
#include "catalogue/SearchCondition.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/SafeFile.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"

namespace catalogue {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

[[noreturn]] void fail(const QString& what) { throw TSearchFileError(what); }

}  // namespace

TSearchStream TSearchStream::FromBytes(const QByteArray& bytes) {
  TSearchStream s;
  s.bytes_ = bytes;
  return s;
}

TSearchStream TSearchStream::CreateFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) fail(file.errorString());
  return FromBytes(file.readAll());
}

void TSearchStream::SaveToFile(const QString& fileName) const {
  const QString error = veltrano::writeFileAtomically(fileName, bytes_);
  if (!error.isEmpty()) fail(error);
}

// Pads to the three bytes ReadField takes, so 12 becomes "12 " and 0 becomes "0  "; a four-digit
// length would shift every field after it.
QString TSearchStream::FormatLength(int length) { return QString::number(length).leftJustified(3, ' '); }

void TSearchStream::WriteString(const QString& text) {
  // The length field holds three digits; a longer value has no form.
  if (text.size() > kMaxSearchFieldLength)
    fail(u("Значение длиннее %1 символов: \"%2...\"").arg(kMaxSearchFieldLength).arg(text.left(40)));
  bytes_.append(FormatLength(int(text.size())).toLatin1());
  bytes_.append(ToCodePage1251(text));
}

void TSearchStream::WriteInteger(int value) { WriteString(QString::number(value)); }

void TSearchStream::WriteFloat(double value) {
  // The general form with "E" and no "+" or leading zeros in the exponent.
  QString text = QString::number(value, 'g', 15);
  const qsizetype e = text.indexOf('e');
  // 1e-05 leaves here as "1E-5" and 1.5e+20 as "1.5E20", because toInt drops the plus sign and the
  // leading zeros. A plain form such as "0.25" has no "e" and stays as it is.
  if (e >= 0) {
    const int exponent = text.mid(e + 1).toInt();
    text = text.left(e) + "E" + QString::number(exponent);
  }
  WriteString(text);
}

void TSearchStream::WriteBool(bool value) { WriteString(value ? "1" : "0"); }

// The first branch that fits decides, so the two "EK_" kinds must stay ahead of the general
// ObjectID branch. An accepted object always gives two fields, since ReadObject takes two.
void TSearchStream::WriteObject(bo::BusinessObject* object) {
  if (!object) {
    WriteString({});
    WriteString({});
  } else if (auto* external = dynamic_cast<TExternalPropDef*>(object)) {
    WriteString("ExternalPropDef");
    WriteString("EK_" + external->Get_ExtKey());
  } else if (auto* node = dynamic_cast<TClassificationNode*>(object)) {
    // A classification node is found again by its external key.
    WriteString("ClassificationNode");
    WriteString("EK_" + node->Get_ExtKey());
  } else if (auto* identified = dynamic_cast<TIDAbleObject*>(object)) {
    WriteString(object->classInfo().name);
    WriteString(identified->Get_ObjectID());
  } else {
    fail(u("Объект класса %1 не может быть записан").arg(object->classInfo().name));
  }
}

// With "2  12" at pos_ 0 the length is 2, pos_ moves to 3, the value is "12" and pos_ ends at 5,
// on the next field.
QString TSearchStream::ReadField() {
  if (pos_ + 3 > bytes_.size()) fail(u("Файл кончается там, где ожидается длина поля"));
  const QString lengthText = QString::fromLatin1(bytes_.mid(pos_, 3)).trimmed();
  bool ok = false;
  const int length = lengthText.toInt(&ok);
  // Three blanks trim to an empty text, which toInt refuses, so a missing length is not taken for
  // zero.
  if (!ok || length < 0) fail(u("Неправильная длина поля \"%1\"").arg(lengthText));
  pos_ += 3;
  // QByteArray::mid would quietly return a shorter piece at the end of the data, so the bound is
  // tested first.
  if (pos_ + length > bytes_.size()) fail(u("Файл кончается внутри поля"));
  // The byte the code page leaves empty reads as "?", as the files always have.
  const QString value =
      FromCodePage1251(bytes_.mid(pos_, length)).replace(QChar::ReplacementCharacter, QLatin1Char('?'));
  pos_ += length;
  return value;
}

int TSearchStream::ReadInteger() {
  const QString text = ReadField();
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) fail(u("Неправильное целое число \"%1\"").arg(text));
  return value;
}

double TSearchStream::ReadFloat() {
  const QString text = ReadField();
  bool ok = false;
  const double value = QString(text).replace(',', '.').toDouble(&ok);
  if (!ok || !std::isfinite(value)) fail(u("Неправильное число \"%1\"").arg(text));
  return value;
}

// Only "1" is true; any other text, an empty field included, reads as false.
bool TSearchStream::ReadBool() { return ReadField() == "1"; }

bo::BusinessObject* TSearchStream::ReadObject(bo::ObjectSystem& system, const QString& className) {
  // Both fields are taken before the first is tested; returning earlier for an empty class would
  // leave pos_ on the identifier and shift every later read.
  const QString cls = ReadField();
  const QString id = ReadField();
  if (cls.isEmpty()) return nullptr;
  const bo::ClassInfo* info = system.model().findClass(cls);
  const bo::ClassInfo* required = className.isEmpty() ? nullptr : system.model().findClass(className);
  if (!info || (required && !info->isA(*required)))
    fail(u("Объект класса \"%1\" там, где ожидается %2").arg(cls, className));
  bo::BusinessObject* object = FindObjectByID(system, info->name, id, true);
  if (!object || object->isDeleted()) fail(u("Объект %1 \"%2\" не найден в справочнике").arg(cls, id));
  return object;
}

// --- the search in the stream ---

void TSearchCondition::SaveToStream(TSearchStream& stream) const {
  stream.WriteInteger(Kind);
  stream.WriteInteger(Operator);
  stream.WriteObject(PropDef);
  stream.WriteObject(ExternalPropDef);
  // Only the unit's ID is stored; a null unit gives an empty field, which loading takes as no
  // unit.
  stream.WriteString(Unit.isNull() ? QString() : Unit.ID());
  stream.WriteFloat(Number);
  stream.WriteBool(WholeRange);
  stream.WriteString(Text);
}

std::unique_ptr<TSearchCondition> TSearchCondition::CreateFromStream(TSearchStream& stream,
                                                                     bo::ObjectSystem& system) {
  auto c = std::make_unique<TSearchCondition>(stream.ReadInteger());
  c->Operator = stream.ReadInteger();
  c->PropDef = static_cast<TPropDef*>(stream.ReadObject(system, "PropDef"));
  c->ExternalPropDef = static_cast<TExternalPropDef*>(stream.ReadObject(system, "ExternalPropDef"));
  const QString unitID = stream.ReadString();
  c->Number = stream.ReadFloat();
  c->WholeRange = stream.ReadBool();
  c->Text = stream.ReadString();
  // The unit is set last, after the remaining fields are read; an ID that gives no unit refuses
  // the whole condition instead of loading it without one.
  if (!unitID.isEmpty()) {
    const orvando::IMUnit unit = ServerUnit(unitID);
    if (unit.isNull()) fail(u("Единица измерения \"%1\" не найдена").arg(unitID));
    c->SetUnit(unit);
  }
  return c;
}

void TSearchConditionList::SaveToStream(TSearchStream& stream) const {
  stream.WriteInteger(Reserved);
  stream.WriteInteger(ResultKind);
  stream.WriteInteger(SearchedKind);
  stream.WriteInteger(DocumentClass);
  stream.WriteObject(Context);
  stream.WriteBool(RestrictArea);
  stream.WriteInteger(Count());
  for (int i = 0; i < Count(); ++i) GetItem(i)->SaveToStream(stream);
}

void TSearchConditionList::LoadFromStream(TSearchStream& stream, bo::ObjectSystem& system) {
  Clear();
  Reserved = stream.ReadInteger();
  ResultKind = stream.ReadInteger();
  SearchedKind = stream.ReadInteger();
  DocumentClass = stream.ReadInteger();
  bo::BusinessObject* context = stream.ReadObject(system);
  if (context && !dynamic_cast<TAbsTreeNode*>(context) && !dynamic_cast<TClassificationNode*>(context))
    fail(u("Область поиска класса %1 не может быть группой").arg(context->classInfo().name));
  Context = context;
  RestrictArea = stream.ReadBool();
  const int count = stream.ReadInteger();
  if (count < 0) fail(u("Неправильное число условий %1").arg(count));
  try {
    // A condition joins the list only when it has been read completely. A count larger than the
    // conditions present ends in a ReadField failure, not in a shorter list.
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<TSearchCondition> c = TSearchCondition::CreateFromStream(stream, system);
      c->Owner = this;
      conditions_.push_back(std::move(c));
    }
  } catch (...) {
    // Half a set of conditions is no search.
    Clear();
    throw;
  }
}

}  // namespace catalogue
