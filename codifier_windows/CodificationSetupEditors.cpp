/*
 * Builds the modal dialogs that create, change or show one object of the codifier's set-up. The
 * base class makes the common widgets; a derived constructor then adds its rows, fills them from
 * the object, names the notes' object and calls Finish, which settles the read-only look, the Tab
 * order and the focus. After that, edits go through UpdateOk to the derived OkEnabled, and a click
 * on btnOK runs the derived Ok, which hands the fields to a rules class, before the dialog is
 * accepted. Mode 0 makes a new object, 1 changes one and 2 only shows it.
 */
#include "codifier_windows/CodificationSetupEditors.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue/TextLimits.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace codifier {

namespace {

QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QLatin1String(name));
  // Off, so that Enter reaches the dialog's default button and not whichever button has the focus.
  b->setAutoDefault(false);
  return b;
}

// Item i of the box stands for objects[i], which is how chosen finds the object again; the vector
// must keep its order while the box is in use.
template <class T, class F>
void fillBox(QComboBox* box, const std::vector<T*>& objects, F text, T* current) {
  box->clear();
  for (auto* o : objects) box->addItem(text(o));
  const auto it = std::find(objects.begin(), objects.end(), current);
  // With three objects and the second as current the index is 1. A null or unlisted current gives
  // -1, which has to be set by hand because Qt selects the first item added to an empty box.
  box->setCurrentIndex(it == objects.end() ? -1 : int(it - objects.begin()));
}

template <class T>
T* chosen(QComboBox* box, const std::vector<T*>& objects) {
  // Index -1, nothing selected, comes back as null, and the rules' OkEnabled receives that null.
  const int i = box->currentIndex();
  return i >= 0 && i < int(objects.size()) ? objects[size_t(i)] : nullptr;
}

}  // namespace

// Makes edName but gives it no place: a derived editor adds it to its own rows. Without
// `description` the Description pointer stays null, so shared code has to test it.
SetupEditor::SetupEditor(const char* name, int mode, int help, bool description) : mode_(mode) {
  setObjectName(QLatin1String(name));
  setWindowTitle(core::EditModeCaption(mode));
  pnData = new QGroupBox;
  pnData->setObjectName(QStringLiteral("pnData"));
  rows_ = new QFormLayout(pnData);
  edName = new QLineEdit;
  edName->setObjectName(QStringLiteral("edName"));
  // The limit is looked up in the catalogue's stored length of the name, so the field follows it
  // and holds no number of its own.
  core::LimitEditLength(edName, catalogue::StoredTextLength(u"CodificationNamedObject", u"Name"));
  btnOK = button("btnOK", QStringLiteral("O&K"));
  btnOK->setDefault(true);
  btnExit = button("btnExit", QStringLiteral("В&ыход"));
  btnArticle = button("btnArticle", QStringLiteral("&Заметки"));
  btnArticle->setEnabled(false);
  auto* btnHelp = button("btnHelp", QStringLiteral("С&правка"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnArticle);
  buttons->addStretch(1);
  for (auto* b : {btnOK, btnExit, btnHelp}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnData);
  if (description) {
    Description = new QPlainTextEdit;
    Description->setObjectName(QStringLiteral("Description"));
    Description->setTabChangesFocus(true);
    layout->addWidget(new QLabel(QStringLiteral("Описание")));
    layout->addWidget(Description, 1);
  }
  layout->addLayout(buttons);
  connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // Ok runs before accept, so exec returns Accepted only once the rules have taken the fields.
    // The condition is asked again here and does not rest on the button's state alone.
    if (!OkEnabled()) return;
    Ok();
    accept();
  });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnArticle, &QPushButton::clicked, this, [this] {
    try {
      // notes_ is read at the click, since the derived constructor sets it after this connection
      // is made. A window that can't be opened ends in a message and leaves the editor open.
      if (notes_) uikit::windowOpener().call(editors::kShowArticles, notes_, false);
    } catch (const uikit::WindowNotAvailable& e) {
      core::ShowError(veltrano::UserMessage(e));
    }
  });
  connect(btnHelp, &QPushButton::clicked, this, [help] { core::ShowHelpContext(help); });
}

// Null, as for an object not made yet, keeps the notes button disabled. The pointer is only held,
// not owned.
void SetupEditor::SetNotesObject(TArticleAbleObject* object) {
  notes_ = object;
  btnArticle->setEnabled(object != nullptr);
}

