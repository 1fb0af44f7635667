/*
 * Keeps the tool entries in memory, moves them to and from the settings store, and starts the
 * program of an entry. A title doubles as the name of the entry's key, which is why Store passes
 * it through TitleProblem first. Changes stay in memory until SaveTools writes the whole list.
 */
#include "main_window/settings/ToolsLogic.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "core/BORegistry.h"

namespace mainwindow {

namespace {
const QString kTools = QStringLiteral("\\tools");
}

void ToolsLogic::LoadTools(core::TBORegistry& registry) {
  entries_.clear();
  registry.OpenKey(kTools, true);
  const QStringList titles = registry.GetKeyNames();
  for (const QString& title : titles) {
    // The previous pass left an entry's key open, so each pass starts again from the parent.
    registry.OpenKey(kTools, true);
    registry.OpenSubKey(title, false);
    TToolEntry e{title, {}, {}, {}};
    auto read = [&registry](const char* name) {
      const QString n = QString::fromLatin1(name);
      return registry.ValueExists(n) ? registry.ReadString(n, false, {}) : QString();
    };
    e.program = read("program");
    e.workDir = read("workdir");
    e.params = read("params");
    entries_.push_back(e);
  }
}

void ToolsLogic::SaveTools(core::TBORegistry& registry) const {
  // Dropping the whole key first keeps removed or renamed entries from coming back at the next
  // load.
  registry.DeleteKey(kTools);
  registry.OpenKey(kTools, true);
  for (const TToolEntry& e : entries_) {
    registry.OpenKey(kTools, true);
    registry.OpenSubKey(e.title, true);
    registry.WriteString(QStringLiteral("program"), e.program);
    registry.WriteString(QStringLiteral("workdir"), e.workDir);
    registry.WriteString(QStringLiteral("params"), e.params);
  }
  registry.SaveToFile();
}

QString ToolsLogic::TitleProblem(const QString& title, int row) const {
  // A backslash separates key levels, so a title holding one would not name a single key.
  if (title.contains(QLatin1Char('\\'))) return QStringLiteral("Заголовок не может содержать символ \"\\\"");
  // The entry's own row is skipped, so that it can be stored again under an unchanged title. The
  // comparison is case-sensitive.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (int(i) != row && entries_[i].title == title)
      return QStringLiteral("Инструмент \"%1\" уже есть").arg(title);
  return {};
}

bool ToolsLogic::Store(int row, const TToolEntry& entry) {
  if (!TitleProblem(entry.title, row).isEmpty()) return false;
  // Besides -1, a row past the end also appends.
  if (row < 0 || row >= int(entries_.size()))
    entries_.push_back(entry);
  else
    entries_[row] = entry;
  return true;
}

void ToolsLogic::Remove(int row) {
  if (row >= 0 && row < int(entries_.size())) entries_.erase(entries_.begin() + row);
}

bool ToolsLogic::OkEnabled(const QString& title, const QString& program) {
  return !title.trimmed().isEmpty() && !program.trimmed().isEmpty();
}

QString ToolsLogic::ToolFile(const TToolEntry& entry, const QString& programFolder) {
  const QString program = QDir::fromNativeSeparators(entry.program);
  // A program with a folder part ignores the working folder, even when its path is relative. A
  // bare "calc" with the working folder /opt/x becomes /opt/x/calc.
  if (program.contains(QLatin1Char('/'))) return program;
  const QString folder = entry.workDir.isEmpty() ? programFolder : QDir::fromNativeSeparators(entry.workDir);
  return QDir(folder).absoluteFilePath(QFileInfo(program).fileName());
}

QStringList ToolsLogic::ToolArguments(const TToolEntry& entry) {
  return QProcess::splitCommand(entry.params);
}

bool ToolsLogic::RunTool(const TToolEntry& entry, const QString& programFolder) {
  return QProcess::startDetached(ToolFile(entry, programFolder), ToolArguments(entry));
}

}  // namespace mainwindow
