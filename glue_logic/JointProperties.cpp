/*
 * Turns an assembly's joint properties into grid rows, pastes copied rows into an assembly, and
 * keeps the state behind the value editor. Numbers are stored in the basic unit; DefinitionUnits
 * finds the user's unit, and ToShown and ToStored convert on the way out and back. An editor
 * session starts with openNew or open, goes on through the setters and ends in save, which hands a
 * JointValue to GlueStore. Edits of the value steer ok_, and okEnabled adds the checks on the
 * value as a whole.
 */
#include "glue_logic/JointProperties.h"

#include <QSet>

namespace glue {
namespace {

QString cell(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

// Without a unit the number passes unchanged, that is, in the basic unit. The lambda keeps its own
// copy of the unit, so it may outlive the caller's variable.
UnitConvert converter(const std::optional<orvando::IMUnit>& unit, bool fromBasic) {
  if (!unit) return [](double v) { return v; };
  return [unit, fromBasic](double v) { return unit->Convert(v, fromBasic); };
}

StoredNumbers storedOf(const JointValue& v) { return {v.origin, v.min, v.max}; }

}  // namespace

// Made on first need and then kept, so definitions without an entity cause no call to the bus.
const orvando::IOrvando& DefinitionUnits::server() {
  if (server_.isNull()) server_ = orvando::IOrvando::Create(link_.bus);
  return server_;
}

QString DefinitionUnits::lineOf(const QString& id) const {
  for (const auto& [name, unit] : link_.userUnits)
    if (name == id) return unit;
  return QString();
}

// The user's line for the entity wins over the one for the entity's nature. A gap anywhere on the
// way, from a missing definition to a unit the server does not know, gives nullopt, and callers
// then stay with the basic unit.
std::optional<orvando::IMUnit> DefinitionUnits::unitOf(qint64 propDef) {
  const std::optional<PropDefInfo> def = store_.propDef(propDef);
  if (!def || def->entityRef == -1) return std::nullopt;
  const QString entity = store_.entityObjectId(def->entityRef);
  if (entity.isEmpty()) return std::nullopt;
  QString unitId = lineOf(entity);
  if (unitId.isEmpty()) {
    const orvando::IMEntity e = server().MEntity(entity);
    if (e.isNull() || e.ID().isEmpty()) return std::nullopt;
    const orvando::IMNature nature = e.MNature();
    if (nature.isNull() || nature.ID().isEmpty()) return std::nullopt;
    unitId = lineOf(nature.ID());
  }
  if (unitId.isEmpty()) return std::nullopt;
  orvando::IMUnit unit = server().MUnit(unitId);
  if (unit.isNull() || unit.ID().isEmpty()) return std::nullopt;
  return unit;
}

std::vector<GridRow> JointGridRows(const GlueStore& store, const UnitsLink& units, qint64 assembly) {
  std::vector<GridRow> rows;
  // Shared by all rows, so the server object is made at most once for a grid.
  DefinitionUnits definitions(store, units);
  for (const JointValue& v : store.jointProperties(assembly)) {
    GridRow row;
    const std::optional<PropDefInfo> def = store.propDef(v.propDef);
    row[kColName] = cell(def ? def->name : QString());
    QString value, unitText;
    if (v.kind >= kSingle && v.kind <= kTolerance) {
      const std::optional<orvando::IMUnit> unit = definitions.unitOf(v.propDef);
      const ShownNumbers n = ToShown(v.kind, storedOf(v), converter(unit, true));
      value = ValueText(v.kind, n.a, n.b, n.c);
      if (unit) unitText = unit->Designation();
    } else if (v.kind == kText) {
      value = v.text;
    } else if (v.kind == kEnumeration) {
      value = store.enumItemText(v.enumItem, v.propDef);
    }
    row[kColValue] = cell(value);
    row[kColUnit] = cell(unitText);
    row[kColContext] = cell(v.context == -1 ? QString() : store.contextName(v.context));
    // Numbers kept as text: PasteBuffer later turns the property and the definition back with
    // toLongLong.
    row[kColProperty] = QString::number(v.property);
    row[kColPropDef] = QString::number(v.propDef);
    row[kColKind] = QString::number(v.kind);
    rows.push_back(row);
  }
  return rows;
}

QStringList PasteBuffer(GlueStore& store, qint64 assembly, const std::vector<GridRow>& buffer,
                        const std::vector<GridRow>& grid) {
  QSet<QString> keys;
  for (const GridRow& row : grid) keys.insert(PasteKey(row));
  std::vector<std::pair<qint64, qint64>> sources;
  // The keys begin with the grid's rows and grow with each row taken. With K1 in the grid and K1,
  // K2, K2 in the buffer, just the first K2 goes to the store.
  for (const GridRow& row : buffer) {
    if (keys.contains(PasteKey(row))) continue;
    keys.insert(PasteKey(row));
    sources.emplace_back(row[kColProperty].toLongLong(), row[kColPropDef].toLongLong());
  }
  const std::vector<qint64> skipped = store.pasteJointProperties(assembly, sources);
  QStringList names;
  // The names come from the buffer because a skipped source may no longer be in the catalogue.
  for (const GridRow& row : buffer)
    if (std::find(skipped.begin(), skipped.end(), row[kColProperty].toLongLong()) != skipped.end())
      names << row[kColName];
  return names;
}

// Leaves case_ alone, which openNew and open set themselves. With propDef_ 0 and ok_ false,
// okEnabled refuses until a definition and a value are given.
void ValueEditorLogic::reset() {
  property_ = propDef_ = 0;
  propName_.clear();
  unit_.clear();
  kind_ = 0;
  numbers_ = {};
  memo_.clear();
  items_.clear();
  selected_ = -1;
  contextTicked_ = false;
  context_ = -1;
  contextName_.clear();
  ok_ = false;
}

void ValueEditorLogic::openNew() {
  reset();
  case_ = EditorCase::New;
}

void ValueEditorLogic::loadUnit() {
  unit_.clear();
  DefinitionUnits definitions(store_, units_);
  if (const auto unit = definitions.unitOf(propDef_)) unit_ = unit->Designation();
}

// Throws when the definition or the value is gone. The state is partly filled by then, but ok_ is
// still false from reset, so nothing can be saved.
void ValueEditorLogic::open(EditorCase editorCase, qint64 property, qint64 propDef) {
  reset();
  case_ = editorCase;
  property_ = property;
  propDef_ = propDef;
  const std::optional<PropDefInfo> def = store_.propDef(propDef);
  if (!def) throw GlueError(QStringLiteral("Определение свойства не найдено"));
  propName_ = def->name;
  const std::optional<JointValue> v = store_.jointProperty(property);
  if (!v || v->valueId == 0) throw GlueError(QStringLiteral("Значение свойства не найдено"));
  kind_ = v->kind;
  if (kind_ >= kSingle && kind_ <= kTolerance) {
    DefinitionUnits definitions(store_, units_);
    const std::optional<orvando::IMUnit> unit = definitions.unitOf(propDef);
    if (unit) unit_ = unit->Designation();
    const ShownNumbers n = ToShown(kind_, storedOf(*v), converter(unit, true));
    numbers_[kEdNum] = NumberText(n.a);
    if (kind_ == kRange) numbers_[kEdMinNum] = NumberText(n.b);
    if (kind_ == kTolerance) {
      numbers_[kEdNumDown] = NumberText(n.b);
      numbers_[kEdNumUp] = NumberText(n.c);
    }
  } else if (kind_ == kText) {
    memo_ = v->text;
  } else if (kind_ == kEnumeration) {
    items_ = store_.enumItems(propDef);
    // An item no longer in the definition leaves selected_ at -1, and okEnabled refuses until
    // another is chosen.
    for (int i = 0; i < int(items_.size()); ++i)
      if (items_[i].first == v->enumItem) selected_ = i;
  }
  if (v->context != -1) {
    contextTicked_ = true;
    context_ = v->context;
    contextName_ = store_.contextName(v->context);
  }
  ok_ = false;
}

void ValueEditorLogic::chooseDefinition(qint64 propDef) {
  const std::optional<PropDefInfo> def = store_.propDef(propDef);
  if (!def) return;
  propDef_ = propDef;
  propName_ = def->name;
  items_.clear();
  selected_ = -1;
  // Types 1 and 2 fix the kind. Any other starts as a single number, which setKind can turn into a
  // range or a tolerance.
  switch (def->propType) {
    case 1:
      kind_ = kEnumeration;
      items_ = store_.enumItems(propDef);
      break;
    case 2:
      kind_ = kText;
      break;
    default:
      kind_ = kSingle;
  }
  ok_ = false;
  loadUnit();
}

void ValueEditorLogic::setKind(int kind) {
  if (kind >= kSingle && kind <= kTolerance) kind_ = kind;
}

void ValueEditorLogic::setNumber(NumberField field, const QString& text) {
  numbers_[field] = text;
  // Speaks for this field alone; okEnabled parses every field the kind shows.
  ok_ = ParseNumber(text).has_value();
}

void ValueEditorLogic::setMemo(const QString& text) {
  memo_ = text;
  ok_ = true;
}

void ValueEditorLogic::chooseItem(int index) {
  if (index < 0 || index >= int(items_.size())) return;
  selected_ = index;
  ok_ = true;
}

void ValueEditorLogic::setContextTicked(bool on) {
  contextTicked_ = on;
  // The name goes but context_ keeps its number: save writes -1 while the tick is off, and after a
  // new tick okEnabled wants a context chosen again.
  if (!on && !contextName_.isEmpty()) {
    contextName_.clear();
    ok_ = false;
  }
}

void ValueEditorLogic::chooseContext(qint64 context, const QString& name) {
  context_ = context;
  contextName_ = name;
  ok_ = !name.isEmpty();
}

std::vector<NumberField> ValueEditorLogic::VisibleFields(int kind) {
  switch (kind) {
    case kSingle:
      return {kEdNum};
    case kRange:
      return {kEdNum, kEdMinNum};
    case kTolerance:
      return {kEdNum, kEdNumUp, kEdNumDown};
    default:
      return {};
  }
}

bool ValueEditorLogic::okEnabled() const {
  if (!ok_ || propDef_ == 0 || kind_ < kSingle || kind_ > kEnumeration) return false;
  // Fields the kind does not show are not checked, so unreadable text left in kEdNumUp does not
  // block a range.
  for (NumberField f : VisibleFields(kind_))
    if (!ParseNumber(numbers_[f])) return false;
  if (kind_ == kEnumeration && selected_ < 0) return false;
  if (contextTicked_ && (context_ == -1 || contextName_.isEmpty())) return false;
  return true;
}

bool ValueEditorLogic::save(qint64 assembly) {
  if (case_ == EditorCase::View) return false;
  // Has to come before the reading below: it proves that the fields dereferenced there parse and
  // that an enumeration has an item selected.
  if (!okEnabled()) throw GlueError(QStringLiteral("Значение свойства не задано"));
  JointValue v;
  v.property = property_;
  v.propDef = propDef_;
  v.kind = kind_;
  v.context = contextTicked_ ? context_ : -1;
  if (kind_ >= kSingle && kind_ <= kTolerance) {
    ShownNumbers typed;
    typed.a = *ParseNumber(numbers_[kEdNum]);
    if (kind_ == kRange) typed.b = *ParseNumber(numbers_[kEdMinNum]);
    if (kind_ == kTolerance) {
      typed.b = *ParseNumber(numbers_[kEdNumDown]);
      typed.c = *ParseNumber(numbers_[kEdNumUp]);
    }
    DefinitionUnits definitions(store_, units_);
    // The unit is looked up anew from propDef_, since unit_ holds just the text shown.
    const StoredNumbers s = ToStored(kind_, typed, converter(definitions.unitOf(propDef_), false));
    v.origin = s.origin;
    v.min = s.min;
    v.max = s.max;
  } else if (kind_ == kText) {
    v.text = memo_;
  } else {
    v.enumItem = items_[selected_].first;
  }
  // View has already returned, so the other branch rewrites an existing value; the assembly
  // matters for a new property alone.
  if (case_ == EditorCase::New)
    property_ = store_.addJointProperty(assembly, v);
  else
    store_.updateJointValue(v);
  return true;
}

}  // namespace glue
