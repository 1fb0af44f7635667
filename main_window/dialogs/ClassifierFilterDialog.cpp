/*
 * Shows the current legacy library's filters as a list of checks and writes them back when the
 * user applies. ShowLegacyFilters finds the filter list, wraps it in the logic and runs the
 * window. The window reads captions and checks once while it is built, passes the complete set of
 * checks to Apply, and keeps the answer for Changed(). Cancelling leaves the filters as they were.
 */
#include "main_window/dialogs/ClassifierFilterDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "platform/ui/DialogList.h"

namespace mainwindow {

// The logic is held by reference and must outlive the window.
TfrmLegacyFilters::TfrmLegacyFilters(ClassifierFilterLogic& logic, QWidget* parent)
    : QDialog(parent), logic_(logic) {
  setObjectName(QStringLiteral("frmLegacyFilters"));
  setWindowTitle(QStringLiteral("Внешний классификатор. Фильтры"));
  setProperty("helpContext", kClassifierFilterHelpTopic);
  auto* column = new QVBoxLayout(this);
  clbFilters_ = new QListWidget(this);
  clbFilters_->setObjectName(QStringLiteral("clbFilters"));
  column->addWidget(clbFilters_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  btnApply_ = new QPushButton(QStringLiteral("При&менить"), this);
  btnApply_->setObjectName(QStringLiteral("btnApply"));
  btnApply_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("О&тмена"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  auto* help = new QPushButton(QStringLiteral("С&правка"), this);
  help->setObjectName(QStringLiteral("btnHelp"));
  help->setToolTip(QStringLiteral("Справка"));
  row->addWidget(btnApply_);
  row->addWidget(cancel);
  row->addWidget(help);
  column->addLayout(row);

  btnApply_->setEnabled(logic_.ApplyEnabled());
  const QStringList captions = logic_.Captions();
  const QList<bool> checks = logic_.Checks();
  for (int i = 0; i < captions.size(); ++i) {
    // Giving the list as parent appends the item and hands over its ownership. Row i therefore
    // stands for filter i, which the apply step relies on.
    auto* item = new QListWidgetItem(captions[i], clbFilters_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // value(i) gives false past the end of the list, where indexing would be invalid.
    item->setCheckState(checks.value(i) ? Qt::Checked : Qt::Unchecked);
  }
  connect(btnApply_, &QPushButton::clicked, this, [this] {
    QList<bool> now;
    for (int i = 0; i < clbFilters_->count(); ++i) now << (clbFilters_->item(i)->checkState() == Qt::Checked);
    // Stored before accept() ends exec(), so the caller can read Changed() right after. On cancel
    // it keeps its initial false.
    changed_ = logic_.Apply(now);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kClassifierFilterHelpTopic); });
  resize(320, 260);
}

bool ShowLegacyFilters(const catalogue::WindowContext& context) {
  catalogue::TMaterialsLegacyDataDispatcher* d = context.legacyDispatcher();
  // Stays null without a dispatcher, a loaded library or filters; the window then opens with an
  // empty list and a disabled apply button.
  std::vector<catalogue::TFilterEntry>* filters = nullptr;
  if (d && d->IsLoaded() && d->LibraryInfo.GetFilters())
    filters = &d->LibraryInfo.Add(d->LibraryInfo.CurrentLibrary).Filters;
  // The logic points into the library's own entry, so that entry must stay in place until the
  // window closes. Declaring it before the window also makes it the later one to be destroyed.
  ClassifierFilterLogic logic(filters);
  TfrmLegacyFilters window(logic);
  uikit::DialogRegistration registered(&window);
  window.exec();
  return window.Changed();
}

}  // namespace mainwindow
