/*
 * Builds four modal dialogs in code, each run by a free function that blocks until the dialog
 * closes. The glue chooser is the one that changes data: its tree comes from the logic's rows,
 * every change of the current node passes through focusedLeaf to switch the commands, and choose
 * hands the glue to the logic and then calls the caller's callback. The other three take what they
 * show once, in their constructors, and offer a single closing button. The chooser keeps a
 * reference to the logic, which must outlive it.
 */
#include "glue_editor/GlueDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "glue_editor/Form1.h"
#include "glue_logic/Form1Logic.h"
#include "glue_logic/GlueStore.h"
#include "platform/ui/UiService.h"

// Outside any namespace, as the resource initialiser needs.
static void initPictures() { Q_INIT_RESOURCE(quillet_pictures); }

namespace glue {
namespace {

// focusedLeaf reads a node's id from column 0 under this role, so the tree must have been filled
// with the same one.
constexpr int kIdRole = Qt::UserRole;

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* readOnlyField(const QString& name, const QString& text, QWidget* parent) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  return e;
}

// Being the default button, it also answers Enter; accept ends the dialog's exec.
QPushButton* closeButton(const QString& text, QDialog* d) {
  auto* b = new QPushButton(text, d);
  b->setObjectName(QStringLiteral("btnOK"));
  b->setDefault(true);
  QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
  return b;
}

}  // namespace

TfrmAddClue::TfrmAddClue(Form1Logic& logic, std::function<void()> assigned, QWidget* parent)
    : QDialog(parent), logic_(logic), assigned_(std::move(assigned)) {
  setObjectName(QStringLiteral("frmAddClue"));
  setWindowTitle(QStringLiteral("Выбор клея"));
  setFixedSize(407, 292);
  auto* l = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  auto* collapse = bar->addAction(QuilletIcon(kImageGroup), QStringLiteral("Свернуть дерево"));
  collapse->setObjectName(QStringLiteral("tbFullCollapse"));
  tbInfo_ = bar->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                           QStringLiteral("Подробнее ..."));
  tbInfo_->setObjectName(QStringLiteral("tbInfo"));
  l->addWidget(bar);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("dxDBTreeList1"));
  tree_->setHeaderLabels({QStringLiteral("Выберите клей")});
  // With this policy the tree's own actions make up its popup menu, in the order they are added
  // below.
  tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  l->addWidget(tree_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("&Выбрать"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("В&ыход"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK_);
  buttons->addWidget(cancel);
  l->addLayout(buttons);

  choose_ = new QAction(QStringLiteral("Выбрать"), this);
  choose_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  auto* collapseItem = new QAction(QStringLiteral("Свернуть дерево"), this);
  collapseItem->setShortcut(QKeySequence(Qt::Key_F5));
  info_ = new QAction(QStringLiteral("Подробно о материале"), this);
  info_->setShortcut(QKeySequence(Qt::Key_F3));
  auto* exit = new QAction(QStringLiteral("Выход"), this);
  tree_->addActions({choose_, collapseItem, info_, exit});

  connect(btnOK_, &QPushButton::clicked, this, &TfrmAddClue::choose);
  connect(choose_, &QAction::triggered, this, &TfrmAddClue::choose);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(exit, &QAction::triggered, this, &QDialog::reject);
  connect(collapse, &QAction::triggered, this, &TfrmAddClue::collapseTree);
  connect(collapseItem, &QAction::triggered, this, &TfrmAddClue::collapseTree);
  connect(tbInfo_, &QAction::triggered, this, &TfrmAddClue::showInfo);
  connect(info_, &QAction::triggered, this, &TfrmAddClue::showInfo);
  connect(tree_, &QTreeWidget::currentItemChanged, this, &TfrmAddClue::onFocusChanged);
  // Comes last: filling moves the current node, and onFocusChanged then touches the buttons and
  // actions made above.
  fill();
}

void TfrmAddClue::fill() {
  const QHash<qint64, QTreeWidgetItem*> items = FillMaterialTree(tree_, logic_.treeRows());
  // An id without a node gives a null item here; showCurrent and focusedLeaf both cope with having
  // no current node.
  if (const std::optional<qint64> last = logic_.rowNamed(logic_.lastGlueName());
      last && !logic_.lastGlueName().isEmpty())
    tree_->setCurrentItem(items.value(*last));
  // Both are called outright, because no change signal comes when the current node stays as it
  // was.
  showCurrent();
  onFocusChanged();
}

// The chooser stays on the last glue, in view: "Выбрать" and Enter take
// the glue the user sees.
void TfrmAddClue::showEvent(QShowEvent* event) {
  // fill did this while the dialog was still hidden; it is repeated once shown, since scrolling
  // depends on the real size of the view.
  QDialog::showEvent(event);
  showCurrent();
}

// The tree collapsed but for the groups holding the current node.
void TfrmAddClue::showCurrent() {
  // Only the ancestors are opened, not the node itself. For a glue in group B inside group A, B
  // and then A are expanded and the other groups stay closed.
  tree_->collapseAll();
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
  tree_->scrollToItem(item);
}

// A node hidden by the collapse gives the focus to its top group, so
// nothing out of sight stays chosen.
void TfrmAddClue::collapseTree() {
  tree_->collapseAll();
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  while (item->parent()) item = item->parent();
  // The change signal runs onFocusChanged, so the commands follow the new node. A material
  // standing at the top level keeps the focus and can still be chosen.
  tree_->setCurrentItem(item);
}

// The id of the current node if it can be a glue, otherwise -1, also when there is no current
// node. Callers test the sign. The logic decides, not the lack of children, as an empty group has
// none either.
qint64 TfrmAddClue::focusedLeaf() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return -1;
  const qint64 id = item->data(0, kIdRole).toLongLong();
  return logic_.canBeGlue(id) ? id : -1;
}

