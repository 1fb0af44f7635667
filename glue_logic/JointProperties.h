#pragma once
// The joint properties of a glue assembly as the grid shows them, and the
// value editor's rules: numbers are shown and typed in the unit the user
// bound in Materials to the definition's measured entity, and stored in the
// entity's basic unit, converted by Orvando.
#include <QDBusConnection>
#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "glue_logic/GlueStore.h"
#include "glue_logic/JointRules.h"
#include "units_server/client/OrvandoClient.h"

namespace glue {

// Where the user's units come from: the lines "nature ID = unit ID" Materials
// answered, and the bus Orvando is reached on.
struct UnitsLink {
  QList<QPair<QString, QString>> userUnits;
  QDBusConnection bus{QString()};
};

// The user's units of definitions. The server object is made at its first
// use and let go with this.
class DefinitionUnits {
 public:
  DefinitionUnits(const GlueStore& store, const UnitsLink& link) : store_(store), link_(link) {}

  // The user's unit of the definition's entity: the line of the entity, else
  // the line of its nature (the lines name natures, a definition may name
  // one of their entities). None without an entity, a line or such a unit
  // on the server. A server that cannot be reached throws.
  std::optional<orvando::IMUnit> unitOf(qint64 propDef);

 private:
  const orvando::IOrvando& server();
  QString lineOf(const QString& id) const;

  const GlueStore& store_;
  UnitsLink link_;
  orvando::IOrvando server_;
};

// The grid rows of the assembly's joint properties, in the store's order.
std::vector<GridRow> JointGridRows(const GlueStore& store, const UnitsLink& units, qint64 assembly);

// Pastes the buffer into the assembly: rows whose first four cells a grid
// row already has are skipped. Answers the names of the rows whose source
// property is gone (skipped too).
QStringList PasteBuffer(GlueStore& store, qint64 assembly, const std::vector<GridRow>& buffer,
                        const std::vector<GridRow>& grid);

enum class EditorCase { New, Change, View };
enum NumberField { kEdNum, kEdMinNum, kEdNumDown, kEdNumUp };

// The value editor: a new property, a changed value, or a buffered row
// shown read-only.
class ValueEditorLogic {
 public:
  ValueEditorLogic(GlueStore& store, UnitsLink units) : store_(store), units_(std::move(units)) {}

  GlueStore& store() const { return store_; }
  // Empties everything for a new property.
  void openNew();
  // Reads the property's value into the fields. Throws; what was read
  // stays.
  void open(EditorCase editorCase, qint64 property, qint64 propDef);
  // A definition picked in the chooser: PROPTYPE gives the kind.
  void chooseDefinition(qint64 propDef);
  // The radio buttons: 1, 2 or 3.
  void setKind(int kind);
  void setNumber(NumberField field, const QString& text);
  void setMemo(const QString& text);
  void chooseItem(int index);
  void setContextTicked(bool on);
  void chooseContext(qint64 context, const QString& name);

  EditorCase editorCase() const { return case_; }
  int kind() const { return kind_; }
  QString propName() const { return propName_; }
  // The designation of the user's unit; empty hides the label.
  QString unitText() const { return unit_; }
  QString number(NumberField field) const { return numbers_[field]; }
  QString memo() const { return memo_; }
  const std::vector<std::pair<qint64, QString>>& items() const { return items_; }
  int selectedItem() const { return selected_; }
  bool contextTicked() const { return contextTicked_; }
  QString contextName() const { return contextName_; }
  qint64 propDef() const { return propDef_; }
  // The number edits the kind shows.
  static std::vector<NumberField> VisibleFields(int kind);
  bool okEnabled() const;

  // Writes the value for the assembly (one transaction; a failure leaves
  // nothing). False in the view case, which writes nothing.
  bool save(qint64 assembly);

 private:
  void reset();
  void loadUnit();

  GlueStore& store_;
  UnitsLink units_;
  EditorCase case_ = EditorCase::New;
  qint64 property_ = 0;
  qint64 propDef_ = 0;
  QString propName_;
  QString unit_;
  int kind_ = 0;
  std::array<QString, 4> numbers_;
  QString memo_;
  std::vector<std::pair<qint64, QString>> items_;
  int selected_ = -1;
  bool contextTicked_ = false;
  qint64 context_ = -1;
  QString contextName_;
  bool ok_ = false;  // the last change allowed OK
};

}  // namespace glue
