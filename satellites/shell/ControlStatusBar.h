#pragma once
// A status bar whose panes host controls (the mode label and button).
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStatusBar>

namespace satellites {

// Pane styles.
enum PaneStyle : unsigned {
  SBPS_NORMAL = 0,
  SBPS_NOBORDERS = 0x0100,
  SBPS_POPOUT = 0x0200,
  SBPS_DISABLED = 0x04000000,
  SBPS_STRETCH = 0x08000000,
};

struct PaneInfo {
  int id = 0;
  unsigned style = SBPS_NORMAL;
  int width = 0;
  QString text;
};

class CControlStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit CControlStatusBar(QWidget* parent = nullptr);
  ~CControlStatusBar() override;

  int paneCount() const { return int(panes_.size()); }
  int CommandToIndex(int id) const;
  // Fails for an index below 0 or above the pane count, or an id in use.
  bool AddPane(int id, int index);
  // Fails when no pane has the id.
  bool AddPaneControl(QWidget* control, int id, bool autoDestroy);
  bool GetPaneInfo(int index, PaneInfo& info) const;
  // Also enables the pane's controls exactly when the style is not disabled.
  bool SetPaneInfo(int index, const PaneInfo& info);
  // Places every control in its pane, in pane order, at the pane's width.
  void RepositionControls();
  // The text after the panes (what failed, for instance).
  void setStatusText(const QString& text);
  QString statusText() const;

 private:
  struct PaneControl {
    QPointer<QWidget> widget;
    int id;
    bool autoDestroy;
  };
  QList<PaneInfo> panes_;
  QList<PaneControl> controls_;
  QLabel* text_ = nullptr;
};

}  // namespace satellites