// Must come after the derived constructor has added its rows and made its widgets: it walks the
// rows, and its UpdateOk calls the derived OkEnabled, which reads those widgets.
void SetupEditor::Finish() {
  const bool info = mode_ == 2;
  edName->setReadOnly(info);
  if (Description) Description->setReadOnly(info);
  pnData->setEnabled(!info);
  btnOK->setVisible(!info);
  // The fields were placed after the description was made: Tab goes down
  // the rows, then to the description, and the editor starts in the first.
  QWidget* previous = nullptr;
  // The row labels are among the layout's items too; they drop out because a QLabel takes no Tab
  // focus.
  for (int i = 0; i < rows_->count(); ++i)
    if (QWidget* field = rows_->itemAt(i)->widget(); field && (field->focusPolicy() & Qt::TabFocus)) {
      if (previous) setTabOrder(previous, field);
      previous = field;
    }
  if (previous && Description) setTabOrder(previous, Description);
  (info ? static_cast<QWidget*>(btnExit) : edName)->setFocus();
  UpdateOk();
}

// Mode 2 keeps the button disabled whatever the fields hold, and OkEnabled isn't asked then.
void SetupEditor::UpdateOk() { btnOK->setEnabled(mode_ != 2 && OkEnabled()); }

// ---- attribute

