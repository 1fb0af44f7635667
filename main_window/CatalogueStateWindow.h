#pragma once
// The window of the catalogue program in user mode until the main window
// exists: what catalogue is open and how much it holds.
#include <QWidget>

class QFormLayout;

namespace mainwindow {

class CatalogueStateWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CatalogueStateWindow(QWidget* parent = nullptr);

  // Reads the state of the open catalogue again.
  void refresh();
  // The text shown in a row, by its label (for tests and tools).
  QString rowText(const QString& label) const;

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QFormLayout* form_;
};

}  // namespace mainwindow
