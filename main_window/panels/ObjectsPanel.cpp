/*
 * Shows the objects linked to one object in a table of two columns and opens their editors.
 * SetObject changes the root of the list expression, and the list handle and the model hang on
 * that. RowClicked sets both commands from the current row; it runs on a click, on a change of row
 * and at the start of a double click. SetEditable stores only a flag, which the commands take up
 * at the next RowClicked. Events of the table's viewport pass DragObjectReference first, so a row
 * can be dragged out.
 */
#include "main_window/panels/ObjectsPanel.h"

#include <QAction>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "core/Messages.h"
#include "core/widgets/GridHelpers.h"
#include "main_window/panels/ObjectDrag.h"
#include "main_window/panels/ObjectsLogic.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/Handles.h"

namespace mainwindow {

TfrmObjects::TfrmObjects(const catalogue::Session& session, QWidget* parent)
    : QFrame(parent), system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  setObjectName(QStringLiteral("frmObjects"));
  system_->SetSystem(session.system, session.mapper);
  object_ = new boviews::TBoldReferenceHandle(this);
  expr_ = new boviews::TBoldExpressionHandle(system_.get(), this);
  // With the reference handle as root, SetObject has nothing more to do than set its value.
  expr_->SetRoot(object_);
  expr_->SetExpression(ObjectsListExpression());
  list_ = new boviews::TBoldListHandle(expr_, this);
  model_ = new boviews::TBoldListModel(list_,
                                       {{QStringLiteral("Параметр"), KindCaptionExpression()},
                                        {QStringLiteral("Значение"), ObjectValueExpression()}},
                                       this);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  dbgObjects = new QTableView(this);
  dbgObjects->setObjectName(QStringLiteral("dbgObjects"));
  dbgObjects->setModel(model_);
  dbgObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgObjects->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgObjects->verticalHeader()->hide();
  dbgObjects->verticalHeader()->setDefaultSectionSize(17);
  dbgObjects->horizontalHeader()->setStretchLastSection(true);
  // An item view gets its mouse events through the viewport, so a filter on the table itself would
  // not see the presses and moves a drag needs.
  dbgObjects->viewport()->installEventFilter(this);
  box->addWidget(dbgObjects);
  ActionViewObject = new QAction(QStringLiteral("Подробнее об объекте..."), this);
  ActionViewObject->setObjectName(QStringLiteral("ActionViewObject"));
  ActionViewObject->setShortcut(Qt::Key_F3);
  ActionUpdateObject = new QAction(QStringLiteral("Редактирование объекта..."), this);
  ActionUpdateObject->setObjectName(QStringLiteral("ActionUpdateObject"));
  ActionUpdateObject->setShortcut(Qt::Key_F4);
  for (QAction* a : {ActionViewObject, ActionUpdateObject}) {
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Disabled and hidden until RowClicked finds a row that offers the command, so at first
    // neither the key nor the context menu gives it.
    a->setEnabled(false);
    a->setVisible(false);
    dbgObjects->addAction(a);
  }
  dbgObjects->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(ActionViewObject, &QAction::triggered, this, [this] {
    OpenObjectEditor(CurrentObject(), core::EditInfo);
    // The shortcuts work only while the table or a child of it has the focus, so it is given back
    // after the editor for F3 and F4 to go on working.
    dbgObjects->setFocus();
  });
  connect(ActionUpdateObject, &QAction::triggered, this, [this] {
    bo::BusinessObject* o = CurrentObject();
    OpenObjectEditor(o, core::EditChange);
    dbgObjects->setFocus();
  });
  // A click on the row that is already current changes no index, hence this signal besides
  // currentRowChanged. One click may send both; RowClicked then just sets the same states twice.
  connect(dbgObjects, &QTableView::clicked, this, &TfrmObjects::RowClicked);
  connect(dbgObjects->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmObjects::RowClicked);
  connect(dbgObjects, &QTableView::doubleClicked, this, [this] {
    // Brings the commands up to date with editable_, which may have changed since the row was
    // chosen.
    RowClicked();
    // An editable panel goes for change and does not fall back to viewing: on a row that can only
    // be viewed, a double click opens nothing.
    QAction* a = editable_ ? ActionUpdateObject : ActionViewObject;
    if (a->isEnabled()) a->trigger();
  });
}

// Defaulted here because deleting system_ needs the full type, which the header only declares.
TfrmObjects::~TfrmObjects() = default;

void TfrmObjects::SetObject(bo::BusinessObject* object) { object_->SetValue(object); }

bo::BusinessObject* TfrmObjects::Object() const { return object_->Value(); }

void TfrmObjects::SetGridFont(const QFont& font) { core::ApplyGridFont(dbgObjects, font, 1); }

std::vector<bo::BusinessObject*> TfrmObjects::Objects() const { return list_->List(); }

// Null without a current row; ObjectRowCommands, OpenObjectEditor and DragObjectReference all
// accept that.
bo::BusinessObject* TfrmObjects::CurrentObject() const {
  const QModelIndex i = dbgObjects->currentIndex();
  return i.isValid() ? model_->objectAt(i.row()) : nullptr;
}

// Visibility goes with the enabled state, so the context menu lists just what the row offers.
// Without a current row both commands disappear.
void TfrmObjects::RowClicked() {
  const ObjectCommands c = ObjectRowCommands(CurrentObject(), editable_);
  ActionViewObject->setEnabled(c.view);
  ActionViewObject->setVisible(c.view);
  ActionUpdateObject->setEnabled(c.update);
  ActionUpdateObject->setVisible(c.update);
}

bool TfrmObjects::eventFilter(QObject* watched, QEvent* event) {
  // The press reaches the table after this filter returns false, so by the time of the move the
  // pressed row is current and its object is the one dragged. Only a move that started a drag is
  // kept from the table.
  if (watched == dbgObjects->viewport() && DragObjectReference(dbgObjects, event, CurrentObject()))
    return true;
  return QFrame::eventFilter(watched, event);
}

TfrmObjects* CreateObjectsPanel(const catalogue::Session& session, QWidget* host) {
  auto* panel = new TfrmObjects(session, host);
  // Needed before addWidget below, which goes through the host's layout; an existing one is used
  // as it is.
  if (!host->layout()) (new QVBoxLayout(host))->setContentsMargins(0, 0, 0, 0);
  host->layout()->addWidget(panel);
  panel->show();
  return panel;
}

}  // namespace mainwindow
