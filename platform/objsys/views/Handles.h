#pragma once
// The handles windows bind to: the object system, an OCL expression over it
// with the list it gives (current item, filter), a reference to one object,
// named variables. A handle re-evaluates when something it read changes and
// tells its views through `changed`; DetachAllBoldHandles cuts every handle
// loose before the object system goes away.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/objsys/Subscription.h"
#include "platform/objsys/ocl/Ocl.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
class PersistenceMapper;
}  // namespace bo

namespace boviews {

class TBoldHandle : public QObject {
  Q_OBJECT
 public:
  explicit TBoldHandle(QObject* parent = nullptr);
  ~TBoldHandle() override;
  // Drops every subscription and every object held; the handle stays usable
  // once it is given a system again.
  virtual void Detach() = 0;

 signals:
  void changed();
};

// The object system (and its mapper, when stored) that other handles use.
class TBoldSystemHandle : public TBoldHandle {
  Q_OBJECT
 public:
  using TBoldHandle::TBoldHandle;
  void SetSystem(bo::ObjectSystem* system, bo::PersistenceMapper* mapper = nullptr);
  bo::ObjectSystem* System() const { return system_; }
  bo::PersistenceMapper* Mapper() const { return mapper_; }
  void Detach() override { SetSystem(nullptr); }

 private:
  bo::ObjectSystem* system_ = nullptr;
  bo::PersistenceMapper* mapper_ = nullptr;
};

// A named value that expressions read as an OCL variable.
class TBoldVariableHandle : public TBoldHandle {
  Q_OBJECT
 public:
  TBoldVariableHandle(const QString& name, QObject* parent = nullptr);
  const QString& Name() const { return name_; }
  void SetValue(const bo::ocl::Element& value);
  const bo::ocl::Element& Value() const { return value_; }
  void Detach() override { SetValue({}); }

 private:
  QString name_;
  bo::ocl::Element value_;
};

// The variables an expression handle passes to its text.
class TBoldOclVariables : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void Add(TBoldVariableHandle* variable);
  bo::ocl::Variables Variables() const;

 signals:
  void changed();

 private:
  std::vector<QPointer<TBoldVariableHandle>> vars_;
};

// A reference to one object (or none), set by code.
class TBoldReferenceHandle : public TBoldHandle {
  Q_OBJECT
 public:
  using TBoldHandle::TBoldHandle;
  void SetValue(bo::BusinessObject* object);
  bo::BusinessObject* Value() const { return value_; }
  void Detach() override { SetValue(nullptr); }

 private:
  bo::BusinessObject* value_ = nullptr;
};

// An OCL text evaluated with the system as context, or on the object of a
// reference handle. With a mapper the first evaluation runs in the database
// where it can (only the rows selected are read); later changes are
// followed in memory. A disabled handle holds nothing and reads nothing.
class TBoldExpressionHandle : public TBoldHandle {
  Q_OBJECT
 public:
  explicit TBoldExpressionHandle(TBoldSystemHandle* system, QObject* parent = nullptr);
  void SetExpression(const QString& text);
  const QString& Expression() const { return text_; }
  void SetRoot(TBoldReferenceHandle* root);
  void SetVariables(TBoldOclVariables* variables);
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }

  // The result, evaluated when first asked after a change.
  const bo::ocl::Element& Value();
  // The objects of the result (an object alone counts as a list of one).
  std::vector<bo::BusinessObject*> Objects();
  // The message of the last evaluation's failure; empty when it worked.
  const QString& Error() const { return error_; }
  bo::ObjectSystem* System() const;
  void Detach() override;

 private:
  void invalidate();
  void evaluate();

  QPointer<TBoldSystemHandle> system_;
  QPointer<TBoldReferenceHandle> root_;
  QPointer<TBoldOclVariables> variables_;
  QString text_;
  bool enabled_ = true;
  bool current_ = false;
  bool primed_ = false;
  bool pending_ = false;
  bo::ocl::Element value_;
  QString error_;
  std::unique_ptr<bo::Subscriber> subscriber_;
};

// The list of an expression handle with a current item and an optional
// filter (an OCL condition on each element).
class TBoldListHandle : public TBoldHandle {
  Q_OBJECT
 public:
  explicit TBoldListHandle(TBoldExpressionHandle* source, QObject* parent = nullptr);
  TBoldExpressionHandle* Source() const { return source_; }
  void SetFilter(const QString& condition);
  const std::vector<bo::BusinessObject*>& List();
  int Count() { return int(List().size()); }
  int CurrentIndex() const { return current_; }
  void SetCurrentIndex(int index);
  bo::BusinessObject* CurrentElement();
  void Detach() override;

 signals:
  void currentChanged();

 private:
  QPointer<TBoldExpressionHandle> source_;
  QString filter_;
  std::vector<bo::BusinessObject*> list_;
  bool current_list_ = false;
  int current_ = -1;
};

// Detaches every live handle of the process (before a system closes).
void DetachAllBoldHandles();

}  // namespace boviews
