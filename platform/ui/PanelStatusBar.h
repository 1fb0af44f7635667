#pragma once
// A status bar of fixed panels, each a text with an optional picture, that
// tells clicks and double clicks by panel index.
#include <QStatusBar>
#include <vector>

class QLabel;

namespace uikit {

class TPanelStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit TPanelStatusBar(QWidget* parent = nullptr);

  int addPanel(int width, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
  int panelCount() const { return int(panels_.size()); }
  void setPanelText(int index, const QString& text);
  QString panelText(int index) const;
  void setPanelIcon(int index, const QIcon& icon);
  QLabel* panel(int index) const;

 signals:
  void panelClicked(int index);
  void panelDoubleClicked(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Panel {
    QLabel* icon;
    QLabel* text;
    QWidget* box;
  };
  std::vector<Panel> panels_;
};

}  // namespace uikit
