#pragma once
// The property-definition editor TfrmPropDefEditor: the common editor's
// name, description and access tab, with the code, the type radios, the
// measured flag with the entity tree and the enumeration panel on the right.
#include <QPointer>

#include "editors/base/EditorDialog.h"
#include "platform/ui/ScopedConnection.h"
#include "properties/definition/PropDefEditorLogic.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
namespace bo {
class BusinessObject;
}

namespace editors {
class TfrmTVEntity;
}

namespace properties {

class TfrmEnums;

class TfrmPropDefEditor : public editors::EditorDialog {
  Q_OBJECT
 public:
  explicit TfrmPropDefEditor(std::unique_ptr<PropDefEditorLogic> logic, QWidget* parent = nullptr);

  PropDefEditorLogic& propLogic() const { return static_cast<PropDefEditorLogic&>(logic()); }
  QLineEdit* codeEdit() const { return edCode_; }
  QCheckBox* measuredBox() const { return cbMeasured_; }
  QCheckBox* forbidBox() const { return cbForbid_; }
  QRadioButton* radio(TypeRadio r) const { return radios_[int(r)]; }
  QLabel* bindingHint() const { return lbHint_; }
  QWidget* rightPanel() const { return pnRight_; }
  editors::TfrmTVEntity* entityTree() const { return entity_; }
  TfrmEnums* enums() const { return enums_; }

  void refresh() override;
  // Shows or hides the right-hand panel and sizes the form to it.
  void ArrangePanels();

 protected:
  void fillControls() override;
  void collectControls() override;

 private:
  void buildTypeGroup();
  void buildRightPanel();
  void typeClicked();
  void checkCodeAfterLeaving(QWidget* old, QWidget* now);

  QLineEdit* edCode_;
  QCheckBox* cbForbid_;
  QGroupBox* gbType_;
  QRadioButton* radios_[5];
  QCheckBox* cbMeasured_;
  QLabel* lbHint_;
  QWidget* pnRight_;
  QWidget* pnEntity_;
  QWidget* pnEnums_;
  editors::TfrmTVEntity* entity_ = nullptr;
  TfrmEnums* enums_ = nullptr;
  int designWidth_ = 628;
  uikit::ScopedConnection codeFocusWatch_;
};

// The entry: the editor for the definition in the mode, modal.
void EditPropDef(int mode, bo::BusinessObject* definition);

}  // namespace properties
