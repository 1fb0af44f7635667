#include "platform/testkit/ComboBoxes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

namespace testkit {

bool pickFromList(QComboBox* box, int index) {
  if (!box || index < 0 || index >= box->count()) return false;
  box->showPopup();
  QAbstractItemView* list = box->view();
  if (!QTest::qWaitForWindowExposed(list->window())) return false;
  const QModelIndex item = list->model()->index(index, box->modelColumn());
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
  QCoreApplication::processEvents();
  return true;
}

}  // namespace testkit