// The buttons are greyed, while the popup items vanish; a hidden action's shortcut is off too, so
// Ctrl+Enter and F3 do nothing on a group.
void TfrmAddClue::onFocusChanged() {
  const bool leaf = focusedLeaf() >= 0;
  btnOK_->setEnabled(leaf);
  tbInfo_->setEnabled(leaf);
  choose_->setVisible(leaf);
  info_->setVisible(leaf);
}

// The dialog is not accepted here, so several glues can be assigned in one session. The failure is
// caught on the spot because an exception must not leave a slot into Qt's event loop.
void TfrmAddClue::choose() {
  const qint64 glue = focusedLeaf();
  if (glue < 0) return;
  try {
    logic_.assignGlue(glue, tree_->currentItem()->text(0));
  } catch (const std::exception& e) {
    uikit::uiService().messageBox(QString::fromUtf8(kTitle), veltrano::UserMessage(e),
                                  uikit::BoxOk | uikit::BoxIconError);
  }
  // Reached after a reported failure as well as after success, so the callback must not take the
  // call as proof of a new glue.
  if (assigned_) assigned_();
}

void TfrmAddClue::showInfo() {
  const qint64 id = focusedLeaf();
  if (id >= 0) ShowGlueInfo(logic_.store(), id, this);
}

TfrmInfo::TfrmInfo(GlueStore& store, qint64 material, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmInfo"));
  setWindowTitle(QStringLiteral("Информация"));
  // A material that is not found leaves the fields empty and the box unchecked instead of failing.
  const std::optional<Material> m = store.material(material);
  QString document;
  // -1 means the material has no document, so the lookup is skipped.
  if (m && m->gostMat != -1) document = store.documentName(m->gostMat);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Наименование"),
               readOnlyField(QStringLiteral("edName"), m ? m->name : QString(), this));
  form->addRow(QStringLiteral("Документ"), readOnlyField(QStringLiteral("edDocument"), document, this));
  auto* use = new QCheckBox(QStringLiteral("Применяемость"), this);
  use->setObjectName(QStringLiteral("chbUse"));
  use->setTristate(true);
  // Only status 1 ticks the box; 0, 2 or a missing material leave it clear.
  use->setCheckState(m && m->status == 1 ? Qt::Checked : Qt::Unchecked);
  use->setEnabled(false);
  form->addRow(use);
  auto* frame = new QGroupBox(this);
  auto* code = new QFormLayout(frame);
  code->addRow(QStringLiteral("Код"), readOnlyField(QStringLiteral("Edit1"), QString(), frame));
  form->addRow(frame);
  auto* desc = new QPlainTextEdit(m ? m->description : QString(), this);
  desc->setObjectName(QStringLiteral("mDESC"));
  desc->setReadOnly(true);
  form->addRow(QStringLiteral("Описание"), desc);
  auto* l = new QVBoxLayout(this);
  l->addLayout(form);
  l->addWidget(closeButton(QStringLiteral("O&K"), this), 0, Qt::AlignRight);
  // The larger of each dimension wins: a hint of 350 by 340 gives 380 by 340.
  setFixedSize(sizeHint().expandedTo(QSize(380, 300)));
}