TfrmCodificationAttributeEditor::TfrmCodificationAttributeEditor(const catalogue::Session& session, int mode,
                                                                 TCodificationAttribute* attribute)
    : SetupEditor("frmCodificationAttributeEditor", mode, 313, true),
      session_(session),
      attribute_(attribute),
      topics_(AttributeTopics(session)) {
  bcbTopic = new QComboBox;
  bcbTopic->setObjectName(QStringLiteral("bcbTopic"));
  Rows()->addRow(QStringLiteral("Атрибут"), edName);
  Rows()->addRow(QStringLiteral("Тема кодификации"), bcbTopic);
  // Has to precede edName->setText below: that emits textChanged, which leads through UpdateOk to
  // OkEnabled, and OkEnabled reads this box.
  fillBox(
      bcbTopic, topics_, [](TCodificationTopic* t) { return t->Get_Name(); },
      attribute ? attribute->Get_codificationTopic() : nullptr);
  if (attribute) {
    edName->setText(attribute->Get_Name());
    Description->setPlainText(QString::fromUtf8(attribute->Get_Description()));
  }
  SetNotesObject(attribute);
  // Connected after the box is filled, so filling it doesn't set off UpdateOk; Finish makes the
  // first call.
  connect(bcbTopic, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
  setMinimumSize(350, 235);
  Finish();
  // After Finish, which put the focus on the name; here the topic gets it instead. In mode 2 it
  // stays on btnExit.
  if (mode != 2) bcbTopic->setFocus();
}

bool TfrmCodificationAttributeEditor::OkEnabled() const {
  return AttributeEditorRules::OkEnabled(edName->text(), chosen(bcbTopic, topics_));
}

// attribute_ is passed on as it came, with no test of the mode, while the table and template
// editors pass null in mode 0.
void TfrmCodificationAttributeEditor::Ok() {
  AttributeEditorRules::Ok(session_, attribute_, edName->text(), chosen(bcbTopic, topics_),
                           Description->toPlainText());
}

// ---- table

TfrmCodificationTableEditor::TfrmCodificationTableEditor(const catalogue::Session& session, int mode,
                                                         TCodificationTable* table)
    : SetupEditor("frmCodificationTableEditor", mode, 314, false),
      session_(session),
      table_(table),
      attributes_(TableAttributes(session)) {
  seCodeSize = new QSpinBox;
  seCodeSize->setObjectName(QStringLiteral("seCodeSize"));
  // Set before the value, because the spin box clamps to its range: a stored size of 0 would show
  // as 1, and 60 as 50.
  seCodeSize->setRange(1, 50);
  seCodeSize->setValue(table ? table->Get_CodeSize() : 1);
  bcbAttribute = new QComboBox;
  bcbAttribute->setObjectName(QStringLiteral("bcbAttribute"));
  Rows()->addRow(QStringLiteral("Наименование"), edName);
  Rows()->addRow(QStringLiteral("Размерность"), seCodeSize);
  Rows()->addRow(QStringLiteral("Тема кодификации - атрибут"), bcbAttribute);
  fillBox(
      bcbAttribute, attributes_, [](TCodificationAttribute* a) { return a->Get_FullName(); },
      table ? table->Get_attribute() : nullptr);
  if (table) edName->setText(table->Get_Name());
  SetNotesObject(table);
  connect(bcbAttribute, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
  setMinimumWidth(380);
  Finish();
}

bool TfrmCodificationTableEditor::OkEnabled() const {
  return TableEditorRules::OkEnabled(edName->text(), chosen(bcbAttribute, attributes_));
}

void TfrmCodificationTableEditor::Ok() {
  // In mode 0 the rules get null even if a table was given; such a table has then only prefilled
  // the name, size and attribute.
  TableEditorRules::Ok(session_, mode_ == 0 ? nullptr : table_, edName->text(), seCodeSize->value(),
                       chosen(bcbAttribute, attributes_));
}

// ---- template

TfrmCodificationTemplateEditor::TfrmCodificationTemplateEditor(const catalogue::Session& session, int mode,
                                                               TCodificationTemplate* tmpl)
    : SetupEditor("frmCodificationTemplateEditor", mode, 317, true), session_(session), tmpl_(tmpl) {
  Rows()->addRow(QStringLiteral("Наименование"), edName);
  if (tmpl) {
    edName->setText(tmpl->Get_Name());
    Description->setPlainText(QString::fromUtf8(tmpl->Get_Description()));
  }
  SetNotesObject(tmpl);
  setMinimumWidth(344);
  Finish();
}

bool TfrmCodificationTemplateEditor::OkEnabled() const {
  return TemplateEditorRules::OkEnabled(edName->text());
}

void TfrmCodificationTemplateEditor::Ok() {
  // Kept for Result, from which EditCodificationTemplate returns a new template. Without a
  // confirmed OK it stays null.
  result_ = TemplateEditorRules::Ok(session_, mode_ == 0 ? nullptr : tmpl_, edName->text(),
                                    Description->toPlainText());
}

// ---- template item

TfrmCodificationTemplateItemEditor::TfrmCodificationTemplateItemEditor(TCodificationTemplateItem* item,
                                                                       bool readOnly, bool isNew)
    : SetupEditor("frmCodificationTemplateItemEditor", readOnly ? 2 : 1, 318, false),
      rules_(item, readOnly, isNew),
      tables_(rules_.Tables()) {
  // Replaces the caption the base took from the mode: the base sees only 1 or 2 here, while isNew
  // is known to the rules alone.
  setWindowTitle(rules_.Caption());
  edName->hide();
  pnData->setTitle(QStringLiteral("Тип элемента"));
  rbTable = new QRadioButton(QStringLiteral("Связан с таблицей кодификации"));
  rbTable->setObjectName(QStringLiteral("rbTable"));
  rbTSV = new QRadioButton(QStringLiteral("Типоразмер"));
  rbTSV->setObjectName(QStringLiteral("rbTSV"));
  bcbTable = new QComboBox;
  bcbTable->setObjectName(QStringLiteral("bcbTable"));
  Rows()->addRow(rbTable);
  Rows()->addRow(bcbTable);
  Rows()->addRow(rbTSV);
  fillBox(
      bcbTable, tables_, [](TCodificationTable* t) { return t->Get_Name(); }, rules_.Table());
  rbTSV->setEnabled(rules_.TypoSizeEnabled());
  (rules_.TableChosenAtStart() ? rbTable : rbTSV)->setChecked(true);
  // Set by hand, because the toggled connection below is made after the starting choice.
  bcbTable->setVisible(rbTable->isChecked());
  SetNotesObject(item);
  // One connection covers both buttons: they share a parent and exclude each other, so choosing
  // rbTSV switches rbTable off and arrives here with `on` false.
  connect(rbTable, &QRadioButton::toggled, this, [this](bool on) {
    bcbTable->setVisible(on);
    UpdateOk();
  });
  connect(bcbTable, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
  setMinimumWidth(360);
  Finish();
  rbTable->setEnabled(!readOnly);
}

TCodificationTable* TfrmCodificationTemplateItemEditor::chosenTable() const {
  return chosen(bcbTable, tables_);
}

bool TfrmCodificationTemplateItemEditor::OkEnabled() const {
  // The box keeps its selection while hidden, so a table may be passed even with rbTSV checked;
  // the flag has to be looked at along with it.
  return rules_.OkEnabled(rbTSV->isChecked(), chosenTable());
}

void TfrmCodificationTemplateItemEditor::Ok() { rules_.Ok(rbTSV->isChecked(), chosenTable()); }

// ---- entries

void EditCodificationAttribute(const catalogue::Session& session, int mode,
                               TCodificationAttribute* attribute) {
  TfrmCodificationAttributeEditor editor(session, mode, attribute);
  editor.exec();
}

bool EditCodificationTable(const catalogue::Session& session, int mode, TCodificationTable* table) {
  TfrmCodificationTableEditor editor(session, mode, table);
  return editor.exec() == QDialog::Accepted;
}

TCodificationTemplate* EditCodificationTemplate(const catalogue::Session& session, int mode,
                                                TCodificationTemplate* tmpl) {
  TfrmCodificationTemplateEditor editor(session, mode, tmpl);
  const bool ok = editor.exec() == QDialog::Accepted;
  // In mode 0 a cancelled editor gives null. In the other modes the caller gets its own template
  // back, accepted or not, so the result doesn't tell whether OK was pressed.
  if (mode == 0) return ok ? editor.Result() : nullptr;
  return tmpl;
}

bool EditCodificationTemplateItem(TCodificationTemplateItem* item, bool readOnly, bool isNew) {
  TfrmCodificationTemplateItemEditor editor(item, readOnly, isNew);
  return editor.exec() == QDialog::Accepted;
}

}  // namespace codifier
