/*
 * Keeps one list of the living code forms and ties each form to a template item. The constructor
 * docks the form in its panel, binds it and lists it; the destructor takes it off the list and
 * releases the item. CodeFormOf and FreeCodificationForms work from that list.
 */
#include "codifier_windows/CodificationForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "codifier/CodificationFormLogic.h"

namespace codifier {

namespace {
// A static inside a function is made on first use, so the list is ready even for callers running
// during static initialisation.
std::vector<TCodificationForm*>& forms() {
  static std::vector<TCodificationForm*> list;
  return list;
}
}  // namespace

TCodificationForm::TCodificationForm(QWidget* panel, TCodificationTemplateItem* item,
                                     bo::BusinessObject* object)
    : QWidget(panel), panel_(panel), groupBox_(new QGroupBox(this)) {
  groupBox_->setObjectName(QStringLiteral("GroupBox"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(groupBox_);
  // A widget can have only one layout, so one already on the panel is reused.
  if (panel) {
    auto* dock = panel->layout();
    if (!dock) {
      dock = new QVBoxLayout(panel);
      dock->setContentsMargins(0, 0, 0, 0);
    }
    dock->addWidget(this);
  }
  // During construction a virtual call would not reach a subclass, and the qualified name makes
  // that plain.
  TCodificationForm::SetObject(object, item);
  forms().push_back(this);
}

TCodificationForm::~TCodificationForm() {
  auto& list = forms();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  SetItemInUse(item_, false);
}

void TCodificationForm::SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item) {
  object_ = object;
  item_ = item;
  SetItemInUse(item, true);
}

QLineEdit* TCodificationForm::ReadOnlyEdit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setReadOnly(true);
  return edit;
}

// Takes three rows: with row 4, the label spans both columns of row 4, the edit and button share
// row 5, and row 6 takes the spare height.
void TCodificationForm::AddCodeRow(QGridLayout* grid, int row, QLineEdit*& beCode, QToolButton*& btnShowAll) {
  beCode = ReadOnlyEdit("beCode");
  btnShowAll = new QToolButton;
  btnShowAll->setObjectName(QStringLiteral("btnShowAll"));
  btnShowAll->setText(QStringLiteral("..."));
  btnShowAll->setToolTip(QStringLiteral("Таблица кодификации..."));
  grid->addWidget(new QLabel(QStringLiteral("Код")), row, 0, 1, 2);
  grid->addWidget(beCode, row + 1, 0);
  grid->addWidget(btnShowAll, row + 1, 1);
  grid->setRowStretch(row + 2, 1);
}

const std::vector<TCodificationForm*>& CodeFormList() { return forms(); }

TCodificationForm* CodeFormOf(TCodificationTemplateItem* item) {
  for (auto* f : forms())
    if (f->Item() == item) return f;
  return nullptr;
}

// Ends because each destructor removes its own form from the list; an index or iterator would go
// stale here.
void FreeCodificationForms() {
  while (!forms().empty()) delete forms().front();
}

}  // namespace codifier
