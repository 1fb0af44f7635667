/*
 * Builds an empty read-only table with one column per title, in which a click selects one whole
 * row.
 */
#include "codifier_windows/CodificationGrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace codifier {

QTableWidget* MakeGrid(const char* name, const QStringList& titles) {
  auto* g = new QTableWidget(0, int(titles.size()));
  g->setObjectName(QLatin1String(name));
  g->setHorizontalHeaderLabels(titles);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->setDefaultSectionSize(20);
  g->verticalHeader()->hide();
  g->horizontalHeader()->setStretchLastSection(false);
  // The size test guards front() against an empty list and leaves a lone untitled column at normal
  // width.
  if (titles.size() > 1 && titles.front().isEmpty()) g->setColumnWidth(0, 24);
  return g;
}

}  // namespace codifier
