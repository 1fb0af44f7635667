#include "main_window/search/SearchDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "core/widgets/Help.h"
#include "main_window/search/SearchContextWindow.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

using namespace catalogue;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

using editors::kShowSortamentExDesignation;

constexpr int kObjectRole = Qt::UserRole + 1;

// Rows of found objects; a dragged row carries its object's reference.
class ResultModel : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  std::function<QString(bo::BusinessObject*)> reference;
  QStringList mimeTypes() const override { return {kReferenceMimeType}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    if (indexes.isEmpty() || !reference) return nullptr;
    auto* object = static_cast<bo::BusinessObject*>(indexes.first().data(kObjectRole).value<void*>());
    auto* data = new QMimeData;
    data->setData(kReferenceMimeType, reference(object).toUtf8());
    return data;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QStandardItemModel::flags(index) | Qt::ItemIsDragEnabled;
  }
};

QString displayName(bo::BusinessObject* o) {
  if (auto* leaf = dynamic_cast<TClassificationLeaf*>(o)) return leaf->Get_Designation();
  if (auto* named = dynamic_cast<TNameAbleObject*>(o)) return named->Get_Name();
  return {};
}

QString descriptionOf(bo::BusinessObject* o) {
  if (auto* named = dynamic_cast<TNameAbleObject*>(o)) return QString::fromUtf8(named->Get_Description());
  return {};
}

}  // namespace

QAction* TfrmSearch::makeAction(const char* name, const QString& caption, const QKeySequence& key) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  a->setShortcutContext(Qt::WindowShortcut);
  addAction(a);
  return a;
}

QAction* TfrmSearch::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

