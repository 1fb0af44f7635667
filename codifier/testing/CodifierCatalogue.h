#pragma once
// The shipped sample catalogue, opened as the program opens it, with a small
// codification on top: root groups 01 and 02, members 001 and 002 under 01
// (01 carries the profile template: its table item, then the typo-size
// item), a material table of code size 3 over an attribute with three
// values and a profile table of code size 2 over an attribute whose only
// value is hidden, two sections of the material topic and a template of
// the material table. Tests only.
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/testing/OpenCatalogue.h"
#include "model/MaterialClasses_classes.h"

namespace codtest {

class CodifierCatalogue {
 public:
  // Over the sample opened in a fresh home of its own.
  CodifierCatalogue();
  // Over a catalogue opened already (a screenshot program's).
  explicit CodifierCatalogue(const catalogue::Session& session);

  bo::ObjectSystem& system() const { return *session_.system; }
  catalogue::Session session() const { return session_; }
  // The catalogue's file (empty over a catalogue opened by the caller).
  QString databaseFile() const { return own_ ? own_->databaseFile() : QString(); }
  // The first column of the first row of a query on that file, read over a
  // connection of its own: what was saved.
  QVariant saved(const QString& sql) const;
  // The attribute value or section with that ItemValue.
  TCodificationAttributeItem* value(TCodificationAttribute* attribute, const QString& itemValue) const;

  // The object's code in the table for the value, made when missing.
  TCodificationCode* tableCode(TCodificationTable* table, TNameAbleObject* object,
                               TCodificationAttributeItem* value, const QString& code,
                               TCodificationAttributeItem* section = nullptr);
  // The typo-size code of the instance's typo-size value, made when missing.
  TCodificationTSV* typoSizeCode(TSortamentEx* instance, const QString& code);
  // The object put into the group with these codes for the template items.
  void assign(TNameAbleObject* object, TCodificationGroup* group,
              const std::vector<std::pair<TCodificationTemplateItem*, TCodificationAbsCode*>>& codes);

  TCodificationTopic* materialTopic = nullptr;
  TCodificationTopic* profileTopic = nullptr;
  TCodificationAttribute* supply = nullptr;  // topic 0: "Горячекатаный", "Калиброванный", "Холоднотянутый"
  TCodificationAttribute* plain = nullptr;  // topic 1: its hidden value only
  TCodificationAttribute* sections = nullptr;  // the material topic's "Разделы": "Раздел А", "Раздел Б"
  TCodificationTable* grades = nullptr;    // "Марки", code size 3, over supply
  TCodificationTable* profiles = nullptr;  // "Профили", code size 2, over plain
  TCodificationGroup* g01 = nullptr;
  TCodificationGroup* g02 = nullptr;
  TCodificationGroup* g001 = nullptr;
  TCodificationGroup* g002 = nullptr;
  TCodificationTemplate* profileTemplate = nullptr;  // on 01
  TCodificationTemplateItem* profileItem = nullptr;  // num 0, "Профили"
  TCodificationTemplateItem* sizeItem = nullptr;     // num 1, the typo-size item
  TCodificationTemplate* gradeTemplate = nullptr;
  TCodificationTemplateItem* gradeItem = nullptr;  // num 0, "Марки"
  TMaterial* material = nullptr;                   // the first material of the sample
  TSortamentEx* instance = nullptr;                // an instance with a typo-size value and a shape

 private:
  void build();
  std::vector<bo::BusinessObject*> all(const QString& ocl) const;

  std::optional<cattest::OpenCatalogue> own_;
  catalogue::Session session_;
};

}  // namespace codtest
