#pragma once
// The entries of the Tools menu, kept in the settings store as one key per
// entry under "\tools" with the values "program", "workdir" and "params".
#include <QString>
#include <QStringList>
#include <vector>

namespace core {
class TBORegistry;
}

namespace mainwindow {

struct TToolEntry {
  QString title;
  QString program;
  QString workDir;
  QString params;
};

class ToolsLogic {
 public:
  // Reads the entries in key order; a missing value reads as empty.
  void LoadTools(core::TBORegistry& registry);
  // Replaces "\tools" by the entries and saves the settings file.
  void SaveTools(core::TBORegistry& registry) const;

  const std::vector<TToolEntry>& Entries() const { return entries_; }
  void SetEntries(std::vector<TToolEntry> entries) { entries_ = std::move(entries); }
  // The refusal text for a title at `row` (-1: a new entry), empty when the
  // title may be used: it must name one key of its own.
  QString TitleProblem(const QString& title, int row) const;
  // Adds (row -1) or replaces an entry; false, with the entries unchanged,
  // when TitleProblem refuses the title.
  bool Store(int row, const TToolEntry& entry);
  void Remove(int row);

  // The OK rule of the entry dialog.
  static bool OkEnabled(const QString& title, const QString& program);
  // "Изменить..." and "Удалить"; "Создать..." is always enabled.
  static bool EditEnabled(bool dialogVisible, bool toolsPageActive, bool rowSelected) {
    return dialogVisible && toolsPageActive && rowSelected;
  }
  bool MenuVisible() const { return !entries_.empty(); }

  // The file started for an entry: the program as given when it names a
  // folder, else the program's file name in the working folder (empty:
  // `programFolder`).
  static QString ToolFile(const TToolEntry& entry, const QString& programFolder);
  // The parameters split into arguments: blanks separate, double quotes
  // group, and a quote inside quotes is written as three.
  static QStringList ToolArguments(const TToolEntry& entry);
  // Starts the entry without a shell; false when it could not start.
  static bool RunTool(const TToolEntry& entry, const QString& programFolder);

 private:
  std::vector<TToolEntry> entries_;
};

}  // namespace mainwindow
