#pragma once
// TfrmDocumEditor: the editor pattern with the document's location, the
// page of the objects made under it and, for technical conditions, the
// designation template page. Rules in DocumentEditorLogic.
#include "editors/base/EditorDialog.h"
#include "editors/document/DocumentEditorLogic.h"

class QAction;
class QTableView;
class TGOST;
namespace boviews {
class TBoldListHandle;
}

namespace editors {

class TemplatePanel;

class DocumentEditorDialog : public EditorDialog {
  Q_OBJECT
 public:
  explicit DocumentEditorDialog(std::unique_ptr<DocumentEditorLogic> logic, QWidget* parent = nullptr);
  DocumentEditorLogic& documentLogic() const { return static_cast<DocumentEditorLogic&>(logic()); }
  QLineEdit* urlEdit() const { return edURL_; }
  QWidget* objectsPage() const { return ts_; }
  QWidget* templatePage() const { return tsDesign_; }
  QTableView* objectsGrid() const { return bg_; }
  TemplatePanel* templatePanel() const { return template_; }
  QAction* openAction() const { return ActionDocumOpen_; }
  QAction* informAction() const { return ActionInform_; }
  void refresh() override;

 protected:
  void fillControls() override;
  void collectControls() override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildLocation();
  void buildObjectsPage();
  void buildTemplatePage();
  void browse();
  void inform();

  QLineEdit* edURL_;
  QToolButton* btnFind_;
  QPushButton* btnOpen_;
  QAction* ActionDocumOpen_;
  QWidget* ts_;
  QTableView* bg_ = nullptr;
  boviews::TBoldListHandle* objects_ = nullptr;
  QAction* ActionInform_;
  QWidget* tsDesign_;
  TemplatePanel* template_ = nullptr;
  bool templateBuilt_ = false;
};

// The entry: the document, or none after a cancel in modes 0 and 1.
TGOST* EditDocument(int mode, TGOST* document, quintptr client);

}  // namespace editors
