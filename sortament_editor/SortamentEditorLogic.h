#pragma once
// The sortament editor's rules over the editor pattern: shape and
// processing by tick box and picker (written into the sortament at once),
// the material links with their technical-conditions documents, and what
// OK carries with it (usage flags and categories of the changed links).
// The caption is "Сортамент" in every mode, and OK is live with a valid
// name also in information mode (where it only closes).
#include <QString>
#include <vector>

#include "editors/base/EditorLogic.h"

class QWidget;
class TGOST_SORT;
class TGOST_TU;
class TMaterial;
class TProcessing;
class TShape;
class TSortament;
class TSortamentMaterial;
namespace bo {
class BusinessObject;
}

namespace editors {

class SortamentEditorLogic : public EditorLogic {
 public:
  // `chosenTU`: the document the material picker's panel offers first (the
  // reused form keeps the last one chosen).
  SortamentEditorLogic(int mode, TSortament* sortament, TGOST_TU* chosenTU = nullptr);

  TSortament* sortament() const;
  // AddSortament's object, in the level it opened: "<Новый сортамент>"
  // under the standard.
  static TSortament* NewSortament(TGOST_SORT* standard);
  static QString caption() { return QStringLiteral("Сортамент"); }
  bool okEnabled() const override { return nameValid(); }
  bool kindHasAccessTab() const override { return false; }

  // ---- shape and processing: one rule for both
  enum Part { ShapePart, ProcessingPart };
  bool ticked(Part part) const { return ticked_[part]; }
  bool tickEnabled() const { return !infoMode(); }
  // Unticking clears the link at once; either way the browse button is
  // live when ticked (and then takes the focus).
  void setTicked(Part part, bool on);
  bool browseEnabled(Part part) const { return ticked_[part] && !infoMode(); }
  // The path shown, empty without a link.
  QString path(Part part) const;
  // "Обзор": the picker on the current link; a shape (processing) chosen
  // is linked and closes it, closing without one while nothing is linked
  // unticks the box.
  void browse(Part part);
  // The picker's callbacks (event, object, in-out result).
  void canSelect(Part part, bo::BusinessObject* object, int& result) const;
  void selected(Part part, int event, bo::BusinessObject* object, int& result);

  // ---- material links
  static QString linksExpression() {
    return QStringLiteral("sortamentMaterial->select(material.visibleFlat)->orderby(material.name)");
  }
  std::vector<TSortamentMaterial*> links() const;
  bool changingVisible() const { return !infoMode(); }
  bool addMakeEnabled() const;
  bool deleteMakeEnabled(TSortamentMaterial* link) const;
  bool updateTUEnabled(TSortamentMaterial* link) const { return deleteMakeEnabled(link); }
  bool informEnabled(TSortamentMaterial* link) const { return link != nullptr; }

  // The document offered in the picker's panel.
  TGOST_TU* chosenTU() const { return chosenTU_; }
  // "Выбрать" of the picker is live once a document is chosen.
  bool canSelectMaterial() const { return chosenTU_ != nullptr; }
  // The panel's button: the document picker on the chosen one; the
  // material picker is asked again.
  void selectTU();
  // "Новый материал или группа...": the material picker with `panel` at its
  // bottom; stays open for several choices.
  void addMaterials(QWidget* panel);
  // A choice of the picker: a material, or every member of a group, linked
  // with the chosen document. A material already linked keeps its link and
  // document. The number of links made.
  int materialSelected(int event, bo::BusinessObject* object, int& result);
  // One material: false when it was linked already.
  bool addMaterialLink(TMaterial* material);
  // "Удалить связь с материалом": the confirmation listing its instances,
  // else the question; true when removed.
  bool deleteLink(TSortamentMaterial* link);
  // "Сменить ГОСТ на ТУ...": true when the document changed.
  bool updateTU(TSortamentMaterial* link);
  // "Подробнее о материале...".
  void informMaterial(TSortamentMaterial* link) const;

 protected:
  void afterOk() override;

 private:
  TShape* capturedShape_ = nullptr;
  TProcessing* capturedProcessing_ = nullptr;
  bool ticked_[2] = {false, false};
  TGOST_TU* chosenTU_;
};

}  // namespace editors
