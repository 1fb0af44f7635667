#include "main_window/panels/TypoSizesLogic.h"

#include "core/Messages.h"
#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/BusinessObject.h"

namespace mainwindow {

namespace {

bo::BusinessObject* role(bo::BusinessObject* o, const char16_t* name) {
  if (!o) return nullptr;
  const bo::MemberInfo* m = o->classInfo().findMember(name);
  return m && m->kind == bo::MemberKind::SingleRole ? o->single(m->index) : nullptr;
}

}  // namespace

void RefreshInstanceCommands(const InstanceRefreshInput& in, TypoSizeCommandStates& s) {
  const bool current = in.instanceCurrent;
  s.select.enabled = in.callback &&
                     (in.acceptedClasses.isEmpty() ||
                      in.acceptedClasses.contains(QStringLiteral("SortamentEx"), Qt::CaseInsensitive)) &&
                     current;
  s.copy.enabled = in.editing && current;
  s.favourites.enabled = current && in.selectionTable;
  s.inform.enabled = current;
  s.updateSE.visible = s.deleteSE.visible = s.newSE.visible = true;
  s.updateSE.enabled = s.deleteSE.enabled = in.editing && current;
  s.newSE.enabled = in.editing && in.linkCurrent && in.typoSizeCurrent;
  s.zoomPlus.enabled = current;
  s.zoomMinus.enabled = s.zoomPlus.enabled && in.rowHeight > in.minRowHeight;
}

void RefreshTypoSizeCommands(const TypoSizeRefreshInput& in, TypoSizeCommandStates& s) {
  s.ability.visible = s.ability.enabled = true;
  s.locator.enabled = true;
  s.edit.visible = in.editing;
  s.edit.enabled = s.edit.visible && in.linkCurrent && in.linkVisible;
  s.paste.visible = true;
  s.paste.enabled = in.linkCurrent && in.clipboardInstances > 0;
}

void ApplyEditable(bool on, const InstanceRefreshInput& instance, const TypoSizeRefreshInput& typoSize,
                   TypoSizeCommandStates& s) {
  for (PanelCommandState* c : {&s.newSE, &s.updateSE, &s.deleteSE, &s.copy, &s.paste, &s.edit})
    c->visible = on;
  const bool current = instance.instanceCurrent;
  s.newSE.enabled = on && typoSize.linkCurrent;
  s.edit.enabled = on && typoSize.linkCurrent;
  s.updateSE.enabled = s.deleteSE.enabled = s.copy.enabled = on && current;
  s.paste.enabled = on && typoSize.linkCurrent && typoSize.clipboardInstances > 0;
  s.locator.enabled = s.ability.enabled = typoSize.linkCurrent;
  s.inform.enabled = s.favourites.enabled = s.zoomPlus.enabled = s.zoomMinus.enabled = current;
}

std::vector<bo::BusinessObject*> InstanceReferencePath(int& kind, bo::BusinessObject* instance,
                                                       const TSelectionEntry* selection) {
  if (!instance) return {};
  bo::BusinessObject* link = role(instance, u"sortamentMaterial");
  bo::BusinessObject* material = role(link, u"material");
  bo::BusinessObject* sortament = role(link, u"sortament");
  const TSelectionEntry none;
  const TSelectionEntry& e = selection ? *selection : none;
  std::vector<bo::BusinessObject*> path;
  switch (kind) {
    case KindMaterial:
      path = {material, sortament, instance};
      break;
    case KindProcessing:
      path = {role(sortament, u"processing"), sortament, material, instance};
      break;
    case KindShape:
      path = {role(sortament, u"shape"), sortament, material, instance};
      break;
    case KindDocMat:
      path = {e.GOST, material, sortament, instance};
      break;
    case KindDocSort:
    case KindDocTU:
      path = {e.GOST, sortament, material, instance};
      break;
    case KindDocProc:
      path = {e.GOST, e.Processing, sortament, material, instance};
      break;
    case KindClassify:
      return {instance};
    default:
      kind = KindMaterial;
      path = {material, sortament, instance};
      break;
  }
  // A reference with a hole in it could never be followed back.
  for (auto* o : path) {
    if (!o) {
      kind = KindMaterial;
      return {material, sortament, instance};
    }
  }
  return path;
}

QString PasteMessage(int copied, int n, int m) {
  if (copied == n * m)
    return core::FormatMsg(QStringLiteral("Скопировано объектов : %d"), {QString::number(copied)});
  return core::FormatMsg(
      core::FixLineBreaks(QStringLiteral(
          "Скопировано объектов : %d||Отменено копирование : %d||Причина: объекты уже существуют !")),
      {QString::number(copied), QString::number(n * m - copied)});
}

}  // namespace mainwindow
