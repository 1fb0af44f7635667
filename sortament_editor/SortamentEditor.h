#pragma once
// TfrmSortamentEditor "Сортамент": name, standard, shape and processing on
// "Основные сведения", the size panel on "Типоразмеры", the material links
// on "Изготавливается из...". Rules in SortamentEditorLogic.
#include <vector>

#include "editors/base/EditorDialog.h"
#include "sortament_editor/SortamentEditorLogic.h"

class QAction;
class QCheckBox;
class QTableWidget;

namespace editors {

class TfrmSortamentTSV;

class TfrmSortamentEditor : public EditorDialog {
  Q_OBJECT
 public:
  explicit TfrmSortamentEditor(std::unique_ptr<SortamentEditorLogic> logic, QWidget* parent = nullptr);
  ~TfrmSortamentEditor() override;

  SortamentEditorLogic& sortamentLogic() const { return static_cast<SortamentEditorLogic&>(logic()); }
  QCheckBox* tick(SortamentEditorLogic::Part part) const { return parts_[part].tick; }
  QLineEdit* pathEdit(SortamentEditorLogic::Part part) const { return parts_[part].edit; }
  QToolButton* browseButton(SortamentEditorLogic::Part part) const { return parts_[part].browse; }
  QLineEdit* documentEdit() const { return edDocum_; }
  QTableWidget* materialsGrid() const { return bgMake_; }
  TfrmSortamentTSV* sizePanel() const { return sizePanel_; }
  QWidget* selectTUPanel() const { return pnSelectTU_; }
  QLineEdit* tuEdit() const { return edTU_; }
  QPushButton* selectTUButton() const { return btnSelectTU_; }
  QAction *ActionInformMat, *ActionAddMake, *ActionDeleteMake, *ActionUpdateTU;

  void refresh() override;
  void ReloadLinks();
  TSortamentMaterial* currentLink() const;

 protected:
  void fillControls() override;

 private:
  struct PartRow {
    QCheckBox* tick;
    QLineEdit* edit;
    QToolButton* browse;
  };
  void buildMain();
  PartRow buildPart(SortamentEditorLogic::Part part, const QString& caption, const char* box,
                    const char* tick, const char* edit, const char* browse);
  void buildSizes();
  void buildMaterials();
  void buildMaterialActions(QWidget* page);
  void buildSelectTU();
  void onTick(SortamentEditorLogic::Part part);
  void onBrowse(SortamentEditorLogic::Part part);
  void showPart(SortamentEditorLogic::Part part);
  void onSelectTU();

  QLineEdit* edDocum_;
  PartRow parts_[2];
  QWidget* tsSize_;
  QWidget* tsMaterial_;
  QWidget* tsDummy_;
  QTableWidget* bgMake_;
  QWidget* pnSelectTU_;
  QLineEdit* edTU_;
  QPushButton* btnSelectTU_;
  TfrmSortamentTSV* sizePanel_ = nullptr;
  std::vector<TSortamentMaterial*> links_;
};

// The entries. EditSortament opens its level unless the mode is 2 and
// keeps the technical-conditions document chosen last for its next call;
// AddSortament makes "<Новый сортамент>" under the standard in a level of
// its own and edits it in mode 0.
void EditSortament(int mode, TSortament* sortament, WId client);
void AddSortament(TGOST_SORT* standard);

}  // namespace editors
