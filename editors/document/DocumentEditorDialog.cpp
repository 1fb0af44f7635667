/*
 * Builds the pages of the document editor and carries values between its controls and
 * DocumentEditorLogic. The constructor adds the location row, the objects page at tab 1 and the
 * template page at tab 2, and the logic decides by the document's class which of them shows. A
 * typed or browsed location reaches the logic through the edit's change handler, and refresh then
 * updates the commands. The template is opened at the first showEvent, not in the constructor.
 * EditDocument fills the dialog before running it.
 */
#include "editors/document/DocumentEditorDialog.h"

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/TextLimits.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/delete/DeleteConfirmDialog.h"
#include "editors/template/TemplatePanel.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MenuTools.h"

namespace editors {

DocumentEditorDialog::DocumentEditorDialog(std::unique_ptr<DocumentEditorLogic> logic, QWidget* parent)
    : EditorDialog(std::move(logic), QStringLiteral("frmDocumEditor"), core::help::DocumEditor, parent) {
  setMinimumSize(430, 300);
  // The base dialog's name row is relabelled here; if the form has no QLabel for that field, the
  // cast gives null and nothing changes.
  if (auto* label = qobject_cast<QLabel*>(mainForm()->labelForField(nameEdit())))
    label->setText(QStringLiteral("Обозначение"));
  buildLocation();
  buildObjectsPage();
  buildTemplatePage();
  resize(560, 420);
  // The panel is told whether its page is the current one. Documents without a template page have
  // no panel, hence the null check.
  connect(pages(), &QTabWidget::currentChanged, this, [this] {
    if (template_) template_->setPageActive(pages()->currentWidget() == tsDesign_);
  });
}

void DocumentEditorDialog::buildLocation() {
  auto* row = new QHBoxLayout();
  edURL_ = new QLineEdit(mainPage());
  edURL_->setObjectName(QStringLiteral("edURL"));
  core::LimitEditLength(edURL_, catalogue::StoredTextLength(u"GOST", u"URL"));
  btnFind_ = new QToolButton(mainPage());
  btnFind_->setObjectName(QStringLiteral("btnFind"));
  btnFind_->setText(QStringLiteral("..."));
  btnFind_->setToolTip(QStringLiteral("Обзор"));
  // F3 is also "Подробнее..." of the objects page: each key acts on its own page.
  ActionDocumOpen_ = uikit::MakeAction(mainPage(), "ActionDocumOpen", QStringLiteral("Откр&ыть"),
                                       QKeySequence(Qt::Key_F3), nullptr, Qt::WidgetWithChildrenShortcut);
  ActionDocumOpen_->setToolTip(QStringLiteral("Открыть"));
  btnOpen_ = new QPushButton(ActionDocumOpen_->text(), mainPage());
  btnOpen_->setObjectName(QStringLiteral("btnOpen"));
  // An auto-default button takes Enter for itself while it has the focus; switched off, Enter
  // stays with the dialog's default button.
  btnOpen_->setAutoDefault(false);
  btnOpen_->setToolTip(ActionDocumOpen_->toolTip());
  row->addWidget(edURL_, 1);
  row->addWidget(btnFind_);
  row->addWidget(btnOpen_);
  mainForm()->addRow(QStringLiteral("Местоположение"), row);
  connect(btnOpen_, &QPushButton::clicked, ActionDocumOpen_, &QAction::trigger);
  connect(ActionDocumOpen_, &QAction::triggered, this, [this] {
    if (ActionDocumOpen_->isEnabled()) documentLogic().openLocation();
  });
  connect(btnFind_, &QToolButton::clicked, this, &DocumentEditorDialog::browse);
  // The logic must have the new text before refresh, because refresh asks it whether the location
  // can be opened. Text set by browse comes through here too.
  connect(edURL_, &QLineEdit::textChanged, this, [this](const QString& text) {
    documentLogic().setUrl(text);
    refresh();
  });
}

void DocumentEditorDialog::buildObjectsPage() {
  const DocumentEditorLogic& l = documentLogic();
  ts_ = new QWidget(pages());
  ts_->setObjectName(QStringLiteral("ts"));
  auto* layout = new QVBoxLayout(ts_);
  auto* bar = new QToolBar(ts_);
  bar->setObjectName(QStringLiteral("ToolBar"));
  ActionInform_ = new QAction(QStringLiteral("Подробнее..."), ts_);
  ActionInform_->setObjectName(QStringLiteral("ActionInform"));
  ActionInform_->setToolTip(ActionInform_->text());
  ActionInform_->setShortcut(Qt::Key_F3);
  ActionInform_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ts_->addAction(ActionInform_);
  bar->addAction(ActionInform_);
  layout->addWidget(bar);
  bg_ = new QTableView(ts_);
  bg_->setObjectName(QStringLiteral("bg"));
  bg_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bg_->setSelectionBehavior(QAbstractItemView::SelectRows);
  bg_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(bg_, 1);
  // Without a document, or for technical conditions, the grid gets no model and objects_ stays
  // null; refresh and inform check for that. The system handle and the expression need a document,
  // so they are made inside this branch.
  if (l.objectsPageVisible()) {
    auto* system = new boviews::TBoldSystemHandle(ts_);
    system->SetSystem(&l.document()->system());
    auto* reference = new boviews::TBoldReferenceHandle(ts_);
    reference->SetValue(l.document());
    auto* expression = new boviews::TBoldExpressionHandle(system, ts_);
    expression->SetRoot(reference);
    expression->SetExpression(l.objectsExpression());
    objects_ = new boviews::TBoldListHandle(expression, ts_);
    bg_->setModel(new boviews::TBoldListModel(
        objects_, {{QStringLiteral("Наименование"), QStringLiteral("displayName")}}, ts_));
    // A current row from the start lets F3 and the button work without a click in the grid first,
    // as inform needs a valid current index.
    if (bg_->model()->rowCount() > 0) bg_->setCurrentIndex(bg_->model()->index(0, 0));
    core::SetGridColumnWidths(bg_, {});
  }
  AddGridNavigator(bar, bg_);
  pages()->insertTab(1, ts_, l.objectsCaption());
  pages()->setTabVisible(1, l.objectsPageVisible());
  connect(ActionInform_, &QAction::triggered, this, &DocumentEditorDialog::inform);
  connect(bg_, &QTableView::doubleClicked, this, &DocumentEditorDialog::inform);
}

void DocumentEditorDialog::buildTemplatePage() {
  tsDesign_ = new QWidget(pages());
  tsDesign_->setObjectName(QStringLiteral("tsDesign"));
  auto* layout = new QVBoxLayout(tsDesign_);
  layout->setContentsMargins(0, 0, 0, 0);
  // Tab 1 must already be there, even when hidden, so that this page lands at position 2. The
  // visibility uses the index that insertTab answers.
  const int index = pages()->insertTab(2, tsDesign_, QStringLiteral("Шаблон обозначения"));
  pages()->setTabVisible(index, documentLogic().templatePageVisible());
  // For other documents the empty page stays as a hidden tab and template_ remains null.
  if (!documentLogic().templatePageVisible()) return;
  template_ = new TemplatePanel(documentLogic().env(), documentLogic().mode(), tsDesign_);
  template_->changed = [this] { refresh(); };
  layout->addWidget(template_);
}

void DocumentEditorDialog::showEvent(QShowEvent* event) {
  EditorDialog::showEvent(event);
  // A dialog can be shown more than once, for example after being hidden, so the flag keeps the
  // template from being opened again over edits already made.
  if (templateBuilt_ || !template_) return;
  templateBuilt_ = true;
  // The page gets its real height when first shown (TemplatePanel).
  documentLogic().openTemplate(template_->boxHeight());
  // openTemplate has to come first, since it creates the logic handed over here. In information
  // mode a document without a pattern leaves that logic null.
  template_->setLogic(documentLogic().templateLogic());
}

void DocumentEditorDialog::fillControls() {
  const DocumentEditorLogic& l = documentLogic();
  {
    // Unblocked, setText would run the change handler and refresh the dialog in the middle of
    // filling.
    const QSignalBlocker block(edURL_);
    edURL_->setText(l.url());
  }
  core::SetEditEnabled(edURL_, l.editsEnabled());
  btnFind_->setEnabled(l.editsEnabled());
}

void DocumentEditorDialog::collectControls() { documentLogic().setUrl(edURL_->text()); }

void DocumentEditorDialog::refresh() {
  EditorDialog::refresh();
  const DocumentEditorLogic& l = documentLogic();
  ActionDocumOpen_->setEnabled(l.openEnabled());
  btnOpen_->setEnabled(l.openEnabled());
  // An absent or empty grid disables the action, and inform then returns at its first check.
  ActionInform_->setEnabled(bg_ && bg_->model() && bg_->model()->rowCount() > 0);
}

void DocumentEditorDialog::browse() {
  if (!documentLogic().editsEnabled()) return;
  const QString chosen = uikit::OpenFileName(this, edURL_->text(), QStringLiteral("Все файлы (*)"),
                                             QFileDialog::ReadOnly | QFileDialog::DontResolveSymlinks);
  // An empty answer means that nothing was chosen, so the old location stays. Otherwise setText
  // stores the choice by way of the change handler.
  if (!chosen.isEmpty()) edURL_->setText(chosen);
}

void DocumentEditorDialog::inform() {
  if (!ActionInform_->isEnabled() || !objects_) return;
  // The cast is unchecked but holds: objects_ is set in the same branch that gives the grid its
  // TBoldListModel.
  auto* model = static_cast<boviews::TBoldListModel*>(bg_->model());
  const QModelIndex current = bg_->currentIndex();
  if (!current.isValid()) return;
  documentLogic().showObject(model->objectAt(current.row()));
  // The focus returns to the list, so the user can go on to the next row with the keyboard.
  bg_->setFocus(Qt::OtherFocusReason);
}

TGOST* EditDocument(int mode, TGOST* document, quintptr client) {
  if (!document) return nullptr;
  DocumentEditorDialog dialog(std::make_unique<DocumentEditorLogic>(mode, document));
  dialog.fill();
  const bool ok = dialog.run(WId(client));
  // In information mode the document is answered however the dialog was closed; in the other modes
  // a cancel gives null.
  return ok || mode == core::EditInfo ? document : nullptr;
}

}  // namespace editors
