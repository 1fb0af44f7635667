/*
 * Shows, read only, how one object's code is made up: fields for the object, its groups and its
 * template above, and a grid of the code's parts below. The texts are read from logic_ once, while
 * the constructor builds the controls, so the window does not follow later changes. Showing and
 * resizing only fit the columns and scroll the group names. The entry function at the end first
 * asks logic's class which way an object is to be shown, and opens this window for just one of the
 * answers.
 */
#include "codifier_windows/CodificationObjectInfoWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"

namespace codifier {

namespace {
constexpr int kHelpObjectInfo = 312;
// In pixels; fitColumns divides what is left of the grid's width.
constexpr int kCodeColumnWidth = 60;
}  // namespace

// The flags are given in full, so the title bar has the system menu, the title and the close
// button but no button to minimize or maximize.
TfrmCodificationObjectInfo::TfrmCodificationObjectInfo(TNameAbleObject* object, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(object) {
  setObjectName(QStringLiteral("frmCodificationObjectInfo"));
  setWindowTitle(QStringLiteral("Информация о кодифицированном объекте"));
  auto* btnExit = new QPushButton(QStringLiteral("В&ыход"));
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  auto* btnHelp = new QPushButton(QStringLiteral("С&правка"));
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  connect(btnHelp, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpObjectInfo); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnExit);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(buildHeader());
  layout->addWidget(buildCodes(), 1);
  layout->addLayout(buttons);
  // Comes after buildCodes, because resizeEvent works on the grid made there.
  resize(560, 440);
}

// The cursor is put at the start because a line edit made with a text has it at the end, and a
// long text would show its tail. The caller places the field in a layout, which gives it its
// parent.
QLineEdit* TfrmCodificationObjectInfo::field(const char* name, const QString& text) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QLatin1String(name));
  edit->setReadOnly(true);
  edit->setCursorPosition(0);
  return edit;
}

QWidget* TfrmCodificationObjectInfo::buildHeader() {
  auto* header = new QWidget;
  auto* grid = new QGridLayout(header);
  grid->setContentsMargins(0, 0, 0, 0);
  edObject = field("edObject", logic_.ObjectText());
  btnShowAll = new QPushButton(QStringLiteral("..."));
  btnShowAll->setObjectName(QStringLiteral("btnShowAll"));
  btnShowAll->setToolTip(QStringLiteral("Показать объект..."));
  btnShowAll->setFixedWidth(28);
  // Puts the focus back on the button once ShowObject returns.
  connect(btnShowAll, &QPushButton::clicked, this, [this] {
    logic_.ShowObject();
    btnShowAll->setFocus();
  });
  edGroup = field("edGroup", logic_.GroupName());
  edTemplateGroup = field("edTemplateGroup", logic_.TemplateGroupName());
  // The order here is the order on screen. The object has to stay first, since the "..." button is
  // placed in row 0 beside it.
  const struct {
    const char* label;
    QLineEdit* edit;
  } rows[] = {
      {"Объект", edObject},
      {"Код", field("edCode", logic_.StoredCode())},
      {"Код по шаблону", field("edTemplateCode", logic_.TemplateCode())},
      {"Группа кодификации", edGroup},
      {"Код группы", field("edGroupCode", logic_.GroupCode())},
      {"Шаблон", field("edTemplate", logic_.TemplateName())},
      {"Группа, определяющая шаблон", edTemplateGroup},
      {"Код группы", field("edTemplateGroupCode", logic_.TemplateGroupCode())},
  };
  int row = 0;
  for (const auto& r : rows) {
    auto* label = new QLabel(QString::fromUtf8(r.label));
    label->setBuddy(r.edit);
    grid->addWidget(label, row, 0);
    // The grid has three columns. The object's field takes one and leaves the third to the button;
    // the other fields span both.
    grid->addWidget(r.edit, row, 1, 1, r.edit == edObject ? 1 : 2);
    ++row;
  }
  grid->addWidget(btnShowAll, 0, 2);
  grid->setColumnStretch(1, 1);
  return header;
}

QWidget* TfrmCodificationObjectInfo::buildCodes() {
  auto* box = new QGroupBox(QStringLiteral(" Структура кода"));
  bgCodes = new QTableWidget(0, 3);
  bgCodes->setObjectName(QStringLiteral("bgCodes"));
  bgCodes->setHorizontalHeaderLabels(
      {QStringLiteral("Код"), QStringLiteral("Элемент шаблона"), QStringLiteral("Значение")});
  bgCodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgCodes->setSelectionBehavior(QAbstractItemView::SelectRows);
  bgCodes->setSelectionMode(QAbstractItemView::SingleSelection);
  bgCodes->verticalHeader()->setDefaultSectionSize(18);
  // The user cannot drag the columns; their widths come from fitColumns alone.
  bgCodes->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  const auto& codes = logic_.Codes();
  bgCodes->setRowCount(int(codes.size()));
  for (int r = 0; r < int(codes.size()); ++r) {
    const auto& c = codes[size_t(r)];
    int column = 0;
    // The order of the three texts must match the header labels above. The grid takes ownership of
    // each new item.
    for (const QString& text : {c.code, c.item, c.value})
      bgCodes->setItem(r, column++, new QTableWidgetItem(text));
  }
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(bgCodes);
  return box;
}

// With a viewport of 501 pixels 441 remain, shared as 220 and 221: the last column takes the odd
// pixel, so no gap is left. A viewport narrower than the code column gives the others 0, never a
// negative width.
void TfrmCodificationObjectInfo::fitColumns() {
  // "Код" keeps its width, the other two share the rest.
  const int rest = qMax(0, bgCodes->viewport()->width() - kCodeColumnWidth);
  bgCodes->setColumnWidth(0, kCodeColumnWidth);
  bgCodes->setColumnWidth(1, rest / 2);
  bgCodes->setColumnWidth(2, rest - rest / 2);
}

void TfrmCodificationObjectInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The deepest group names are what tells groups apart.
  for (auto* edit : {edGroup, edTemplateGroup}) edit->end(false);
  fitColumns();
}

void TfrmCodificationObjectInfo::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fitColumns();
}

// RouteOf gets the object as it comes, so a null must be handled there. The window is modal and
// lives only for this call.
void ShowCodificationObjectInfo(bo::BusinessObject* object) {
  using Route = CodificationObjectInfoLogic::Route;
  switch (CodificationObjectInfoLogic::RouteOf(object)) {
    case Route::Window: {
      // The cast is not checked at run time; it relies on RouteOf answering Window only for a
      // TNameAbleObject.
      TfrmCodificationObjectInfo window(static_cast<TNameAbleObject*>(object), QApplication::activeWindow());
      window.exec();
      break;
    }
    case Route::MaterialEditor:
    case Route::ShapeEditor:
      CodificationObjectInfoLogic::OpenInEditor(object);
      break;
    case Route::Nothing:
      break;
  }
}

}  // namespace codifier
