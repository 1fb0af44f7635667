/*
 * Shows one object's typo-size code together with its sortament, its typo-size and a grid of its
 * sizes. SetObject hands the session to the system handle and the object to the logic; the logic's
 * instance then goes to the reference handle, which roots the expression behind the grid. The
 * edits are filled separately by showState, which also runs whenever the logic reports a change. A
 * double click on a size row opens a unit popup for the entity measured in that row.
 */
#include "codifier_windows/CodificationTSVForm.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "core/Messages.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/ValueNumberMark.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace codifier {

namespace {
// Index of the "Ед.изм." column in the list given to sizesModel_; it must follow any reordering
// there.
constexpr int kUnitColumn = 2;
const QList<double> kSizeShares{4, 2, 1};

}  // namespace

TfrmCodificationTSV::TfrmCodificationTSV(QWidget* panel, TCodificationTemplateItem* item,
                                         bo::BusinessObject* object)
    : TCodificationForm(panel, item, object), system_(std::make_unique<boviews::TBoldSystemHandle>()) {
  // The controls have to exist before SetObject, because it ends in showState, which writes to the
  // edits. The call is qualified, as an override in a further subclass could not be reached from a
  // constructor anyway.
  setObjectName(QStringLiteral("frmCodificationTSV"));
  buildControls();
  logic_.changed = [this] { showState(); };
  TfrmCodificationTSV::SetObject(object, item);
}

// The callback captures this and writes to the edits, so it is cut before the members are
// destroyed.
TfrmCodificationTSV::~TfrmCodificationTSV() { logic_.changed = nullptr; }

void TfrmCodificationTSV::buildControls() {
  GroupBox()->setTitle(QStringLiteral("Код типоразмера"));
  brhSortamentEx = new boviews::TBoldReferenceHandle(this);
  auto* sizes = new boviews::TBoldExpressionHandle(system_.get(), this);
  // The root is the handle, not a fixed object, so a later SetValue on brhSortamentEx is enough to
  // point the grid at another instance.
  sizes->SetRoot(brhSortamentEx);
  sizes->SetExpression(QStringLiteral("typoSizeValue.definedSizeValue"));
  sizesModel_ =
      new boviews::TBoldListModel(new boviews::TBoldListHandle(sizes, this),
                                  {{QStringLiteral("Размер"), QStringLiteral("definedSizeDef.name")},
                                   {QStringLiteral("Значение"), QStringLiteral("format")},
                                   {QStringLiteral("Ед.изм."), QStringLiteral("mUnitDesignation")}},
                                  this);
  beSortament = ReadOnlyEdit("beSortament");
  beTSV = ReadOnlyEdit("beTSV");
  bgDSV = new QTableView;
  bgDSV->setObjectName(QStringLiteral("bgDSV"));
  // The view sits on this wrapper and not on sizesModel_ itself. Column 1 is the value column, and
  // the callback uses its row number directly as a row of sizesModel_.
  bgDSV->setModel(new core::ValueNumberMarks(
      sizesModel_, 1, [this](int row) { return catalogue::ValueNumberProblem(sizesModel_->objectAt(row)); },
      this));
  bgDSV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgDSV->setSelectionBehavior(QAbstractItemView::SelectRows);
  bgDSV->verticalHeader()->setDefaultSectionSize(18);
  bgDSV->installEventFilter(this);
  connect(bgDSV, &QTableView::doubleClicked, this, &TfrmCodificationTSV::unitPopup);

  auto* grid = new QGridLayout(GroupBox());
  grid->addWidget(new QLabel(QStringLiteral("Сортамент")), 0, 0);
  grid->addWidget(beSortament, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Типоразмер")), 1, 0);
  grid->addWidget(beTSV, 1, 1);
  grid->addWidget(bgDSV, 2, 0, 1, 2);
  grid->addWidget(buildCodeColumn(), 0, 2, 3, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(2, 1);
}

QWidget* TfrmCodificationTSV::buildCodeColumn() {
  auto* column = new QWidget;
  auto* box = new QGridLayout(column);
  box->setContentsMargins(0, 0, 0, 0);
  // btnShowAll is null until AddCodeRow sets it, so the connect must come after.
  AddCodeRow(box, 0, beCode, btnShowAll);
  connect(btnShowAll, &QToolButton::clicked, this, &TfrmCodificationTSV::showAll);
  return column;
}

void TfrmCodificationTSV::SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item) {
  TCodificationForm::SetObject(object, item);
  // The order matters: the system handle gets its session before the reference handle gets a
  // value, and logic_ must have the new object before Instance() is read.
  const auto session = catalogue::SessionOf(object);
  system_->SetSystem(session.system, session.mapper);
  logic_.SetObject(object, item);
  brhSortamentEx->SetValue(logic_.Instance());
  showState();
}

void TfrmCodificationTSV::showState() {
  beSortament->setText(logic_.SortamentText());
  beTSV->setText(logic_.TypoSizeText());
  beCode->setText(logic_.CodeText());
}

bool TfrmCodificationTSV::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bgDSV && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
    core::SetGridColumnWidths(bgDSV, kSizeShares);
  // The event is passed on after the widths are set, so the grid still handles its own show and
  // resize.
  return TCodificationForm::eventFilter(watched, event);
}

// The units of the row's measured entity, dropped beside its unit cell.
void TfrmCodificationTSV::unitPopup(const QModelIndex& index) {
  auto entityOf = [this](int row) { return CodificationTSVLogic::UnitEntity(sizesModel_->objectAt(row)); };
  const QString entity = entityOf(index.row());
  auto open = uikit::windowOpener().get(editors::kPopupUnitSelect);
  // Nothing opens if no popup is registered under this key or the row has no measured entity.
  if (!open || entity.isEmpty()) return;
  // The popup is placed by the unit cell whichever column was double-clicked. visualRect is in
  // viewport coordinates, hence the mapping through the viewport.
  const QRect cell = bgDSV->visualRect(bgDSV->model()->index(index.row(), kUnitColumn));
  open(
      bgDSV->viewport()->mapToGlobal(cell.center()), bgDSV,
      [entity](const QString& unitID) { CodificationTSVLogic::BindUnit(entity, unitID); }, kUnitColumn,
      entityOf);
}

void TfrmCodificationTSV::showAll() {
  // Failures end here as a message, since an exception must not escape from a slot into Qt's event
  // loop.
  try {
    logic_.ShowAll();
  } catch (const std::exception& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

}  // namespace codifier
