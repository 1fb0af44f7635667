#pragma once
// The rules of the codifier's set-up "Настройка кодификатора" and of its
// editors: one transaction level for the whole showing, the attributes and
// their values, the tables, the templates and their items (numbered 0, 1,
// ... without gaps, one typo-size item at most, a table used once per
// template), objects the open codifier uses locked, and the flags the
// codifier is told. No widgets.
#include <QString>
#include <vector>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"

namespace bo {
class BusinessObject;
}
class TCodificationAttribute;
class TCodificationAttributeItem;
class TCodificationTable;
class TCodificationTemplate;
class TCodificationTemplateItem;
class TCodificationTopic;

namespace codifier {

namespace rs {
inline constexpr char ObjectInUse[] = "Объект в работе. Редактирование запрещено.";
inline constexpr char AddTemplateItem[] = "Добавление элемента шаблона";
inline constexpr char ChangeTemplateItem[] = "Изменение элемента шаблона";
}  // namespace rs

// The lists of the set-up and its editors.
std::vector<TCodificationAttribute*> SetupAttributes(const catalogue::Session& session);
std::vector<TCodificationAttributeItem*> SetupValues(TCodificationAttribute* attribute);
std::vector<TCodificationTable*> SetupTables(const catalogue::Session& session);
std::vector<TCodificationTemplate*> SetupTemplates(const catalogue::Session& session);
std::vector<TCodificationTemplateItem*> SetupItems(TCodificationTemplate* tmpl);
// The topics that take attributes, by name; the attributes a table may use
// (neither hidden nor grouping), by full name.
std::vector<TCodificationTopic*> AttributeTopics(const catalogue::Session& session);
std::vector<TCodificationAttribute*> TableAttributes(const catalogue::Session& session);
// The caption of a watched object: an attribute's or item's full name, else the name.
QString WatchedCaption(bo::BusinessObject* object);
bool InUse(bo::BusinessObject* object);

// The template item editor's rules.
class TemplateItemRules {
 public:
  TemplateItemRules(TCodificationTemplateItem* item, bool readOnly, bool isNew);
  QString Caption() const;
  bool ReadOnly() const { return readOnly_; }
  // "Типоразмер" only while no other item of the template is one.
  bool TypoSizeEnabled() const;
  // The tables the box offers: every table but those other items use.
  std::vector<TCodificationTable*> Tables() const;
  TCodificationTable* Table() const;
  bool TableChosenAtStart() const;
  bool OkEnabled(bool typoSize, TCodificationTable* table) const;
  // "O&K": the item's table (none: the typo-size item).
  bool Ok(bool typoSize, TCodificationTable* table);

 private:
  TCodificationTemplateItem* item_;
  bool readOnly_;
  bool new_;
};

// The page and action rules of the set-up.
class CodificationSetupLogic {
 public:
  explicit CodificationSetupLogic(const catalogue::Session& session);
  // A level left open is rolled back.
  ~CodificationSetupLogic();
  CodificationSetupLogic(const CodificationSetupLogic&) = delete;
  CodificationSetupLogic& operator=(const CodificationSetupLogic&) = delete;

  const catalogue::Session& Session() const { return session_; }
  // Showing: the flags cleared, the level opened.
  void Begin();
  // "O&K" and closing: whether it may close (without OK after the undo
  // manager's question); Close commits after OK, else rolls back.
  void Ok() { ok_ = true; }
  bool CloseQuery() const;
  void Close();
  // Attribute values changed, or a template or an item deleted.
  bool Changed() const { return valuesChanged_ || templatesChanged_; }

  // The watched object (the current row of the page with the focus) and
  // the panel that tells it is locked.
  void Watch(bo::BusinessObject* object) { watched_ = object; }
  bool DisableEditVisible() const { return InUse(watched_); }
  QString DisableEditCaption() const { return WatchedCaption(watched_); }

  // Attributes page.
  bool AttributeEditable(TCodificationAttribute* attribute) const;
  void NewAttribute();
  void EditAttribute(int mode, TCodificationAttribute* attribute);
  void DeleteAttribute(TCodificationAttribute* attribute);
  bool ValueEditable(TCodificationAttribute* attribute, TCodificationAttributeItem* value) const;
  TCodificationAttributeItem* NewValue(TCodificationAttribute* attribute);
  bool UpdateValue(TCodificationAttribute* attribute, TCodificationAttributeItem* value);
  void DeleteValue(TCodificationAttributeItem* value);

  // Tables page.
  bool TableEditable(TCodificationTable* table) const;
  bool EditTable(int mode, TCodificationTable* table);
  void DeleteTable(TCodificationTable* table);
  void ShowTableCodes(TCodificationTable* table);

  // Templates page. The picker edits only inside a caller's level (the
  // set-up always has its own): without one a change would be written
  // outside any undo.
  bool Changeable() const;
  bool TemplateEditable(TCodificationTemplate* tmpl) const;
  TCodificationTemplate* EditTemplate(int mode, TCodificationTemplate* tmpl);
  bool DeleteTemplate(TCodificationTemplate* tmpl);
  bool ItemEditable(TCodificationTemplateItem* item) const;
  // A new last item, its editor, and the item removed again when cancelled.
  TCodificationTemplateItem* NewItem(TCodificationTemplate* tmpl);
  bool EditItem(TCodificationTemplateItem* item, bool readOnly);
  // Deleted: the rest renumbered 0, 1, ...
  bool DeleteItem(TCodificationTemplateItem* item);
  bool MoveUpEnabled(TCodificationTemplateItem* item) const;
  bool MoveDownEnabled(TCodificationTemplateItem* item) const;
  void MoveUp(TCodificationTemplateItem* item);
  void MoveDown(TCodificationTemplateItem* item);
  void ShowItemCodes(TCodificationTemplateItem* item);

  // Renumbers a template's items 0, 1, ... in their num order.
  static void Renumber(TCodificationTemplate* tmpl);

 private:
  void swap(TCodificationTemplateItem* item, int delta);

  catalogue::Session session_;
  bo::BusinessObject* watched_ = nullptr;
  bool valuesChanged_ = false;
  bool templatesChanged_ = false;
  bool ok_ = false;
  catalogue::WindowLevel level_;
};

// The rules of the attribute, table and template editors: OK and what it writes.
struct AttributeEditorRules {
  static bool OkEnabled(const QString& name, TCodificationTopic* topic) {
    return !name.trimmed().isEmpty() && topic;
  }
  // Mode 0 makes the attribute; its hidden value made sure of.
  static TCodificationAttribute* Ok(const catalogue::Session& session, TCodificationAttribute* attribute,
                                    const QString& name, TCodificationTopic* topic,
                                    const QString& description);
};
struct TableEditorRules {
  static bool OkEnabled(const QString& name, TCodificationAttribute* attribute) {
    return !name.trimmed().isEmpty() && attribute;
  }
  static TCodificationTable* Ok(const catalogue::Session& session, TCodificationTable* table,
                                const QString& name, int codeSize, TCodificationAttribute* attribute);
};
struct TemplateEditorRules {
  static bool OkEnabled(const QString& name) { return !name.trimmed().isEmpty(); }
  static TCodificationTemplate* Ok(const catalogue::Session& session, TCodificationTemplate* tmpl,
                                   const QString& name, const QString& description);
};

}  // namespace codifier
