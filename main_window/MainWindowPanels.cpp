/*
 * Builds the properties panel, a filter list above a read-only grid of two columns, and the plain
 * frames used for other panels. SetObject only stores its two pointers, so neither the grid nor
 * the filter list changes with it.
 */
#include "main_window/MainWindowPanels.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mainwindow {

TfrmProperties::TfrmProperties(int operations, QWidget* parent) : QFrame(parent), operations_(operations) {
  setObjectName(QStringLiteral("frmProperties"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(2, 2, 2, 2);
  cbFilters = new QComboBox(this);
  cbFilters->setObjectName(QStringLiteral("cbFilters"));
  cbFilters->addItem(QStringLiteral("Все свойства"));
  bgProperties = new QTableWidget(0, 2, this);
  bgProperties->setObjectName(QStringLiteral("bgProperties"));
  bgProperties->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
  bgProperties->horizontalHeader()->setStretchLastSection(true);
  bgProperties->verticalHeader()->hide();
  bgProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  box->addWidget(cbFilters);
  box->addWidget(bgProperties, 1);
}

// Either pointer may be null: both are stored and handed back by Object() and Owner() without
// being dereferenced here.
void TfrmProperties::SetObject(bo::BusinessObject* object, bo::BusinessObject* owner) {
  object_ = object;
  owner_ = owner;
}

void TfrmProperties::SelectFilter(const QString& name) {
  const int i = cbFilters->findText(name);
  // findText gives -1 for an unknown name, and setting -1 would leave the box with no selection,
  // so index 0 is used.
  cbFilters->setCurrentIndex(i < 0 ? 0 : i);
}

QString TfrmProperties::SelectedFilter() const { return cbFilters->currentText(); }

// A parent owns the frame in the Qt way; with a null parent the caller has to delete it.
QFrame* CreateStandInPanel(const QString& name, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  return panel;
}

}  // namespace mainwindow
