/*
 * Shows and edits one object's code settings in two halves of a group box. A user action on a
 * control goes through guarded, which calls logic_, reports an exception and then has showState
 * copy the whole state back to the controls. No control therefore keeps a state of its own: what
 * it shows after an action is what logic_ accepted. A new object or changed lists take the same
 * path.
 */
#include "codifier_windows/CodificationObjectForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"

namespace codifier {

namespace {

QToolButton* toolButton(const char* name, const QString& text, const QString& hint) {
  auto* button = new QToolButton;
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setToolTip(hint);
  return button;
}

// The items carry their pointer as a number, put there by fill; the box does not own the object.
// Index -1, nothing chosen, becomes null.
TCodificationAttributeItem* itemAt(QComboBox* box, int index) {
  return index < 0 ? nullptr
                   : reinterpret_cast<TCodificationAttributeItem*>(box->itemData(index).value<quintptr>());
}

}  // namespace

TfrmCodificationObject::TfrmCodificationObject(QWidget* panel, TCodificationTemplateItem* item,
                                               bo::BusinessObject* object)
    : TCodificationForm(panel, item, object) {
  setObjectName(QStringLiteral("frmCodificationObject"));
  ActionFilter = new QAction(QStringLiteral("Только применяющихся"), this);
  ActionFilter->setObjectName(QStringLiteral("ActionFilter"));
  ActionFilter->setCheckable(true);
  auto* halves = new QHBoxLayout(GroupBox());
  halves->addWidget(buildLeft(), 1);
  halves->addWidget(buildRight(), 1);
  // The action and the check box stand for one flag. A click on the box triggers the action, only
  // the action calls SetFilter, and showState then sets both from logic_.
  connect(ActionFilter, &QAction::triggered, this,
          [this](bool on) { guarded([&] { logic_.SetFilter(on); }); });
  connect(cbFilter, &QCheckBox::clicked, ActionFilter, &QAction::trigger);
  connect(cbDetail, &QCheckBox::clicked, this, [this](bool on) { guarded([&] { logic_.SetDetail(on); }); });
  connect(bcbDetail, &QComboBox::activated, this,
          [this](int index) { guarded([&] { logic_.SelectValue(itemAt(bcbDetail, index)); }); });
  connect(bcbGrouping, &QComboBox::activated, this,
          [this](int index) { guarded([&] { logic_.SelectSection(itemAt(bcbGrouping, index)); }); });
  connect(btnDelGrouping, &QToolButton::clicked, this, [this] { guarded([&] { logic_.ClearSection(); }); });
  connect(btnShowAll, &QToolButton::clicked, this, [this] { guarded([&] { logic_.ShowTable(); }); });
  // Comes last, because showState writes to the controls made above. The class is named since a
  // virtual call in a constructor does not reach the override of a derived class.
  TfrmCodificationObject::SetObject(object, item);
}

QWidget* TfrmCodificationObject::buildLeft() {
  auto* left = new QWidget;
  auto* grid = new QGridLayout(left);
  grid->setContentsMargins(0, 0, 0, 0);
  lblTable = new QLabel(QStringLiteral("Таблица кодификации..."));
  lblObject = new QLabel(QStringLiteral("Форма"));
  beTable = ReadOnlyEdit("beTable");
  beObject = ReadOnlyEdit("beObject");
  bcbGrouping = new QComboBox;
  bcbGrouping->setObjectName(QStringLiteral("bcbGrouping"));
  btnDelGrouping =
      toolButton("btnDelGrouping", QStringLiteral("×"), QStringLiteral("Отменить доп.группировку"));
  grid->addWidget(lblTable, 0, 0, 1, 2);
  grid->addWidget(beTable, 1, 0, 1, 2);
  grid->addWidget(lblObject, 2, 0, 1, 2);
  grid->addWidget(beObject, 3, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Раздел")), 4, 0, 1, 2);
  grid->addWidget(bcbGrouping, 5, 0);
  grid->addWidget(btnDelGrouping, 5, 1);
  // The empty row 6 takes the spare height and keeps the fields together at the top.
  grid->setRowStretch(6, 1);
  return left;
}

QWidget* TfrmCodificationObject::buildRight() {
  auto* right = new QWidget;
  auto* grid = new QGridLayout(right);
  grid->setContentsMargins(0, 0, 0, 0);
  beAttribute = ReadOnlyEdit("beAttribute");
  cbDetail = new QCheckBox(QStringLiteral("Учитывать дополнительный атрибут"));
  cbDetail->setObjectName(QStringLiteral("cbDetail"));
  cbDetail->setChecked(true);
  cbFilter = new QCheckBox(QStringLiteral("Показывать только применяющиеся"));
  cbFilter->setObjectName(QStringLiteral("cbFilter"));
  bcbDetail = new QComboBox;
  bcbDetail->setObjectName(QStringLiteral("bcbDetail"));
  bcbDetail->setMaxVisibleItems(15);
  grid->addWidget(new QLabel(QStringLiteral("Дополнительный атрибут")), 0, 0, 1, 2);
  grid->addWidget(beAttribute, 1, 0, 1, 2);
  grid->addWidget(cbDetail, 2, 0, 1, 2);
  grid->addWidget(cbFilter, 3, 0, 1, 2);
  grid->addWidget(bcbDetail, 4, 0, 1, 2);
  // Sets beCode and btnShowAll, so this half must be built before the constructor connects the
  // button.
  AddCodeRow(grid, 5, beCode, btnShowAll);
  return right;
}

// The base class takes the new pair first, then logic_. An exception from logic_ is reported by
// guarded, while one from the base class goes on to the caller.
void TfrmCodificationObject::SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item) {
  TCodificationForm::SetObject(object, item);
  guarded([&] { logic_.SetObject(object, item); });
}

void TfrmCodificationObject::RefreshLists() {
  guarded([&] { logic_.RefreshLists(); });
}

// Every change to logic_ in this form runs through here. An exception derived from std::exception
// ends as a message to the user; others pass through and skip showState.
template <class F>
void TfrmCodificationObject::guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
  // Also runs after a failure: a box the user has just ticked goes back if logic_ did not take the
  // change.
  showState();
}

