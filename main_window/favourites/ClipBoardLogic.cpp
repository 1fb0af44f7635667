/*
 * Supplies the clipboard window with its data and carries out its row commands. ShowGroup takes a
 * list of one group's objects, and row numbers passed to Remove and Inform index that list, so the
 * grid must show the same list in the same order. Groups and ClipBoardEmpty read the clipboard
 * itself each time.
 */
#include "main_window/favourites/ClipBoardLogic.h"

#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace mainwindow {

QStringList ClipBoardLogic::Groups() const { return context_.clipBoard().ClassNames(); }

QString ClipBoardLogic::ClassCaption(const QString& group) {
  if (group == QLatin1String("SORTAMENTEX")) return QStringLiteral("Экземпляры сортаментов");
  if (group == QLatin1String("PROPVALUE")) return QStringLiteral("Значения свойств");
  if (group == QLatin1String("PROPDEF")) return QStringLiteral("Определения свойств");
  return {};
}

QString ClipBoardLogic::ObjectText(bo::BusinessObject* object) {
  // The general name lookup comes last, so that a value or an instance gets its own fuller text
  // first. A null object fails each cast and gives an empty text.
  if (auto* value = dynamic_cast<TPropValue*>(object)) {
    TProperties* links = value->Get_properties();
    TPropDef* def = links ? links->Get_propDef() : nullptr;
    // A number that cannot be shown leaves the name, beside its mark.
    if (!catalogue::ValueNumberProblem(value).isEmpty()) return def ? def->Get_DisplayName() : QString();
    return core::FormatMsg(
        QStringLiteral("%s = %s %s"),
        {def ? def->Get_DisplayName() : QString(), value->Get_Format(), value->Get_MUnitDesignation()});
  }
  // An instance as the other windows show it, saying so when no pattern is set.
  if (auto* instance = dynamic_cast<TSortamentEx*>(object))
    return catalogue::GetSortamentExDesignation(instance);
  if (auto* named = dynamic_cast<TIDAbleObject*>(object)) return named->Get_DisplayName();
  return {};
}

bool ClipBoardLogic::ClipBoardEmpty() const { return context_.clipBoard().Count() == 0; }

void ClipBoardLogic::ShowGroup(const QString& group) {
  group_ = group;
  // The list is not updated when the clipboard changes; call ShowGroup again after removing
  // objects.
  objects_ = group.isEmpty() ? std::vector<bo::BusinessObject*>{} : context_.clipBoard().GetObjects(group);
}

void ClipBoardLogic::Remove(const std::set<int>& rows) const {
  // Removal leaves objects_ as it is, so the remaining row numbers stay valid throughout the loop.
  // Rows outside the list are skipped.
  for (int row : rows)
    if (RowCurrent(row)) context_.clipBoard().Remove(objects_[size_t(row)]);
}

void ClipBoardLogic::Inform(int row) const {
  if (!RowCurrent(row)) return;
  bo::BusinessObject* object = objects_[size_t(row)];
  auto& opener = uikit::windowOpener();
  try {
    // An object in this group that is not a TSortamentEx opens nothing and gives no message.
    if (group_ == QLatin1String("SORTAMENTEX")) {
      if (auto* instance = dynamic_cast<TSortamentEx*>(object))
        opener.call(editors::kEditSortamentEx, instance, 2, 0);
    } else if (group_ == QLatin1String("PROPVALUE")) {
      opener.call(editors::kEditPropValue, 2, object, nullptr);
    } else {
      opener.call(editors::kEditPropDef, 2, object);
    }
  } catch (const std::exception& e) {
    core::ShowError(QString::fromUtf8(e.what()));
  }
}

}  // namespace mainwindow
