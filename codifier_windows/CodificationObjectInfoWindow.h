#pragma once
// "Информация о кодифицированном объекте": how one object's code is made
// up. Its rules are CodificationObjectInfoLogic.
#include <QDialog>

#include "codifier/CodificationObjectInfoLogic.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace codifier {

class TfrmCodificationObjectInfo : public QDialog {
 public:
  explicit TfrmCodificationObjectInfo(TNameAbleObject* object, QWidget* parent = nullptr);

  const CodificationObjectInfoLogic& Logic() const { return logic_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* field(const char* name, const QString& text);
  QWidget* buildHeader();
  QWidget* buildCodes();
  void fitColumns();

  CodificationObjectInfoLogic logic_;
  QLineEdit* edObject = nullptr;
  QLineEdit* edGroup = nullptr;
  QLineEdit* edTemplateGroup = nullptr;
  QPushButton* btnShowAll = nullptr;
  QTableWidget* bgCodes = nullptr;
};

// The information window of an object in a codification group; a material
// or shape without group in its editor in information mode; nothing for
// other objects.
void ShowCodificationObjectInfo(bo::BusinessObject* object);

}  // namespace codifier
