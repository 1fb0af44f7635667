#pragma once
// The rules of the codifier's code forms, without widgets: the typo-size
// item (the instance's typo-size code) and a table item (the coded object's
// code in the item's table for a value of the table's attribute, sorted
// into a section). The forms copy this state to their controls and pass the
// user's choices back.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace bo {
class BusinessObject;
class Subscriber;
}  // namespace bo
class TCodificationAttribute;
class TCodificationAttributeItem;
class TCodificationCode;
class TCodificationTSV;
class TCodificationTable;
class TCodificationTemplateItem;
class TCodificationTopic;
class TSortamentEx;

namespace codifier {

// A template item in use by a code form (its template, table and attribute
// with it), or no longer.
void SetItemInUse(TCodificationTemplateItem* item, bool inUse);

// The code of `length` characters shown for an item without code.
QString CodePlaceholder(int length);

class CodificationTSVLogic {
 public:
  CodificationTSVLogic();
  ~CodificationTSVLogic();

  // Binds the instance (none when the object is no instance) and takes its
  // typo-size code as the item's chosen code.
  void SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item);
  TSortamentEx* Instance() const { return instance_; }
  TCodificationTemplateItem* Item() const { return item_; }
  TCodificationTSV* Code() const { return code_; }
  // The sortament's code size; 0 without a typo-size value.
  int GetCodeLength() const;
  QString CodeText() const;
  QString SortamentText() const;
  QString TypoSizeText() const;
  // "Таблица кодификации...": the typo-size codes window on the instance's
  // sortament and typo-size value (sortament locked), else open.
  void ShowAll();
  // The measured entity of a row of the sizes, and its display unit bound.
  static QString UnitEntity(bo::BusinessObject* size);
  static void BindUnit(const QString& entity, const QString& unitID);
  // Told after the code or its length changed elsewhere.
  std::function<void()> changed;

 private:
  class Watch;
  void resubscribe();
  void takeCode();

  bo::BusinessObject* object_ = nullptr;
  TSortamentEx* instance_ = nullptr;
  TCodificationTemplateItem* item_ = nullptr;
  TCodificationTSV* code_ = nullptr;
  std::unique_ptr<Watch> watch_;
};

class CodificationObjectLogic {
 public:
  using Values = std::vector<TCodificationAttributeItem*>;

  // The binding: topic, coded object, the object's code in the item's
  // table, the detail box's state; then the synchronisation.
  void SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item);

  TCodificationTemplateItem* Item() const { return item_; }
  TCodificationTable* Table() const;
  TCodificationAttribute* Attribute() const;
  int Topic() const { return topic_; }
  bo::BusinessObject* CodedObject() const { return coded_; }
  // Captions by topic: the frame, the table label, the object label.
  QString FrameCaption() const;
  QString TableLabel() const;
  QString ObjectLabel() const;
  QString TableName() const;
  QString AttributeName() const;
  QString ObjectText() const;
  int GetCodeLength() const;

  // The visible values of the table's attribute by ItemValue, the values of
  // the coded object's codes in the table, and the sections of the topic.
  Values AllValues() const;
  Values ValuesInUse() const;
  Values Sections() const;
  // The list the value box offers: the values in use with the filter ticked.
  Values OfferedValues() const { return filter_ ? ValuesInUse() : AllValues(); }

  bool DetailEnabled() const { return detailEnabled_; }
  bool Detail() const { return detail_; }
  bool Filter() const { return filter_; }
  bool SectionsEnabled() const { return !Sections().empty(); }
  bool ClearSectionEnabled() const { return section_ != nullptr; }
  TCodificationAttributeItem* SelectedValue() const { return value_; }
  TCodificationAttributeItem* SelectedSection() const { return section_; }
  TCodificationCode* CurrentCode() const { return code_; }
  QString CodeText() const;

  // The user's choices.
  void SelectValue(TCodificationAttributeItem* value);
  void SetDetail(bool ticked);
  // "Только применяющихся": the remembered value is selected again in the
  // new list (none when missing there) and the code looked up.
  void SetFilter(bool ticked);
  void SelectSection(TCodificationAttributeItem* section);
  // "Отменить доп.группировку".
  void ClearSection();
  // "Таблица кодификации...": the object put into the item's table with a
  // code for the chosen value ("0" × the code size when new), the code
  // table opened on it; its answer becomes the current code.
  void ShowTable();
  // After the set-up window changed the lists.
  void RefreshLists();

 private:
  TCodificationAttributeItem* resolvedValue() const;
  TCodificationAttributeItem* resolvedSection() const;
  TCodificationAttributeItem* hiddenSection() const;
  void takeCode(TCodificationCode* code);
  void synchronise();
  void lookUp();

  bo::BusinessObject* object_ = nullptr;
  TCodificationTemplateItem* item_ = nullptr;
  bo::BusinessObject* coded_ = nullptr;
  QString expression_;
  int topic_ = -1;
  TCodificationTopic* topicObject_ = nullptr;
  TCodificationAttributeItem* value_ = nullptr;
  TCodificationAttributeItem* section_ = nullptr;
  TCodificationCode* code_ = nullptr;
  bool detailEnabled_ = false;
  bool detail_ = true;
  bool filter_ = false;
};

}  // namespace codifier
