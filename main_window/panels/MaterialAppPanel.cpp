/*
 * Builds a read-only panel on a chain of handles: SetMaterial puts the material into a reference
 * handle, two expression handles take that as their root, and the list handle over the substitutes
 * feeds the table model. Changes of the purpose, the list, the model or the current row end in
 * showTexts, which takes both texts afresh from the current objects. The text editors exist only
 * after the first SetMaterial. F3, the context menu and a double click are all routes to
 * ActionInform.
 */
#include "main_window/panels/MaterialAppPanel.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "core/widgets/GridHelpers.h"
#include "main_window/panels/MaterialAppLogic.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/Handles.h"

namespace mainwindow {

namespace {

// The host must already have a layout, as the editor is added to it unchecked; both hosts get
// theirs in the constructor.
QPlainTextEdit* descEditor(const char* name, QWidget* host) {
  auto* e = new QPlainTextEdit(host);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  host->layout()->addWidget(e);
  return e;
}

}  // namespace

TfrmMaterialApp::TfrmMaterialApp(const catalogue::Session& session, QWidget* parent)
    : QFrame(parent), system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  setObjectName(QStringLiteral("frmMaterialApp"));
  system_->SetSystem(session.system, session.mapper);
  material_ = new boviews::TBoldReferenceHandle(this);
  purpose_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  // Both expression handles share this root, so a single SetValue on it moves the purpose and the
  // substitutes together.
  purpose_->SetRoot(material_);
  // The value of this handle is not read in this class. Its changed signal is what matters: it
  // runs showTexts, which reads the text from the material itself.
  purpose_->SetExpression(QStringLiteral("description"));
  subsExpr_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  subsExpr_->SetRoot(material_);
  subsExpr_->SetExpression(kSubstitutesExpression);
  subs_ = new boviews::TBoldListHandle(subsExpr_, this);
  model_ = new boviews::TBoldListModel(
      subs_, {{QStringLiteral("Наименование"), QStringLiteral("substitutes.name")}}, this);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(Qt::Vertical, this);
  auto* top = new QGroupBox(QStringLiteral("Назначение"), split);
  top->setObjectName(QStringLiteral("pnAppMatTop"));
  new QVBoxLayout(top);
  pnAppMatTop_ = top;
  auto* bottom = new QGroupBox(QStringLiteral("Заменители и условия замены"), split);
  bottom->setObjectName(QStringLiteral("pnSubs"));
  auto* bbox = new QHBoxLayout(bottom);
  auto* inner = new QSplitter(Qt::Horizontal, bottom);
  dbgSubs = new QTableView(inner);
  dbgSubs->setObjectName(QStringLiteral("dbgSubs"));
  dbgSubs->setModel(model_);
  dbgSubs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgSubs->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgSubs->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgSubs->verticalHeader()->hide();
  dbgSubs->horizontalHeader()->setStretchLastSection(true);
  pnConditions_ = new QWidget(inner);
  pnConditions_->setObjectName(QStringLiteral("pnConditions"));
  (new QVBoxLayout(pnConditions_))->setContentsMargins(0, 0, 0, 0);
  bbox->addWidget(inner);
  box->addWidget(split);
  (void)top->layout();

  ActionInform = new QAction(QStringLiteral("Подробнее..."), this);
  ActionInform->setObjectName(QStringLiteral("ActionInform"));
  ActionInform->setShortcut(Qt::Key_F3);
  ActionInform->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Stays off until the table has the focus and a current row; eventFilter and the row change
  // below switch it.
  ActionInform->setEnabled(false);
  dbgSubs->addAction(ActionInform);
  dbgSubs->setContextMenuPolicy(Qt::ActionsContextMenu);
  dbgSubs->installEventFilter(this);
  connect(ActionInform, &QAction::triggered, this,
          [this] { MaterialAppLogic::Inform(CurrentSubstitution()); });
  connect(dbgSubs, &QTableView::doubleClicked, this, [this] {
    if (ActionInform->isEnabled()) ActionInform->trigger();
  });
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would be to the old one.
  connect(dbgSubs->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    // Without the focus the command keeps its state, so a row made current by code, as in
    // SetMaterial, does not enable it.
    if (dbgSubs->hasFocus())
      ActionInform->setEnabled(MaterialAppLogic::InformEnabled(true, CurrentSubstitution()));
    showTexts();
  });
  connect(purpose_, &boviews::TBoldHandle::changed, this, &TfrmMaterialApp::showTexts);
  connect(subs_, &boviews::TBoldHandle::changed, this, &TfrmMaterialApp::showTexts);
  // A reset clears the selection model's current index without a currentRowChanged, so the
  // conditions text would stay behind if this signal were not connected too.
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmMaterialApp::showTexts);
}

// Defaulted here and not in the header, where TBoldSystemHandle is only declared and the
// unique_ptr could not delete it.
TfrmMaterialApp::~TfrmMaterialApp() = default;

void TfrmMaterialApp::SetMaterial(bo::BusinessObject* material) {
  // Both editors are made together, so the one pointer answers for both, here and in showTexts.
  if (!frmDescPurpose) {
    frmDescPurpose = descEditor("frmDescPurpose", pnAppMatTop_);
    frmDescConditions = descEditor("frmDescConditions", pnConditions_);
  }
  material_->SetValue(material);
  // The first row becomes current; an empty list gets an invalid index, which CurrentSubstitution
  // turns into null.
  dbgSubs->setCurrentIndex(model_->rowCount() > 0 ? model_->index(0, 0) : QModelIndex());
  // Called directly because the current row may not have changed, and then no signal would bring
  // the new texts.
  showTexts();
}

bo::BusinessObject* TfrmMaterialApp::Material() const { return material_->Value(); }

bo::BusinessObject* TfrmMaterialApp::CurrentSubstitution() const {
  const QModelIndex i = dbgSubs->currentIndex();
  return i.isValid() ? model_->objectAt(i.row()) : nullptr;
}

void TfrmMaterialApp::showTexts() {
  // The signals connected in the constructor can arrive before the first SetMaterial, when there
  // is no editor to write to.
  if (!frmDescPurpose) return;
  const QString purpose = MaterialAppLogic::DescriptionOf(material_->Value());
  // Setting the text again would throw the reader's cursor and scroll position back to the start,
  // so an equal text is left alone.
  if (frmDescPurpose->toPlainText() != purpose) frmDescPurpose->setPlainText(purpose);
  const QString conditions = MaterialAppLogic::ConditionsText(CurrentSubstitution(), subs_->List());
  if (frmDescConditions->toPlainText() != conditions) frmDescConditions->setPlainText(conditions);
}

// The focus state is taken from the event's type: FocusIn enables the command if a row is current,
// FocusOut disables it whatever the row. The event then goes on to the table as usual.
bool TfrmMaterialApp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dbgSubs) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
      ActionInform->setEnabled(
          MaterialAppLogic::InformEnabled(event->type() == QEvent::FocusIn, CurrentSubstitution()));
  }
  return QFrame::eventFilter(watched, event);
}

void TfrmMaterialApp::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  core::DistributeColumnWidths(dbgSubs, {1});
}

TfrmMaterialApp* CreateMaterialAppPanel(const catalogue::Session& session, QWidget* host) {
  auto* panel = new TfrmMaterialApp(session, host);
  // A layout the host already has is kept with its margins; only a new one gets zero margins.
  if (!host->layout()) (new QVBoxLayout(host))->setContentsMargins(0, 0, 0, 0);
  host->layout()->addWidget(panel);
  panel->show();
  return panel;
}

}  // namespace mainwindow