TfrmSearch::TfrmSearch(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSearch");
  setWindowTitle(u("Поиск"));
  resize(960, 640);
  auto* root = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  root->addLayout(left, 1);

  auto* form = new QFormLayout;
  cbObjectType_ = new QComboBox(this);
  cbObjectType_->setObjectName("cbObjectType");
  cbObjectType_->addItems(ResultKindCaptions());
  auto* lbObjectType = new QLabel(u("Искать"), this);
  lbObjectType->setObjectName("lbObjectType");
  form->addRow(lbObjectType, cbObjectType_);
  auto* area = new QHBoxLayout;
  edContext_ = new QLineEdit(this);
  edContext_->setObjectName("edContext");
  edContext_->setReadOnly(true);
  btnContext_ = new QPushButton(u("Обзор"), this);
  btnContext_->setObjectName("btnContext");
  area->addWidget(edContext_, 1);
  area->addWidget(btnContext_);
  form->addRow(u("Область"), area);
  cbRangeContext_ = new QCheckBox(u("О&граничить область поиска"), this);
  cbRangeContext_->setObjectName("cbRangeContext");
  form->addRow(QString(), cbRangeContext_);
  cbSearchType_ = new QComboBox(this);
  cbSearchType_->setObjectName("cbSearchType");
  form->addRow(u("Поиск по"), cbSearchType_);
  left->addLayout(form);

  pnPropDef_ = new QWidget(this);
  pnPropDef_->setObjectName("pnPropDef");
  auto* prop = new QHBoxLayout(pnPropDef_);
  prop->setContentsMargins(0, 0, 0, 0);
  edPropDef_ = new QLineEdit(pnPropDef_);
  edPropDef_->setObjectName("edPropDef");
  edPropDef_->setReadOnly(true);
  btnPropDef_ = new QPushButton(u("Обзор"), pnPropDef_);
  btnPropDef_->setObjectName("btnPropDefNumeric");
  prop->addWidget(new QLabel(u("Свойство"), pnPropDef_));
  prop->addWidget(edPropDef_, 1);
  prop->addWidget(btnPropDef_);
  left->addWidget(pnPropDef_);

  // The five value panels in one place.
  panels_ = new QStackedWidget(this);
  panels_->setObjectName("pnValues");
  panels_->addWidget(new QWidget(panels_));
  auto addPanel = [this](const char* name) {
    auto* w = new QWidget(panels_);
    w->setObjectName(QString::fromLatin1(name));
    panels_->addWidget(w);
    return w;
  };
  auto operators = [this](QWidget* parent, const char* name, int count) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i) c->addItem(OperatorCaptions()[i]);
    return c;
  };
  QWidget* numeric = addPanel("pnNumeric");
  auto* nf = new QFormLayout(numeric);
  cbNumCondition_ = operators(numeric, "cbNumCondition", 6);
  nf->addRow(u("Условие"), cbNumCondition_);
  auto* numberRow = new QHBoxLayout;
  edNumber_ = new QLineEdit(numeric);
  edNumber_->setObjectName("edNumber");
  lbNumberError_ = new QLabel(u("!"), numeric);
  lbNumberError_->setObjectName("lbNumberError");
  lbNumberError_->setStyleSheet("color: red; font-weight: bold");
  numberRow->addWidget(edNumber_, 1);
  numberRow->addWidget(lbNumberError_);
  nf->addRow(u("Значение"), numberRow);
  lbUnits_ = new QLabel(u("Ед.изм."), numeric);
  cbUnits_ = new QComboBox(numeric);
  cbUnits_->setObjectName("cbUnits");
  nf->addRow(lbUnits_, cbUnits_);
  cbPartial_ = new QCheckBox(u("Учитывать частичное вхождение значения в &диапазон"), numeric);
  cbPartial_->setObjectName("cbPartial");
  nf->addRow(QString(), cbPartial_);

  QWidget* enumeration = addPanel("pnEnum");
  auto* ef = new QFormLayout(enumeration);
  cbEnumCondition_ = operators(enumeration, "cbEnumCondition", 2);
  ef->addRow(u("Условие"), cbEnumCondition_);
  cbEnumItems_ = new QComboBox(enumeration);
  cbEnumItems_->setObjectName("cbEnumItems");
  ef->addRow(u("Значение"), cbEnumItems_);

  QWidget* text = addPanel("pnText");
  auto* tl = new QVBoxLayout(text);
  rgTextMode_ = new QGroupBox(text);
  rgTextMode_->setObjectName("rgTextMode");
  auto* rl = new QVBoxLayout(rgTextMode_);
  const char* captions[3] = {"По&лное совпадение", "На&чинается с ...", "... со&держится ..."};
  for (int i = 0; i < 3; ++i) {
    rbText_[i] = new QRadioButton(u(captions[i]), rgTextMode_);
    rbText_[i]->setObjectName(QString("rbText%1").arg(i));
    rl->addWidget(rbText_[i]);
  }
  tl->addWidget(rgTextMode_);
  cbSqlLike_ = new QCheckBox(u("Использовать &синтаксис SQL LIKE"), text);
  cbSqlLike_->setObjectName("cbSQLLike");
  tl->addWidget(cbSqlLike_);
  edText_ = new QLineEdit(text);
  edText_->setObjectName("edText");
  tl->addWidget(edText_);

  QWidget* boolean = addPanel("pnBoolean");
  auto* bl = new QHBoxLayout(boolean);
  rbYes_ = new QRadioButton(u("Да"), boolean);
  rbYes_->setObjectName("rbYes");
  rbNo_ = new QRadioButton(u("Нет"), boolean);
  rbNo_->setObjectName("rbNo");
  bl->addWidget(rbYes_);
  bl->addWidget(rbNo_);
  bl->addStretch();

  QWidget* size = addPanel("pnSize");
  auto* sf = new QFormLayout(size);
  cbSizes_ = new QComboBox(size);
  cbSizes_->setObjectName("cbSize");
  sf->addRow(u("Размер"), cbSizes_);
  cbSizeCondition_ = operators(size, "cbSizeCondition", 6);
  sf->addRow(u("Условие"), cbSizeCondition_);
  auto* sizeRow = new QHBoxLayout;
  edSize_ = new QLineEdit(size);
  edSize_->setObjectName("edSize");
  lbSizeError_ = new QLabel(u("!"), size);
  lbSizeError_->setObjectName("lbSizeError");
  lbSizeError_->setStyleSheet("color: red; font-weight: bold");
  sizeRow->addWidget(edSize_, 1);
  sizeRow->addWidget(lbSizeError_);
  sf->addRow(u("Значение"), sizeRow);
  lbSizeUnits_ = new QLabel(u("Ед.изм."), size);
  cbSizeUnits_ = new QComboBox(size);
  cbSizeUnits_->setObjectName("cbSizeUnits");
  sf->addRow(lbSizeUnits_, cbSizeUnits_);
  left->addWidget(panels_);

  btnNewCond_ = new QPushButton(kAddConditionCaption, this);
  btnNewCond_->setObjectName("btnNewCond");
  left->addWidget(btnNewCond_);
  lbConditions_ = new QListWidget(this);
  lbConditions_->setObjectName("lbConditions");
  left->addWidget(lbConditions_, 1);
  cbInFound_ = new QCheckBox(u("Искат&ь в найденном"), this);
  cbInFound_->setObjectName("cbInFound");
  left->addWidget(cbInFound_);

  // Commands.
  QAction* newCond = makeAction("ActionNewCond", kAddConditionCaption, {});
  QAction* change = makeAction("ActionChange", kChangeConditionCaption, QKeySequence(Qt::Key_F4));
  QAction* mode = makeAction("ActionUpdateMode", u("Режим изменения"), QKeySequence(Qt::SHIFT | Qt::Key_F4));
  mode->setCheckable(true);
  QAction* cancelChange =
      makeAction("ActionUpdateModeCancel", u("Отмена изменения"), QKeySequence(Qt::Key_Escape));
  QAction* del =
      makeAction("ActionDeleteCond", u("Удалить условие"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  QAction* clear =
      makeAction("ActionClearConds", u("Сброс всех условий"), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  QAction* loadAction =
      makeAction("ActionLoad", u("Загрузить условия поиска..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  QAction* saveAction =
      makeAction("ActionSave", u("Сохранить условия поиска..."), QKeySequence(Qt::CTRL | Qt::Key_S));
  QAction* search = makeAction("ActionSearch", u("На&йти"), QKeySequence(Qt::CTRL | Qt::Key_F));
  QAction* areaAction = makeAction("ActionContext", u("Область поиска..."), {});
  QAction* insSel =
      makeAction("ActionInsSel", u("Включить в избранное"), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
  QAction* find =
      makeAction("ActionFind", u("Показать объект в справочнике"), QKeySequence(Qt::ALT | Qt::Key_F));
  QAction* viewSE =
      makeAction("ActionViewSE", u("Обозначение экземпляра сортамента..."), QKeySequence(Qt::Key_F3));
  QAction* exit = makeAction("ActionExit", u("Выход"), QKeySequence(Qt::ALT | Qt::Key_X));
  QAction* help = makeAction("ActionHelp", u("С&правка"), {});

  auto* commands = new QHBoxLayout;
  auto button = [this, commands](QAction* a, const char* name) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    commands->addWidget(b);
    return b;
  };
  button(del, "btnDeleteCond");
  button(clear, "btnClearConds");
  button(mode, "btnUpdateMode");
  left->addLayout(commands);
  auto* files = new QHBoxLayout;
  for (QAction* a : {loadAction, saveAction, areaAction}) {
    auto* b = new QToolButton(this);
    b->setObjectName("btn" + a->objectName().mid(6));
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    files->addWidget(b);
  }
  left->addLayout(files);
  auto* bottom = new QHBoxLayout;
  auto* searchButton = new QPushButton(u("На&йти"), this);
  searchButton->setObjectName("btnSearch");
  connect(searchButton, &QPushButton::clicked, search, &QAction::trigger);
  auto* helpButton = new QPushButton(u("С&правка"), this);
  helpButton->setObjectName("btnHelp");
  connect(helpButton, &QPushButton::clicked, help, &QAction::trigger);
  auto* exitButton = new QPushButton(u("Выход"), this);
  exitButton->setObjectName("btnExit");
  connect(exitButton, &QPushButton::clicked, exit, &QAction::trigger);
  bottom->addWidget(searchButton);
  bottom->addStretch();
  bottom->addWidget(helpButton);
  bottom->addWidget(exitButton);
  left->addLayout(bottom);

  // Results: toolbar, grid, the searching panel, status, description.
  auto* right = new QVBoxLayout;
  root->addLayout(right, 1);
  pnResult_ = new QWidget(this);
  pnResult_->setObjectName("pnResult");
  auto* rl2 = new QVBoxLayout(pnResult_);
  rl2->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QToolBar(pnResult_);
  toolbar->setObjectName("tbResult");
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbResult_ = toolbar;
  results_ = new ResultModel(0, 1, this);
  results_->setHorizontalHeaderLabels({u("Наименование")});
  static_cast<ResultModel*>(results_)->reference = [this](bo::BusinessObject* o) { return referenceOf(o); };
  grdResult_ = new QTableView(pnResult_);
  grdResult_->setObjectName("grdResult");
  grdResult_->setModel(results_);
  grdResult_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdResult_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grdResult_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdResult_->setDragEnabled(true);
  grdResult_->setDragDropMode(QAbstractItemView::DragOnly);
  grdResult_->verticalHeader()->hide();
  grdResult_->horizontalHeader()->setStretchLastSection(true);
  const char* nav[4][2] = {{"btnFirst", "|<"}, {"btnPrior", "<"}, {"btnNext", ">"}, {"btnLast", ">|"}};
  for (int i = 0; i < 4; ++i) {
    QAction* a = toolbar->addAction(QString::fromLatin1(nav[i][1]));
    a->setObjectName(QString::fromLatin1(nav[i][0]));
    connect(a, &QAction::triggered, this, [this, i] {
      const int rows = results_->rowCount();
      if (rows == 0) return;
      const int now = grdResult_->currentIndex().row();
      const int to = i == 0 ? 0 : i == 1 ? qMax(0, now - 1) : i == 2 ? qMin(rows - 1, now + 1) : rows - 1;
      grdResult_->setCurrentIndex(results_->index(to, 0));
      grdResult_->setFocus();
    });
  }
  // The commands on a bar of their own, so none falls off the edge.
  auto* commandsBar = new QToolBar(pnResult_);
  commandsBar->setObjectName("tbResultCommands");
  commandsBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  commandsBar->addAction(insSel);
  commandsBar->addAction(find);
  commandsBar->addAction(viewSE);
  rl2->addWidget(toolbar);
  rl2->addWidget(commandsBar);
  rl2->addWidget(grdResult_, 1);
  right->addWidget(pnResult_, 2);

  pnSearching_ = new QWidget(this);
  pnSearching_->setObjectName("pnSearching");
  auto* sl = new QVBoxLayout(pnSearching_);
  sl->addStretch();
  auto* searchingLabel = new QLabel(u("Идет поиск..."), pnSearching_);
  searchingLabel->setAlignment(Qt::AlignCenter);
  sl->addWidget(searchingLabel);
  pbSearch_ = new QProgressBar(pnSearching_);
  pbSearch_->setObjectName("pbSearch");
  sl->addWidget(pbSearch_);
  btnStop_ = new QPushButton(u("Стоп"), pnSearching_);
  btnStop_->setObjectName("btnStop");
  sl->addWidget(btnStop_, 0, Qt::AlignCenter);
  sl->addStretch();
  pnSearching_->hide();
  right->addWidget(pnSearching_, 2);

  statusBar_ = new QWidget(this);
  statusBar_->setObjectName("StatusBar");
  auto* st = new QHBoxLayout(statusBar_);
  st->setContentsMargins(2, 0, 2, 0);
  st->addWidget(new QLabel(u("  Найдено объектов:"), statusBar_));
  lbFoundCount_ = new QLabel(statusBar_);
  lbFoundCount_->setObjectName("lbFoundCount");
  st->addWidget(lbFoundCount_);
  st->addStretch();
  right->addWidget(statusBar_);
  memDesc_ = new QPlainTextEdit(this);
  memDesc_->setObjectName("pnDesc");
  memDesc_->setReadOnly(true);
  right->addWidget(memDesc_, 1);

  askFileName = [this](bool saving) {
    const QString filter = u("Файлы условий поиска (*.src);;Все файлы (*)");
    return saving ? QFileDialog::getSaveFileName(this, QString(), kSearchFileName, filter, nullptr,
                                                 QFileDialog::DontUseNativeDialog)
                  : QFileDialog::getOpenFileName(this, QString(), QString(), filter, nullptr,
                                                 QFileDialog::DontUseNativeDialog);
  };

  // Signals: every change goes to the logic, then everything is refreshed.
  auto changed = [this] {
    if (updating_) return;
    readControls();
    refresh();
  };
  connect(cbObjectType_, &QComboBox::activated, this, [this](int index) {
    logic_.chooseResultKind(index);
    cbInFound_->setChecked(false);
    frmSearchContext()->logic().showTabsFor(index);
    ReadContext();
  });
  connect(cbSearchType_, &QComboBox::activated, this, [this](int index) {
    readControls();
    logic_.chooseConditionKind(cbSearchType_->itemData(index).toInt());
    if (logic_.controls.conditionKind == ckProperty) logic_.controls.propDef = nullptr;
    refresh();
  });
  connect(cbRangeContext_, &QCheckBox::toggled, this, [this](bool on) {
    if (updating_) return;
    logic_.controls.restrictArea = on;
    // Without the restriction the document class is forgotten.
    if (!on && logic_.controls.searchedKind == skDocuments) logic_.setContext(logic_.context(), -1);
    ReadContext();
  });
  connect(cbInFound_, &QCheckBox::toggled, this, changed);
  connect(cbSqlLike_, &QCheckBox::toggled, this, changed);
  connect(cbPartial_, &QCheckBox::toggled, this, changed);
  for (QRadioButton* r : rbText_) connect(r, &QRadioButton::toggled, this, changed);
  connect(rbNo_, &QRadioButton::toggled, this, changed);
  for (QLineEdit* e : {edNumber_, edText_, edSize_}) connect(e, &QLineEdit::textChanged, this, changed);
  for (QComboBox* c : {cbNumCondition_, cbEnumCondition_, cbEnumItems_, cbSizeCondition_})
    connect(c, &QComboBox::activated, this, changed);
  connect(cbUnits_, &QComboBox::activated, this, [this](int index) {
    readControls();
    logic_.chooseUnit(index);
    refresh();
  });
  connect(cbSizes_, &QComboBox::activated, this, [this](int index) {
    readControls();
    logic_.chooseSize(index);
    refresh();
  });
  connect(lbConditions_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!updating_) logic_.select(row);
  });
  connect(lbConditions_, &QListWidget::itemDoubleClicked, this, [this, mode] {
    if (!logic_.changeMode()) mode->trigger();
  });
  connect(btnPropDef_, &QPushButton::clicked, this, &TfrmSearch::browseProperty);
  connect(btnContext_, &QPushButton::clicked, this, &TfrmSearch::browseArea);
  connect(areaAction, &QAction::triggered, this, &TfrmSearch::browseArea);
  connect(btnNewCond_, &QPushButton::clicked, this,
          [newCond, change, this] { (logic_.changeMode() ? change : newCond)->trigger(); });
  connect(newCond, &QAction::triggered, this, [this] {
    readControls();
    logic_.addCondition();
    fillConditionList();
    refresh();
  });
  connect(change, &QAction::triggered, this, [this] {
    if (!logic_.changeMode()) return;
    readControls();
    logic_.applyChange();
    fillConditionList();
    refresh();
  });
  connect(mode, &QAction::triggered, this, [this] {
    readControls();
    logic_.toggleChangeMode();
    fillConditionList();
    refresh();
  });
  connect(cancelChange, &QAction::triggered, this, [this] {
    logic_.cancelChange();
    refresh();
  });
  connect(del, &QAction::triggered, this, [this] {
    logic_.deleteCondition();
    fillConditionList();
    refresh();
  });
  connect(clear, &QAction::triggered, this, [this] {
    logic_.clearConditions();
    fillConditionList();
    refresh();
  });
  connect(loadAction, &QAction::triggered, this, &TfrmSearch::load);
  connect(saveAction, &QAction::triggered, this, &TfrmSearch::save);
  connect(search, &QAction::triggered, this, &TfrmSearch::runSearch);
  connect(btnStop_, &QPushButton::clicked, this, &TfrmSearch::stop);
  connect(insSel, &QAction::triggered, this, &TfrmSearch::addToFavourites);
  connect(find, &QAction::triggered, this, &TfrmSearch::showInCatalogue);
  connect(grdResult_, &QTableView::doubleClicked, this, [find] { find->trigger(); });
  connect(viewSE, &QAction::triggered, this, &TfrmSearch::viewDesignation);
  connect(exit, &QAction::triggered, this, &QDialog::close);
  connect(help, &QAction::triggered, this, [] { core::ShowHelpContext(36); });
  connect(grdResult_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            logic_.setCurrent(index.row());
            if (logic_.controls.resultKind != srClassification)
              memDesc_->setPlainText(descriptionOf(logic_.currentObject()));
            refresh();
          });

  logic_.chooseResultKind(0);
  refresh();
}

TfrmSearch::~TfrmSearch() = default;

void TfrmSearch::readControls() {
  SearchControls& c = logic_.controls;
  c.resultKind = cbObjectType_->currentIndex();
  c.restrictArea = cbRangeContext_->isChecked();
  c.inFound = cbInFound_->isChecked();
  c.numberOperator = cbNumCondition_->currentIndex();
  c.numberText = edNumber_->text();
  c.unitIndex = cbUnits_->isEnabled() ? cbUnits_->currentIndex() : -1;
  c.partial = cbPartial_->isChecked();
  c.enumOperator = cbEnumCondition_->currentIndex();
  c.enumIndex = cbEnumItems_->currentIndex();
  c.sqlLike = cbSqlLike_->isChecked();
  for (int i = 0; i < 3; ++i)
    if (rbText_[i]->isChecked()) c.textOperator = i;
  c.text = edText_->text();
  c.booleanNo = rbNo_->isChecked();
  c.sizeOperator = cbSizeCondition_->currentIndex();
  c.sizeText = edSize_->text();
}

void TfrmSearch::writeControls() {
  const SearchControls& c = logic_.controls;
  cbObjectType_->setCurrentIndex(c.resultKind);
  cbRangeContext_->setChecked(c.restrictArea);
  cbInFound_->setChecked(c.inFound);
  // "Поиск по" for the result kind, the chosen kind selected.
  cbSearchType_->clear();
  for (const auto& [caption, kind] : FillConditionKinds(c.resultKind)) cbSearchType_->addItem(caption, kind);
  cbSearchType_->setCurrentIndex(c.conditionKind < 0 ? -1
                                                     : ConditionKindIndex(c.resultKind, c.conditionKind));
  pnPropDef_->setVisible(logic_.propertyLineVisible());
  edPropDef_->setText(c.propDef           ? c.propDef->Get_Name()
                      : c.externalPropDef ? c.externalPropDef->Get_Name()
                                          : QString());
  static const SearchPanel order[] = {SearchPanel::None, SearchPanel::Numeric, SearchPanel::Enumeration,
                                      SearchPanel::Text, SearchPanel::Boolean, SearchPanel::Size};
  for (int i = 0; i < 6; ++i)
    if (order[i] == logic_.panel()) panels_->setCurrentIndex(i);
  panels_->setVisible(logic_.panel() != SearchPanel::None);
  cbNumCondition_->setCurrentIndex(c.numberOperator);
  if (edNumber_->text() != c.numberText) edNumber_->setText(c.numberText);
  cbUnits_->clear();
  for (const SearchUnit& unit : c.units) cbUnits_->addItem(unit.unit.Designation());
  cbUnits_->setCurrentIndex(c.unitIndex);
  cbUnits_->setEnabled(!c.units.empty());
  lbUnits_->setEnabled(!c.units.empty());
  cbPartial_->setEnabled(c.partialEnabled);
  cbPartial_->setChecked(c.partialEnabled && c.partial);
  double number = 0;
  lbNumberError_->setVisible(!core::TextToFloat(c.numberText, number));
  cbEnumCondition_->setCurrentIndex(c.enumOperator);
  cbEnumItems_->clear();
  cbEnumItems_->addItems(c.enumItems);
  cbEnumItems_->setCurrentIndex(c.enumIndex);
  cbEnumItems_->setEnabled(!c.enumItems.isEmpty());
  cbSqlLike_->setChecked(c.sqlLike);
  rgTextMode_->setVisible(!c.sqlLike);
  rbText_[qBound(0, c.textOperator, 2)]->setChecked(true);
  if (edText_->text() != c.text) edText_->setText(c.text);
  (c.booleanNo ? rbNo_ : rbYes_)->setChecked(true);
  cbSizes_->clear();
  for (const DefinedSizeItem& item : c.sizes) cbSizes_->addItem(item.text);
  cbSizes_->setCurrentIndex(c.sizeIndex);
  cbSizeCondition_->setCurrentIndex(c.sizeOperator);
  if (edSize_->text() != c.sizeText) edSize_->setText(c.sizeText);
  lbSizeError_->setVisible(!core::TextToFloat(c.sizeText, number));
  // The size's unit list: the units of its entity's nature.
  const bool sizeHasUnit =
      c.sizeIndex >= 0 && c.sizeIndex < int(c.sizes.size()) && c.sizes[size_t(c.sizeIndex)].hasEntity;
  cbSizeUnits_->clear();
  cbSizeUnits_->setEnabled(sizeHasUnit);
  lbSizeUnits_->setEnabled(sizeHasUnit);
  if (sizeHasUnit && !c.sizeUnit.isNull()) {
    cbSizeUnits_->addItem(c.sizeUnit.Designation());
    cbSizeUnits_->setCurrentIndex(0);
  }
}

void TfrmSearch::fillConditionList() {
  updating_ = true;
  lbConditions_->clear();
  lbConditions_->addItems(logic_.conditionTexts());
  lbConditions_->setCurrentRow(logic_.selected());
  updating_ = false;
}

void TfrmSearch::refresh() {
  updating_ = true;
  writeControls();
  const SearchCommandStates s = logic_.states();
  btnNewCond_->setText(s.addCaption);
  btnNewCond_->setEnabled(logic_.changeMode() ? true : s.addEnabled);
  action("ActionNewCond")->setEnabled(s.addEnabled);
  action("ActionChange")->setEnabled(logic_.changeMode());
  action("ActionUpdateMode")->setEnabled(s.changeModeEnabled);
  action("ActionUpdateMode")->setChecked(s.changeModeChecked);
  action("ActionUpdateModeCancel")->setEnabled(s.cancelChangeEnabled);
  action("ActionDeleteCond")->setEnabled(s.deleteEnabled);
  action("ActionClearConds")->setEnabled(s.clearEnabled);
  action("ActionLoad")->setEnabled(s.loadEnabled);
  action("ActionSave")->setEnabled(s.saveEnabled);
  action("ActionSearch")->setEnabled(s.findEnabled);
  findChild<QPushButton*>("btnSearch")->setEnabled(s.findEnabled);
  action("ActionContext")->setEnabled(s.areaEnabled);
  btnContext_->setEnabled(s.areaEnabled && !cbInFound_->isChecked());
  action("ActionInsSel")->setEnabled(s.favouritesEnabled);
  action("ActionFind")->setEnabled(s.showEnabled);
  action("ActionViewSE")->setVisible(s.designationVisible);
  action("ActionViewSE")->setEnabled(s.designationVisible && !logic_.running());
  cbSearchType_->setEnabled(s.searchByEnabled);
  lbConditions_->setEnabled(s.conditionListEnabled);
  btnPropDef_->setEnabled(s.propertyBrowseEnabled);
  cbObjectType_->setEnabled(s.resultKindEnabled);
  findChild<QLabel*>("lbObjectType")->setEnabled(s.resultKindEnabled);
  cbInFound_->setEnabled(s.inFoundEnabled);
  if (!s.inFoundEnabled && !logic_.changeMode()) cbInFound_->setChecked(false);
  cbRangeContext_->setEnabled(!cbInFound_->isChecked() && !logic_.running() && !logic_.changeMode());
  if (cbInFound_->isChecked()) cbObjectType_->setEnabled(false);
  btnStop_->setEnabled(s.stopEnabled);
  updating_ = false;
}

void TfrmSearch::ReadContext() {
  readControls();
  TfrmSearchContext* area = frmSearchContext();
  if (area->logic().showTabsFor(logic_.controls.resultKind)) logic_.controls.restrictArea = true;
  area->refresh();
  const SearchArea read = area->logic().readArea(logic_.controls.restrictArea);
  if (read.documents) logic_.controls.resultKind = srDocuments;
  logic_.setContext(read.context, read.documentClass);
  logic_.controls.searchedKind = area->logic().currentTab();
  edContext_->setText(read.text);
  logic_.controlsToSearch();
  refresh();
}

void TfrmSearch::browseArea() {
  ShowSearchContext([this] { ReadContext(); }, this);
}

void TfrmSearch::browseProperty() {
  if (logic_.controls.resultKind == srClassification) {
    if (TExternalPropDef* def = SelectExternalPropDef(session_, this)) logic_.chooseExternalPropDef(def);
    refresh();
    return;
  }
  // The property-definition manager as a picker, from the editors.
  const auto picker = uikit::windowOpener().get(editors::kShowPropDefManager);
  if (!picker) {
    core::ShowError(u("Окно свойств недоступно"));
    return;
  }
  if (auto* def = dynamic_cast<TPropDef*>(picker(16, logic_.controls.propDef))) logic_.choosePropDef(def);
  refresh();
}

void TfrmSearch::load() {
  const QString file = askFileName ? askFileName(false) : QString();
  if (file.isEmpty()) return;
  logic_.load(file, *session_.system);
  TfrmSearchContext* area = frmSearchContext();
  area->SetContext(logic_.context(), logic_.documentClass());
  fillConditionList();
  ReadContext();
}

void TfrmSearch::save() {
  readControls();
  const QString file = askFileName ? askFileName(true) : QString();
  if (!file.isEmpty()) logic_.save(file);
}

void TfrmSearch::runSearch() {
  readControls();
  stopRequested_ = false;
  pnResult_->hide();
  statusBar_->hide();
  memDesc_->clear();
  results_->removeRows(0, results_->rowCount());
  pbSearch_->setValue(0);
  pnSearching_->show();
  repaint();
  bool first = true;
  logic_.run(*session_.system, [this, &first](int done, int total) {
    if (first) {
      first = false;
      pbSearch_->setMaximum(total);
      refresh();  // the commands stay disabled while the search runs
    }
    pbSearch_->setValue(done);
    QApplication::processEvents();
    return !stopRequested_;
  });
  pnSearching_->hide();
  showResults();
  pnResult_->show();
  statusBar_->show();
  fillConditionList();
  refresh();
}

void TfrmSearch::showResults() {
  results_->removeRows(0, results_->rowCount());
  for (bo::BusinessObject* o : logic_.found()) {
    auto* item = new QStandardItem(displayName(o));
    item->setData(QVariant::fromValue(static_cast<void*>(o)), kObjectRole);
    results_->appendRow(item);
  }
  lbFoundCount_->setText(QString::number(logic_.found().size()));
  if (!logic_.found().empty()) {
    grdResult_->setCurrentIndex(results_->index(0, 0));
    grdResult_->setFocus();
  }
}

QString TfrmSearch::referenceOf(bo::BusinessObject* object) const {
  if (!object) return {};
  TSavedObject ref(object);
  ref.Kind = ReferenceKindOf(object);
  if (auto* instance = dynamic_cast<TSortamentEx*>(object)) {
    TSortamentMaterial* link = instance->Get_sortamentMaterial();
    TMaterial* material = link ? link->Get_material() : nullptr;
    TSortament* sortament = link ? link->Get_sortament() : nullptr;
    const int searched = logic_.controls.searchedKind;
    if (material && sortament && searched >= 0 && searched <= 2) {
      ref.Kind = searched;
      if (searched == 0)
        ref.Objects = {material, sortament, instance};
      else if (searched == 1)
        ref.Objects = {sortament->Get_processing(), sortament, material, instance};
      else
        ref.Objects = {sortament->Get_shape(), sortament, material, instance};
    }
  }
  return ref.GetReference();
}

void TfrmSearch::addToFavourites() {
  const auto add = uikit::windowOpener().get(kAddToFavourites);
  if (!add) return;
  for (const QModelIndex& index : grdResult_->selectionModel()->selectedRows())
    add(session_, referenceOf(static_cast<bo::BusinessObject*>(index.data(kObjectRole).value<void*>())));
}

void TfrmSearch::showInCatalogue() {
  bo::BusinessObject* object = logic_.currentObject();
  if (!object || !session_.isOpen()) return;
  const QString text = referenceOf(object);
  close();
  const auto locate = uikit::windowOpener().get(kLocateReference);
  if (locate) locate(text);
}

void TfrmSearch::viewDesignation() {
  auto* instance = dynamic_cast<TSortamentEx*>(logic_.currentObject());
  if (!instance) return;
  try {
    uikit::windowOpener().call(kShowSortamentExDesignation, instance);
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
}

void TfrmSearch::ShowSearch(const catalogue::Session& session, bo::BusinessObject* context) {
  session_ = session;
  logic_.setContext(context, -1);
  TfrmSearchContext* area = frmSearchContext();
  area->SetSession(session);
  area->SetContext(context, -1);
  area->logic().callback = [this] { ReadContext(); };
  area->RefreshClassifierTab();
  ReadContext();
  uikit::RegisterDialog(this);
  if (mainWindow_) mainWindow_->setEnabled(false);
  setEnabled(true);
  show();
}

void TfrmSearch::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Objects of the external classification only while its library is there.
  const bool classifier = frmSearchContext()->logic().classifierAvailable;
  if (!classifier && cbObjectType_->count() > srClassification) cbObjectType_->removeItem(srClassification);
  if (classifier && cbObjectType_->count() == srClassification)
    cbObjectType_->addItem(ResultKindCaptions()[srClassification]);
  if (session_.isOpen()) logic_.fillDefinedSizes(*session_.system);
  refresh();
}

void TfrmSearch::done(int result) {
  QDialog::done(result);
  uikit::UnregisterDialog(this);
  logic_.controls.sizes.clear();
  if (mainWindow_) mainWindow_->setEnabled(true);
}

TfrmSearch* frmSearch(QWidget* mainWindow) {
  static QPointer<TfrmSearch> dialog;
  // A window of its own: disabling the main window must not disable it.
  if (!dialog) dialog = new TfrmSearch;
  if (mainWindow) dialog->setMainWindow(mainWindow);
  return dialog;
}

}  // namespace mainwindow
