/*
 * Links the object system to the views through a chain of handles: system, reference and variables
 * feed an expression, and its objects feed a filtered list with a current index. Changes are
 * pushed down the chain as signals, while values are pulled: a signal only marks a result stale,
 * and the next Value() or List() computes it again. An expression queues its signal, so several
 * changes reach the views as one. Handles enter themselves in a process-wide set so that all can
 * be detached together.
 */
#include "platform/objsys/views/Handles.h"

#include <QSet>
#include <optional>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace boviews {

namespace {
QSet<TBoldHandle*>& liveHandles() {
  static QSet<TBoldHandle*> handles;
  return handles;
}
}  // namespace

TBoldHandle::TBoldHandle(QObject* parent) : QObject(parent) { liveHandles().insert(this); }
TBoldHandle::~TBoldHandle() { liveHandles().remove(this); }

// Works on a copy of the set, so handles created by a listener do not disturb the loops. The
// copied pointers are plain, so no handle may be destroyed until both passes are done.
void DetachAllBoldHandles() {
  // Expressions first: they hold subscriptions into the system.
  const auto handles = liveHandles().values();
  for (TBoldHandle* h : handles)
    if (qobject_cast<TBoldExpressionHandle*>(h) || qobject_cast<TBoldListHandle*>(h)) h->Detach();
  for (TBoldHandle* h : handles)
    if (!qobject_cast<TBoldExpressionHandle*>(h) && !qobject_cast<TBoldListHandle*>(h)) h->Detach();
}

void TBoldSystemHandle::SetSystem(bo::ObjectSystem* system, bo::PersistenceMapper* mapper) {
  if (system_ == system && mapper_ == mapper) return;
  system_ = system;
  mapper_ = mapper;
  emit changed();
}

TBoldVariableHandle::TBoldVariableHandle(const QString& name, QObject* parent)
    : TBoldHandle(parent), name_(name) {}

// Signals even when the value is the same, unlike the system and reference handles, which stay
// silent then.
void TBoldVariableHandle::SetValue(const bo::ocl::Element& value) {
  value_ = value;
  emit changed();
}

void TBoldOclVariables::Add(TBoldVariableHandle* variable) {
  vars_.emplace_back(variable);
  connect(variable, &TBoldHandle::changed, this, &TBoldOclVariables::changed);
  emit changed();
}

bo::ocl::Variables TBoldOclVariables::Variables() const {
  bo::ocl::Variables out;
  for (const auto& v : vars_)
    if (v) out.set(v->Name(), v->Value());
  return out;
}

void TBoldReferenceHandle::SetValue(bo::BusinessObject* object) {
  if (value_ == object) return;
  value_ = object;
  emit changed();
}

TBoldExpressionHandle::TBoldExpressionHandle(TBoldSystemHandle* system, QObject* parent)
    : TBoldHandle(parent), system_(system) {
  if (system)
    connect(system, &TBoldHandle::changed, this, [this] {
      // What was selected for one system says nothing about the next, so the database has to be
      // asked again.
      primed_ = false;
      invalidate();
    });
}

bo::ObjectSystem* TBoldExpressionHandle::System() const { return system_ ? system_->System() : nullptr; }

void TBoldExpressionHandle::SetExpression(const QString& text) {
  if (text == text_) return;
  text_ = text;
  primed_ = false;
  invalidate();
}

void TBoldExpressionHandle::SetRoot(TBoldReferenceHandle* root) {
  if (root_) disconnect(root_, nullptr, this, nullptr);
  root_ = root;
  if (root) connect(root, &TBoldHandle::changed, this, &TBoldExpressionHandle::invalidate);
  invalidate();
}

void TBoldExpressionHandle::SetVariables(TBoldOclVariables* variables) {
  if (variables_) disconnect(variables_, nullptr, this, nullptr);
  variables_ = variables;
  if (variables)
    connect(variables, &TBoldOclVariables::changed, this, [this] {
      primed_ = false;
      invalidate();
    });
  invalidate();
}

void TBoldExpressionHandle::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  invalidate();
}

void TBoldExpressionHandle::Detach() {
  subscriber_.reset();
  value_ = {};
  error_.clear();
  current_ = false;
  primed_ = false;
  // Nothing held refers to the old system any more; views ask again.
  if (root_) root_->Detach();
  emit changed();
}

// The result goes stale at once, but only one signal is queued: after three changes in a row,
// views hear `changed` once, while a caller of Value() in between already gets a fresh result.
void TBoldExpressionHandle::invalidate() {
  current_ = false;
  if (pending_) return;
  pending_ = true;
  // Views re-read after the change that fired is complete, never inside it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the signal, so that a change made by a listener queues another one.
        pending_ = false;
        emit changed();
      },
      Qt::QueuedConnection);
}

