// Display names, paths and code texts.
#include "model/CodeTexts.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/hooks/SharedHooks.h"
#include "platform/objsys/ocl/Ocl.h"

namespace {

const QString kBackslash = QStringLiteral("\\");

}  // namespace

namespace model {

QString GetTopicText(int action, int topic) {
  static const char* const kTexts[6][3] = {
      {"Материал", "Профиль", "Типоразмер"},
      {"Код марки материала", "Код профиля", nullptr},
      {"Таблица кодификации, определяющая код материала", "Таблица кодификации, определяющая код профиля",
       nullptr},
      {"Материал", "Профиль", nullptr},
      {"Коды марок материалов", "Коды профилей", nullptr},
      {"Материал", "Профиль", "Типоразмер"},
  };
  if (action < 0 || action > 5 || topic < 0 || topic > 2 || !kTexts[action][topic]) return QString();
  return QString::fromUtf8(kTexts[action][topic]);
}

QString GetCodificationCodeText(TNameAbleObject* object) {
  auto groups = object->Get_codificationGroup();
  if (groups.Count() == 0) return QString();
  QString text = groups.GetItem(0)->Get_FullCode();
  const auto codes =
      bo::ocl::evaluate(object->system(), object,
                        u"codificationObject.codificationObjectCode->orderby(templateItem.num)."
                        u"codificationCode.code");
  for (const QVariant& code : codes.values) text += code.toString();
  if (codes.kind == bo::ocl::Element::Kind::Value) text += codes.value.toString();
  return text;
}

}  // namespace model

// ---- display names

void TIDAbleObject::Derive_DisplayName(bo::DerivedMember&, bo::Subscriber&) {}

// Named objects, documents, designation fields and tree element paths, as
// the plug-in's model has them.
MODELHOOKS_DEFINE_NAME_DERIVATIONS()

void TSortament::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kName);
  subscriber.subscribeMember(this, kgost_SORT);
  TGOST_SORT* standard = Get_gost_SORT();
  if (standard) subscriber.subscribeMember(standard, TGOST_SORT::kName);
  member.setValue(QStringLiteral("%1 %2").arg(Get_Name(), standard ? standard->Get_Name() : QString()));
}

void TSortamentEx::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  modelhooks::SubscribeDesignationSources(this, subscriber);
  auto& designation = model::modelServices().sortamentExDesignation;
  if (designation.empty()) {
    member.setValue(Get_Name());
    return;
  }
  // Reading is not editing: the stored name follows the designation only for
  // an instance changed in this session or after a dependency changed since
  // the last read, and never takes the untranslated description.
  const bool dependencyChanged = member.value().isValid();
  QString text;
  designation(this, text);
  const bool untranslated = text.startsWith(u"<FieldDefs");
  if (text != Get_Name() && !untranslated && (dependencyChanged || state() != State::Clean)) Set_Name(text);
  member.setValue(text);
}

void TCodificationTemplateItem::Derive_DisplayName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kcodificationTable);
  if (TCodificationTable* table = Get_codificationTable()) {
    subscriber.subscribeMember(table, TCodificationTable::kattribute);
    TCodificationAttribute* attribute = table->Get_attribute();
    if (attribute) subscriber.subscribeMember(attribute, TCodificationAttribute::kFullName);
    member.setValue(attribute ? attribute->Get_FullName() : QString());
    return;
  }
  // Without a table the item's topic is the typo-size.
  member.setValue(model::GetTopicText(0, 2));
}

// ---- paths: each follows renames and moves of the elements above

void TClassificationNode::Derive_Path(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(modelhooks::ChainPath(
      static_cast<TClassificationNode*>(this), kName, kpartOfG, subscriber,
      [](TClassificationNode* n) { return n->Get_Name(); },
      [](TClassificationNode* n) { return n->Get_partOfG(); }));
}

void TClassificationNode::Derive_Level(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  int level = 0;
  subscriber.subscribeMember(this, kpartOfG);
  for (TClassificationNode* n = Get_partOfG(); n && level < modelhooks::kMaxDepth; n = n->Get_partOfG()) {
    subscriber.subscribeMember(n, kpartOfG);
    ++level;
  }
  member.setValue(level);
}