// Rebuilds the list and finds the current value by its pointer, not its text, so two values with
// equal text stay apart. A null current value, or one not in the list, is not found, and the
// resulting -1 leaves the box without a choice.
void TfrmCodificationObject::fill(QComboBox* box, const CodificationObjectLogic::Values& values,
                                  TCodificationAttributeItem* current) {
  box->clear();
  for (auto* v : values) box->addItem(v->Get_ItemValue(), QVariant::fromValue(quintptr(v)));
  box->setCurrentIndex(box->findData(QVariant::fromValue(quintptr(current))));
}

// Copies the logic's state to the controls; the boxes' own signals are
// the user's only (activated), so filling them asks nothing again.
void TfrmCodificationObject::showState() {
  // A call that arrives while the controls are being filled returns at once; the outer call goes
  // on and finishes the job.
  if (updating_) return;
  updating_ = true;
  GroupBox()->setTitle(logic_.FrameCaption());
  lblTable->setText(logic_.TableLabel());
  lblObject->setText(logic_.ObjectLabel());
  beTable->setText(logic_.TableName());
  beObject->setText(logic_.ObjectText());
  beAttribute->setText(logic_.AttributeName());
  cbDetail->setEnabled(logic_.DetailEnabled());
  cbDetail->setChecked(logic_.Detail());
  // The filter and the list of values can be used only while the additional attribute counts;
  // switched off, they still show their state.
  cbFilter->setEnabled(logic_.Detail());
  cbFilter->setChecked(logic_.Filter());
  ActionFilter->setChecked(logic_.Filter());
  fill(bcbDetail, logic_.OfferedValues(), logic_.SelectedValue());
  bcbDetail->setEnabled(logic_.Detail());
  fill(bcbGrouping, logic_.Sections(), logic_.SelectedSection());
  bcbGrouping->setEnabled(logic_.SectionsEnabled());
  btnDelGrouping->setEnabled(logic_.ClearSectionEnabled());
  beCode->setText(logic_.CodeText());
  // Without a coded object there is nothing to open the code table on.
  btnShowAll->setEnabled(logic_.CodedObject() != nullptr);
  updating_ = false;
}

}  // namespace codifier
