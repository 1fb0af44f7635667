#pragma once
// The settings dialog's rules: the unit list of the chosen nature with its
// status letters, what Cancel restores, the level the dialog's changes are
// made in and what closing it saves.
#include <QString>
#include <QStringList>
#include <vector>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "main_window/settings/Fonts.h"
#include "main_window/settings/ToolsLogic.h"

class TOrderedItem;
class TPropDef;
namespace core {
class TBORegistry;
}
namespace orvando {
class IOrvando;
}

namespace mainwindow {

struct TUnitRow {
  QString id;
  bool basic = false;
  QString status;
  QString name;
  QString designation;
};

class SetupLogic {
 public:
  // "Б" basic, "П" bound, "БП" both, else nothing.
  static QString StatusText(bool basic, bool bound);

  // The rows of a nature; true when the list was refilled (another nature).
  bool ShowNature(const QString& natureID, std::vector<TUnitRow> rows);
  void MarkUnits(const QString& boundUnitID);
  // The row of the bound unit, -1 when none.
  int BoundRow(const QString& boundUnitID) const;
  const std::vector<TUnitRow>& Rows() const { return rows_; }
  const QString& NatureID() const { return natureID_; }
  void ClearNature() { natureID_.clear(); }
  static bool BindEnabled(bool nodeChosen, bool rowChosen) { return nodeChosen && rowChosen; }
  // The units of the nature of a tree item (kind 1: a measured entity,
  // else a nature), the basic one marked; false when it has no nature.
  static bool NatureUnits(const orvando::IOrvando& server, const QString& itemID, int kind, QString& natureID,
                          std::vector<TUnitRow>& rows);

  // The row a font size not in the list goes to: before the first larger.
  static int SizeInsertRow(const QStringList& sizes, int size);
  // "Удалить": asks "Удалить "<title>" ?" and removes the tool on yes.
  static bool RemoveTool(ToolsLogic& tools, int row);

  // The catalogue the dialog works on while shown (closed: none).
  void SetSession(const catalogue::Session& session) { session_ = session; }
  // Opening: every change of the dialog is made in a level of its own.
  void BeginEditing();
  // The designation-prefix setting as the session's catalogue keeps it
  // (true without one).
  bool PrefixSetting() const;
  // Closing: the tools are saved either way (a failure is said); on OK the
  // fonts and the prefix setting are saved and the level committed, else
  // the level is rolled back.
  void Closed(bool accepted, const TTextFontList& fonts, const ToolsLogic& tools, core::TBORegistry& registry,
              bool prefix);

  // The masks cut out of designation template fields: the items of the
  // session's catalogue's "Masked" definition (none without a catalogue),
  // and a new item of it for the mask editor.
  TPropDef* MaskDefinition() const;
  static TOrderedItem* NewMask(TPropDef* definition);

  // Fonts and tools as they were when the dialog opened; Cancel puts them back.
  void Opened(const TTextFontList& fonts, const ToolsLogic& tools);
  void Cancelled(TTextFontList& fonts, ToolsLogic& tools) const;

 private:
  catalogue::Session session_;
  QString natureID_;
  std::vector<TUnitRow> rows_;
  TTextFontList fontsAtOpen_;
  std::vector<TToolEntry> toolsAtOpen_;
  catalogue::WindowLevel level_;
};

}  // namespace mainwindow
