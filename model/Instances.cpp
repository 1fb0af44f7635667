// Sortament instances, typo-size keys and hidden parameters.
#include <QRegularExpression>

#include "model/CodeTexts.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/base/Error.h"

namespace {

const QString kHiddenTheme = QStringLiteral("Attributes.Hidden");
constexpr int kHiddenStatus = 1;

QStringList noteLines(TArticle* note) {
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = QString::fromUtf8(note->Get_Lines()).split(lineEnd);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void writeNoteLines(TArticle* note, const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  const QByteArray bytes = text.toUtf8();
  if (bytes != note->Get_Lines()) note->Set_Lines(bytes);
}

// Index of the first line "name=...", the name compared without regard to case.
int lineOf(const QStringList& lines, const QString& name) {
  for (int i = 0; i < lines.size(); ++i) {
    const int eq = lines[i].indexOf(QLatin1Char('='));
    const QString lineName = eq < 0 ? lines[i] : lines[i].left(eq);
    if (lineName.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString valueOf(const QString& line) {
  const int eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.mid(eq + 1);
}

}  // namespace

namespace model {

TArticle* GetHiddenAttributesArticle(TArticleAbleObject* object) {
  auto notes = object->Get_article();
  for (int i = 0; i < notes.Count(); ++i) {
    TArticle* note = notes.GetItem(i);
    if (note->Get_Theme() == kHiddenTheme && note->Get_Status() == kHiddenStatus) return note;
  }
  auto* note = object->system().create<TArticle>();
  note->Set_Theme(kHiddenTheme);
  note->Set_articleAbleObject(object);
  note->Set_Status(kHiddenStatus);
  note->Set_Lines(QByteArray());
  note->DirtyStatus = 1;
  return note;
}

}  // namespace model

QString TIDAbleObject::GetHiddenParam(const QString& Name, const QString& Default) {
  TArticle* note = model::GetHiddenAttributesArticle(this);
  QStringList lines = noteLines(note);
  int at = lineOf(lines, Name);
  if (at < 0) {
    if (!Default.isEmpty()) {
      lines.append(Name + QLatin1Char('=') + Default);
      at = int(lines.size()) - 1;
    }
    writeNoteLines(note, lines);
  }
  return at < 0 ? QString() : valueOf(lines[at]);
}

void TIDAbleObject::SetHiddenParam(const QString& Name, const QString& Value) {
  TArticle* note = model::GetHiddenAttributesArticle(this);
  QStringList lines = noteLines(note);
  const int at = lineOf(lines, Name);
  if (!Value.isEmpty()) {
    const QString line = Name + QLatin1Char('=') + Value;
    if (at < 0)
      lines.append(line);
    else
      lines[at] = line;
  } else if (at >= 0) {
    lines.removeAt(at);
  }
  writeNoteLines(note, lines);
}

// ---- typo-size key

namespace {

void storeItemKey(TTypoSizeValue* size) {
  if (model::modelServices().typoSizeKey.empty()) return;
  QString key = size->Get_ItemKey();
  model::modelServices().typoSizeKey(size->Get_ItemValue(), key);
  if (key != size->Get_ItemKey()) size->Set_ItemKey(key);
}

}  // namespace

// The member keeps what was assigned; reading or assigning it stores the key.
void TTypoSizeValue::Derive_DerivedItemKey(bo::DerivedMember&, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kItemValue);
  storeItemKey(this);
}

void TTypoSizeValue::ReverseDerive_DerivedItemKey(bo::DerivedMember&) { storeItemKey(this); }

// ---- code size of a sortament

void TSortament::Derive_CodeSize(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, karticle);
  const QString text = GetHiddenParam(QStringLiteral("CodeSize"), QStringLiteral("2"));
  auto notes = Get_article();
  for (int i = 0; i < notes.Count(); ++i) subscriber.subscribeMember(notes.GetItem(i), TArticle::kLines);
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw veltrano::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
  member.setValue(value);
}

// An assigned code size is stored, so that it is not lost at the next read.
void TSortament::ReverseDerive_CodeSize(bo::DerivedMember& member) {
  SetHiddenParam(QStringLiteral("CodeSize"), QString::number(member.value().toInt()));
}

// ---- hash and visibility of an instance

void TSortamentEx::Derive_DerivedHC(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  // Everything the hash is made of, so that it follows each change.
  for (const char16_t* path :
       {u"status", u"sortamentMaterial.sortament.objectID", u"sortamentMaterial.material.objectID",
        u"typoSizeValue.itemValue", u"propDefProperties.propDef.objectID",
        u"propDefProperties.propValue.textValue", u"propDefProperties.propValue.formatType",
        u"propDefProperties.propValue.bu_Origin", u"propDefProperties.propValue.bu_Min",
        u"propDefProperties.propValue.bu_Max", u"propDefProperties.propValue.enumItem.itemValue",
        u"propDefProperties.propValue.context.objectID", u"designationPattern.fieldDef.propDef"})
    subscriber.subscribeExpression(this, QStringView(path));
  if (model::modelServices().sortamentExHashCode.empty()) return;
  QString hash;
  model::modelServices().sortamentExHashCode(this, hash);
  member.setValue(hash);
  if (!hash.isEmpty() && Get_HashCode() != hash) Set_HashCode(hash);
}

void TSortamentEx::Derive_VisibleForCurrentUser(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kStatus);
  bool visible = false;
  switch (Get_Status()) {
    case 0:
      visible = true;
      break;
    case 1:
    case 2:
      if (TAdmUser* user = Get_activeUser()) visible = user->CanExecute(Get_Status() == 1 ? 91 : 92);
      break;
    default:
      break;
  }
  member.setValue(visible);
}
