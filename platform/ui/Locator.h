#pragma once
// A filter bar: method box, value edit and search button. It filters
// nothing itself; it turns the method, the typed value and an attribute name
// into an OCL select clause (Expression) that the owning window appends to
// the text of its list, and says when to apply it (search).
#include <QFrame>
#include <QString>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace uikit {

enum TqvLocatorMethod { lmBeginFrom = 0, lmContain = 1, lmFullHit = 2, lmSQLLike = 3 };

// The clause for an attribute, value (already trimmed) and method. The value
// always enters as one OCL string literal; "contains" matches it literally.
// An empty value gives an empty clause.
QString LocatorExpression(const QString& attribute, const QString& value, TqvLocatorMethod method);

class TqvLocator : public QFrame {
  Q_OBJECT
 public:
  explicit TqvLocator(QWidget* parent = nullptr);

  TqvLocatorMethod Method() const { return method_; }
  // Selects the matching caption too; no methodChanged.
  void SetMethod(TqvLocatorMethod method);
  QString Attribute() const { return attribute_; }
  void SetAttribute(const QString& attribute) { attribute_ = attribute; }
  // The edit's text without leading and trailing blanks.
  QString Value() const;
  void SetValue(const QString& value);
  QString Expression() const { return GetExpression(); }
  QString GetExpression() const;
  // Lets the owner rewrite each method caption (applied at once).
  void SetLocalize(const std::function<void(QString&)>& localize);

  QComboBox* MethodBox() const { return cbMethod_; }
  QLineEdit* ValueEdit() const { return edValue_; }
  QToolButton* SearchButton() const { return btSearch_; }
  QAction* SearchAction() const { return acSearch_; }

 signals:
  void search();
  void methodChanged();
  void valueChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutParts();
  void requestSearch();

  QComboBox* cbMethod_;
  QLineEdit* edValue_;
  QToolButton* btSearch_;
  QAction* acSearch_;
  TqvLocatorMethod method_ = lmContain;
  QString attribute_;
};

}  // namespace uikit