const bo::ocl::Element& TBoldExpressionHandle::Value() {
  if (!current_) evaluate();
  return value_;
}

std::vector<bo::BusinessObject*> TBoldExpressionHandle::Objects() {
  const bo::ocl::Element& v = Value();
  if (v.kind == bo::ocl::Element::Kind::ObjectList) return v.objects;
  if (v.kind == bo::ocl::Element::Kind::Object) return {v.object};
  return {};
}

void TBoldExpressionHandle::evaluate() {
  // Set first, so that the early returns and failures below also count as an answer and are not
  // repeated at each call. A change that fires during the evaluation can still mark it stale.
  current_ = true;
  value_ = {};
  error_.clear();
  subscriber_ = std::make_unique<bo::FunctionSubscriber<std::function<void()>>>([this] { invalidate(); });
  bo::ObjectSystem* system = System();
  if (!enabled_ || !system || text_.isEmpty()) return;
  bo::BusinessObject* self = root_ ? root_->Value() : nullptr;
  // A root handle that holds no object gives an empty result; without this test the text would run
  // with the whole system as its context.
  if (root_ && !self) return;
  const bo::ocl::Variables vars = variables_ ? variables_->Variables() : bo::ocl::Variables();
  // One read action: a member one element of a list wants is read at once
  // for the elements read with it, not in a statement per element.
  std::optional<bo::PersistenceMapper::ReadAction> reading;
  if (system_->Mapper()) reading.emplace(*system_->Mapper());
  try {
    // The first evaluation of a text over the system selects in the
    // database, which reads only the rows asked for; the evaluation in
    // memory then finds them and subscribes to what it reads.
    if (!self && !primed_ && system_->Mapper()) {
      // The query's own result is not used, only its effect of loading the rows. primed_ is set
      // after it, so a query that throws is tried again at the next evaluation.
      bo::evaluateQuery(*system_->Mapper(), text_, &vars);
      primed_ = true;
    }
    value_ = bo::ocl::evaluate(*system, self, text_, &vars, subscriber_.get());
  } catch (const veltrano::Error& e) {
    value_ = {};
    error_ = e.message();
  } catch (const std::exception& e) {
    value_ = {};
    error_ = QString::fromLocal8Bit(e.what());
  }
}

TBoldListHandle::TBoldListHandle(TBoldExpressionHandle* source, QObject* parent)
    : TBoldHandle(parent), source_(source) {
  connect(source, &TBoldHandle::changed, this, [this] {
    current_list_ = false;
    emit changed();
  });
}

void TBoldListHandle::SetFilter(const QString& condition) {
  filter_ = condition;
  current_list_ = false;
  emit changed();
}

const std::vector<bo::BusinessObject*>& TBoldListHandle::List() {
  if (current_list_) return list_;
  current_list_ = true;
  list_.clear();
  if (!source_) return list_;
  for (bo::BusinessObject* o : source_->Objects()) {
    if (!o || o->isDeleted()) continue;
    if (!filter_.isEmpty()) {
      try {
        if (!bo::ocl::evaluate(o->system(), o, filter_).value.toBool()) continue;
      } catch (const veltrano::Error&) {
        continue;  // a condition that fails on an element hides it
      }
    }
    list_.push_back(o);
  }
  // The current item is kept by position, not by object. If index 4 was current and three elements
  // remain, it becomes 2; an empty list gives -1, meaning none.
  if (current_ >= int(list_.size())) current_ = int(list_.size()) - 1;
  return list_;
}

void TBoldListHandle::SetCurrentIndex(int index) {
  const int n = Count();
  // An index out of range clears the selection and is not moved to the nearest element: with three
  // elements, 3 becomes -1.
  index = index < -1 || index >= n ? -1 : index;
  if (index == current_) return;
  current_ = index;
  emit currentChanged();
}

bo::BusinessObject* TBoldListHandle::CurrentElement() {
  // Fetched before current_ is tested, because rebuilding the list may lower it.
  const auto& l = List();
  return current_ >= 0 && current_ < int(l.size()) ? l[current_] : nullptr;
}

void TBoldListHandle::Detach() {
  list_.clear();
  current_list_ = false;
  current_ = -1;
  // Comes last, because the source signals `changed` from its Detach and this handle passes that
  // on: listeners then find the old list and index already dropped.
  if (source_) source_->Detach();
}

}  // namespace boviews