void TClassificationLeaf::Derive_Path(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kpartOfM);
  subscriber.subscribeMember(this, kDesignation);
  TClassificationNode* node = Get_partOfM();
  if (node) subscriber.subscribeMember(node, TClassificationNode::kPath);
  member.setValue((node ? node->Get_Path() : QString()) + kBackslash + Get_Designation());
}

void TCodificationGroup::Derive_FullName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  member.setValue(modelhooks::ChainPath(
      static_cast<TCodificationGroup*>(this), kName, kpartOf, subscriber,
      [](TCodificationGroup* g) { return g->Get_Name(); },
      [](TCodificationGroup* g) { return g->Get_partOf(); }));
}

void TCodificationGroup::Derive_FullCode(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeExpression(this, u"code");
  subscriber.subscribeExpression(this, u"allParents.code");
  QString code;
  auto parents = Get_allParents();
  for (int i = parents.Count() - 1; i >= 0; --i) code += parents.GetItem(i)->Get_Code();
  member.setValue(code + Get_Code());
}

void TCodificationAttribute::Derive_FullName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kName);
  subscriber.subscribeMember(this, kcodificationTopic);
  TCodificationTopic* topic = Get_codificationTopic();
  if (topic) subscriber.subscribeMember(topic, TCodificationTopic::kTopic);
  const int t = topic ? topic->Get_Topic() : -1;
  member.setValue(t == 0 || t == 1 ? QStringLiteral("%1.%2").arg(model::GetTopicText(0, t), Get_Name())
                                   : Get_Name());
}

// ---- dotted names of the administration tree

void TAdmNode::Derive_QName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kName);
  subscriber.subscribeMember(this, kpartOf);
  if (!Get_partOf()) {
    member.setValue(QString());
    return;
  }
  QString name = Get_Name();
  TAdmNode* a = Get_partOf();
  for (int depth = 0; a && depth < modelhooks::kMaxDepth; ++depth) {
    subscriber.subscribeMember(a, kName);
    subscriber.subscribeMember(a, kpartOf);
    if (a->Get_partOf()) name = QStringLiteral("%1. %2").arg(a->Get_Name(), name);
    a = a->Get_partOf();
  }
  member.setValue(name);
}

void TAdmLeaf::Derive_QName(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeMember(this, kName);
  subscriber.subscribeMember(this, kpartOf);
  TAdmNode* parent = Get_partOf();
  if (parent) subscriber.subscribeMember(parent, TAdmNode::kQName);
  const QString parentName = parent ? parent->Get_QName() : QString();
  member.setValue(parentName.isEmpty() ? Get_Name() : QStringLiteral("%1. %2").arg(parentName, Get_Name()));
}

// ---- code texts

void TNameAbleObject::Derive_CodificationCode(bo::DerivedMember& member, bo::Subscriber& subscriber) {
  subscriber.subscribeExpression(this, u"codificationGroup.codificationObject.codificationCode.code");
  subscriber.subscribeExpression(
      this, u"codificationGroup.codificationObject.codificationObjectCode.templateItem.num");
  subscriber.subscribeExpression(this, u"codificationGroup.fullCode");
  if (classInfo().isA(TSortamentEx::staticClassInfo()))
    subscriber.subscribeExpression(this, u"self.oclAsType(SortamentEx).typoSizeValue.codificationTSV.code");
  member.setValue(model::GetCodificationCodeText(this));
}

void TNameAbleObject::Derive_PersistentCodificationCode(bo::DerivedMember& member,
                                                        bo::Subscriber& subscriber) {
  if (auto* material = dynamic_cast<TMaterial*>(this)) {
    subscriber.subscribeMember(this, TMaterial::kCode);
    member.setValue(material->Get_Code());
  } else if (auto* instance = dynamic_cast<TSortamentEx*>(this)) {
    subscriber.subscribeMember(this, TSortamentEx::kCode);
    member.setValue(instance->Get_Code());
  } else {
    member.setValue(QString());
  }
}
