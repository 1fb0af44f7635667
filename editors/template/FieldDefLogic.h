#pragma once
// "Поле шаблона обозначения" without widgets: every edit goes to a temporary
// copy of the field that never counts as an unsaved change (its property is
// held beside it); OK writes the copy into the field, any close deletes it.
#include <QString>

class TFieldDef;
class TPropDef;
namespace catalogue {
class TEnvList;
}

namespace editors {

// The special-character grid: 16 by 16 cells, codes 0 to 255.
inline constexpr int kSymbolColumns = 16;
struct SymbolCell {
  int column;
  int row;
};
inline SymbolCell CellOfCode(int code) { return {code % kSymbolColumns, code / kSymbolColumns}; }
inline int CodeOfCell(int column, int row) { return column + row * kSymbolColumns; }

class FieldDefLogic {
 public:
  // `defaultFont`: the grid's font before a field names one.
  FieldDefLogic(int mode, const catalogue::TEnvList& env, TFieldDef* field, const QString& defaultFont);
  ~FieldDefLogic();
  FieldDefLogic(const FieldDefLogic&) = delete;
  FieldDefLogic& operator=(const FieldDefLogic&) = delete;

  bool infoMode() const;
  TFieldDef* field() const { return field_; }
  TFieldDef* copy() const { return copy_; }
  const catalogue::TEnvList& env() const { return env_; }

  int type() const;
  // The type radio: clears the property of every type but property value.
  void setType(int type);
  bool okEnabled() const;
  bool groupIndexEnabled() const;
  bool maskVisible() const;

  // Attribute: the list entry of the copy's expression, -1 for none.
  int attributeIndex() const;
  void chooseAttribute(int index);
  // Property value.
  TPropDef* property() const;
  void chooseProperty(TPropDef* definition);
  QString propertyName() const;

  // Prefix and "Пробе&л".
  const QString& prefix() const { return prefix_; }
  void setPrefix(const QString& text) { prefix_ = text; }
  bool blank() const { return blank_; }
  void setBlank(bool ticked);
  bool prefixEditable() const;

  // Special character.
  const QString& fontName() const { return fontName_; }
  void setFontName(const QString& name) { fontName_ = name; }
  int code() const { return code_; }
  void chooseCell(int column, int row);

  // Text.
  const QString& text() const { return text_; }
  void setText(const QString& text) { text_ = text; }
  int groupIndex() const { return groupIndex_; }
  void setGroupIndex(int index) { groupIndex_ = index; }
  bool masked() const { return masked_; }
  void setMasked(bool masked) { masked_ = masked; }

  // OK: the dialog's values into the copy, the copy into the field,
  // LastFieldType remembered. Nothing in information mode.
  void ok();
  bool okFlag() const { return okFlag_; }

 private:
  int mode_;
  const catalogue::TEnvList& env_;
  TFieldDef* field_;
  TFieldDef* copy_ = nullptr;
  TPropDef* property_ = nullptr;
  QString prefix_;
  QString remembered_;
  bool blank_ = false;
  QString fontName_;
  int code_ = 'A';
  QString text_;
  int groupIndex_ = 0;
  bool masked_ = false;
  bool okFlag_ = false;
};

}  // namespace editors
