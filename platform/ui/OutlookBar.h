#pragma once
// An outlook bar: a column of header buttons, the page of the active
// header shown below its button. A header change can be vetoed before it
// happens (canChange), and is told after it happened (currentChanged).
#include <QWidget>
#include <functional>
#include <vector>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace uikit {

class TOutlookBar : public QWidget {
  Q_OBJECT
 public:
  explicit TOutlookBar(QWidget* parent = nullptr);

  // Adds a header with its page; the header button is named `name`.
  int addHeader(const QString& name, const QString& caption, QWidget* page);
  int count() const { return int(headers_.size()); }
  int currentIndex() const { return current_; }
  QWidget* page(int index) const;
  QToolButton* headerButton(int index) const;
  void setHeaderCaption(int index, const QString& caption);
  QString headerCaption(int index) const;
  void setHeaderVisible(int index, bool visible);
  bool isHeaderVisible(int index) const;
  void setHeaderHeight(int height);
  // Asked before a change (new index); false keeps the current header.
  void setCanChange(std::function<bool(int)> canChange) { canChange_ = std::move(canChange); }
  // Makes a header active; false when it was vetoed or is hidden.
  bool setCurrentIndex(int index);

 signals:
  void currentChanged(int index);

 private:
  void relayout();

  struct Header {
    QToolButton* button;
    QWidget* page;
    bool visible = true;
  };
  std::vector<Header> headers_;
  QVBoxLayout* layout_;
  QStackedWidget* stack_;
  int current_ = -1;
  int headerHeight_ = 20;
  std::function<bool(int)> canChange_;
};

}  // namespace uikit
