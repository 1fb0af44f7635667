/*
 * Keeps the state behind the settings dialog apart from its widgets: the units of the chosen
 * nature, copies of the fonts and tools for Cancel, and the level that holds the catalogue
 * changes. SetSession comes before whatever reads the catalogue; without an open session the mask
 * and prefix methods fall back to null and true. Opened and BeginEditing start a showing and
 * Closed ends it. On Cancel, Cancelled has to run before Closed, because Closed saves the tools it
 * is given whichever way the dialog ended.
 */
#include "main_window/settings/SetupLogic.h"

#include <exception>

#include "catalogue/Designation.h"
#include "catalogue/LookUps.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "model/MaterialClasses_classes.h"
#include "units_server/client/OrvandoClient.h"

namespace mainwindow {

QString SetupLogic::StatusText(bool basic, bool bound) {
  return QString(basic ? QStringLiteral("Б") : QString()) + (bound ? QStringLiteral("П") : QString());
}

// A repeated nature keeps the current rows and drops the ones passed in; after ClearNature the
// same nature fills the list again.
bool SetupLogic::ShowNature(const QString& natureID, std::vector<TUnitRow> rows) {
  if (natureID == natureID_) return false;
  natureID_ = natureID;
  rows_ = std::move(rows);
  return true;
}

void SetupLogic::MarkUnits(const QString& boundUnitID) {
  // The status is rebuilt from `basic` each time, so marks don't pile up: a basic unit reads "БП"
  // while bound and "Б" again once another is bound.
  for (TUnitRow& r : rows_) r.status = StatusText(r.basic, !boundUnitID.isEmpty() && r.id == boundUnitID);
}

int SetupLogic::BoundRow(const QString& boundUnitID) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!boundUnitID.isEmpty() && rows_[i].id == boundUnitID) return int(i);
  return -1;
}

void SetupLogic::Opened(const TTextFontList& fonts, const ToolsLogic& tools) {
  fontsAtOpen_ = fonts;
  toolsAtOpen_ = tools.Entries();
}

void SetupLogic::Cancelled(TTextFontList& fonts, ToolsLogic& tools) const {
  fonts = fontsAtOpen_;
  tools.SetEntries(toolsAtOpen_);
}

bool SetupLogic::NatureUnits(const orvando::IOrvando& server, const QString& itemID, int kind,
                             QString& natureID, std::vector<TUnitRow>& rows) {
  const orvando::IMNature nature = kind == 1 ? server.MEntity(itemID).MNature() : server.MNature(itemID);
  if (nature.isNull()) return false;
  const QString basic = nature.BasicUnit().ID();
  rows.clear();
  const orvando::IMUnitCol col = nature.MUnitCol();
  for (int i = 0; i < col.Count(); ++i) {
    const orvando::IMUnit u = col.Item(i);
    // The status stays empty here; MarkUnits sets it once the bound unit is known.
    rows.push_back({u.ID(), u.ID() == basic, {}, u.Name(), u.Designation()});
  }
  natureID = nature.ID();
  return true;
}

int SetupLogic::SizeInsertRow(const QStringList& sizes, int size) {
  // Expects ascending sizes: 12 in 8, 10, 14 gives row 2, and 20 gives 3, the end of the list.
  for (int i = 0; i < sizes.size(); ++i)
    if (sizes.at(i).toInt() > size) return i;
  return int(sizes.size());
}

bool SetupLogic::RemoveTool(ToolsLogic& tools, int row) {
  // `at` throws for a row outside the entries, so a valid row is needed even though Remove itself
  // ignores a bad one.
  const QString question =
      core::FormatMsg(QStringLiteral("Удалить \"%s\" ?"), {tools.Entries().at(row).title});
  if (!core::AskWarningYesNo(question)) return false;
  tools.Remove(row);
  return true;
}

void SetupLogic::BeginEditing() { level_.open(); }

TPropDef* SetupLogic::MaskDefinition() const {
  return session_.isOpen() ? catalogue::GetMaskedPropDef(*session_.system) : nullptr;
}

TOrderedItem* SetupLogic::NewMask(TPropDef* definition) {
  if (!definition) return nullptr;
  // The item is created in the definition's own object system, so that the link set next stays
  // within one system.
  auto* item = definition->system().create<TPropDefEnumItem>();
  item->Set_propDef(definition);
  return item;
}

bool SetupLogic::PrefixSetting() const {
  if (!session_.isOpen()) return true;
  catalogue::PropDefVariables variables = catalogue::VariablesOf(*session_.system);
  return core::ReadBoolVariable(variables, QString::fromLatin1(core::DesignationPrefixSetting), true);
}

void SetupLogic::Closed(bool accepted, const TTextFontList& fonts, const ToolsLogic& tools,
                        core::TBORegistry& registry, bool prefix) {
  // A failed save is shown and goes no further, so the level below is still committed or rolled
  // back.
  try {
    tools.SaveTools(registry);
  } catch (const std::exception& e) {
    core::ShowError(QString::fromUtf8(e.what()));
  }
  if (accepted) {
    fonts.SaveFonts(registry);
    if (session_.isOpen()) {
      catalogue::PropDefVariables variables = catalogue::VariablesOf(*session_.system);
      core::WriteBoolVariable(variables, QString::fromLatin1(core::DesignationPrefixSetting), prefix);
    }
  }
  // Comes last so that the prefix written above is still inside the level when it is committed.
  level_.close(accepted);
}

}  // namespace mainwindow