TfrmShowMat::TfrmShowMat(const QStringList& members, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmShowMat"));
  setWindowTitle(QStringLiteral("Информация об источнике назначения"));
  auto* form = new QFormLayout;
  // value() answers an empty string past the end of the list, so a single name fills the first
  // field and leaves the second blank. Names after the second are ignored.
  form->addRow(QStringLiteral("Первый склеиваемый материал"),
               readOnlyField(QStringLiteral("edMat1"), members.value(0), this));
  form->addRow(QStringLiteral("Второй склеиваемый материал"),
               readOnlyField(QStringLiteral("edMat2"), members.value(1), this));
  auto* l = new QVBoxLayout(this);
  l->addLayout(form);
  l->addWidget(closeButton(QStringLiteral("&OK"), this), 0, Qt::AlignRight);
  resize(420, sizeHint().height());
}

TfrmAboutProg::TfrmAboutProg(QWidget* parent) : QDialog(parent) {
  // Must precede the icon below: resources linked in from a static library are not found until
  // they are registered. Repeating it is harmless.
  initPictures();
  setObjectName(QStringLiteral("frmAboutProg"));
  setWindowTitle(QStringLiteral("О программе..."));
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setPixmap(QIcon(QStringLiteral(":/quillet/glued.svg")).pixmap(96, 96));
  picture->setAlignment(Qt::AlignTop);
  auto* text = new QPlainTextEdit(this);
  text->setObjectName(QStringLiteral("Memo1"));
  text->setReadOnly(true);
  text->setPlainText(
      QStringLiteral("Вермодан\nСклеиваемые материалы\nВерсия 1.0\nСборка 12\nДата сборки 11.01.05"));
  const QFontMetrics metrics(text->font());
  // Sized to the text: the width of its second line plus a margin, and five lines in height. A
  // line spacing of 16 gives 16 * 5 + 14 = 94. Adding a line to the text means raising the 5.
  text->setFixedSize(metrics.horizontalAdvance(QStringLiteral("Склеиваемые материалы")) + 24,
                     metrics.lineSpacing() * 5 + 14);
  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addWidget(text, 1);
  auto* l = new QVBoxLayout(this);
  l->addLayout(row);
  auto* ok = closeButton(QStringLiteral("&ОК"), this);
  l->addWidget(ok, 0, Qt::AlignRight);
  // Otherwise the text box, created earlier, could take the focus first.
  ok->setFocus();
  setFixedSize(sizeHint());
}

void ShowAboutProg(QWidget* parent) {
  TfrmAboutProg d(parent);
  d.exec();
}

// The callback may run many times before this returns, or not at all, so whatever it captures must
// live until then.
void ShowAddClue(Form1Logic& logic, std::function<void()> assigned, QWidget* parent) {
  TfrmAddClue d(logic, std::move(assigned), parent);
  d.exec();
}

void ShowGlueInfo(GlueStore& store, qint64 material, QWidget* parent) {
  TfrmInfo d(store, material, parent);
  d.exec();
}

void ShowAssignmentSource(const QStringList& members, QWidget* parent) {
  TfrmShowMat d(members, parent);
  d.exec();
}

}  // namespace glue
