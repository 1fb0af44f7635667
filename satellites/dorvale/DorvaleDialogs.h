#pragma once
// Dorvale's dialogs: add a section (155), change it (154), delete it (156)
// and search the view's grid (153).
#include <QTableWidget>
#include <functional>

#include "satellites/dorvale/FricTable.h"
#include "satellites/shell/SatelliteView.h"

class QLineEdit;
class QPushButton;

namespace satellites::dorvale {

// Three columns "Материалы", "Поверхность", "Коэффициент трения".
void SetUpFricGrid(QTableWidget* grid, int dataRows, bool editable);
void PutFricRow(QTableWidget* grid, int row, const FricRow& data);
FricRow FricRowAt(const QTableWidget* grid, int row);

// Dialogs 155 and 154: a section name and an editable grid of its rows.
class CSectionGridDlg : public SatelliteDialog {
  Q_OBJECT
 public:
  // Dialog 155 (name typed, OK enabled while it is not empty) or 154 (name
  // fixed, the section's rows given; the grid holds them all plus spare rows).
  CSectionGridDlg(int dialogId, const QString& section, const QList<FricRow>& rows, QWidget* parent);

  QString sectionName() const;
  QList<FricRow> rows() const;
  bool modified() const { return modified_; }
  QLineEdit* nameEdit() const { return name_; }
  QTableWidget* grid() const { return grid_; }
  QPushButton* okButton() const { return ok_; }

  // Saves the rows; runs on OK after "Сохранить изменения?" is answered Yes.
  // False (the failure said): the dialog stays open with what was typed.
  std::function<bool()> onSave;

  void done(int result) override;

 private:
  void OnChangeName();
  QLineEdit* name_;
  QTableWidget* grid_;
  QPushButton* ok_;
  bool modified_ = false;
};

class CDeleteSectionDlg : public SatelliteDialog {
  Q_OBJECT
 public:
  CDeleteSectionDlg(const QString& section, const QList<FricRow>& rows, QWidget* parent);
  QTableWidget* grid() const { return grid_; }

 private:
  QTableWidget* grid_;
};

// Dialog 153: finds the next row of the grid whose material holds the text.
class CSearchDlg : public SatelliteDialog {
  Q_OBJECT
 public:
  CSearchDlg(QTableWidget* grid, QWidget* parent);
  QLineEdit* textEdit() const { return text_; }
  QPushButton* findButton() const { return find_; }
  int startRow() const { return start_; }
  void OnFindNext();

 private:
  QTableWidget* grid_;
  QLineEdit* text_;
  QPushButton* find_;
  int start_ = 0;
};

}  // namespace satellites::dorvale
