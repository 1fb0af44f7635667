#include "editors/sortamentexall/SortamentExAllLogic.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "catalogue/Categories.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

namespace rs {
inline constexpr char Cancel[] = "О&тмена";
inline constexpr char Exit[] = "В&ыход";
inline constexpr char DeleteSelected[] = "Удалить выделенные объекты ?";
inline constexpr char RemoveSelected[] = "Удалить связь выделенных объектов\nс категорией \"%s\" ?";
inline constexpr char RemoveOne[] = "Удалить связь объекта \"%s\"\nс категорией \"%s\" ?";
}  // namespace rs

namespace {

// The letter of the instance for the category; "E" when it cannot be read.
QChar letterOf(TSortamentEx* instance, TAdmCategory* category) {
  try {
    return instance && category ? instance->CategorySybmol(category) : QLatin1Char('E');
  } catch (const std::exception&) {
    return QLatin1Char('E');
  }
}

}  // namespace

SortamentExAllLogic::SortamentExAllLogic(const catalogue::Session& session) : session_(session) {}

// A window torn down without closing leaves no level of its own behind.
SortamentExAllLogic::~SortamentExAllLogic() = default;

std::vector<TSortament*> SortamentExAllLogic::sortaments() const {
  std::vector<TSortament*> out;
  if (!session_.isOpen()) return out;
  const bo::ocl::Element e = session_.mapper
                                 ? bo::evaluateQuery(*session_.mapper, sortamentsExpression())
                                 : bo::ocl::evaluate(*session_.system, nullptr, sortamentsExpression());
  for (bo::BusinessObject* o : e.objects)
    if (auto* s = dynamic_cast<TSortament*>(o)) out.push_back(s);
  return out;
}

void SortamentExAllLogic::show() {
  okFlag_ = false;
  category_ = nullptr;
  onlyAssigned_ = onlyNotAssigned_ = false;
  panel_ = false;
  current_ = nullptr;
  selected_.clear();
  editing_ = uikit::EditingMode();
  if (editing_) level_.open();
}

QString SortamentExAllLogic::exitCaption() const { return core::Msg(editing_ ? rs::Cancel : rs::Exit); }

QString SortamentExAllLogic::listExpression() const {
  QString filter;
  if (category_ && onlyAssigned_)
    filter = QStringLiteral("->select(categoryObject->includes(%1))").arg(QLatin1String(categoryVariable()));
  else if (category_ && onlyNotAssigned_)
    filter =
        QStringLiteral("->select(not (categoryObject->includes(%1)))").arg(QLatin1String(categoryVariable()));
  return QStringLiteral("sortamentMaterial.sortamentEx%1->select(visibleFlat)->orderby(name)").arg(filter);
}

bo::ocl::Variables SortamentExAllLogic::variables() const {
  bo::ocl::Variables v;
  v.set(QLatin1String(categoryVariable()), bo::ocl::Element::fromObject(category_));
  return v;
}

std::vector<TSortamentEx*> SortamentExAllLogic::instances() const {
  std::vector<TSortamentEx*> out;
  if (!sortament_) return out;
  const bo::ocl::Variables v = variables();
  for (bo::BusinessObject* o :
       bo::ocl::evaluate(sortament_->system(), sortament_, listExpression(), &v).objects)
    if (auto* s = dynamic_cast<TSortamentEx*>(o)) out.push_back(s);
  return out;
}

void SortamentExAllLogic::select(TSortamentEx* current, std::vector<TSortamentEx*> selected) {
  current_ = current;
  selected_ = std::move(selected);
}

bool SortamentExAllLogic::selectCategory(TAdmCategory* category) {
  if (category == category_) return false;
  category_ = category;
  const bool dropped = onlyAssigned_ || onlyNotAssigned_;
  onlyAssigned_ = onlyNotAssigned_ = false;
  return dropped;
}

bool SortamentExAllLogic::deleteEnabled() const { return uikit::EditingMode() && current_; }

bool SortamentExAllLogic::deleteVisible() const { return uikit::EditingMode(); }

std::vector<TSortamentEx*> SortamentExAllLogic::holding(QChar letter) const {
  std::vector<TSortamentEx*> out;
  if (!category_) return out;
  for (TSortamentEx* s : selected_)
    if (letterOf(s, category_) == letter) out.push_back(s);
  return out;
}

bool SortamentExAllLogic::assignEnabled() const {
  return category_ && std::any_of(selected_.begin(), selected_.end(), [this](TSortamentEx* s) {
           return letterOf(s, category_) == QLatin1Char('N');
         });
}

bool SortamentExAllLogic::reassignEnabled() const {
  return category_ && std::any_of(selected_.begin(), selected_.end(), [this](TSortamentEx* s) {
           return letterOf(s, category_) == QLatin1Char('A');
         });
}

void SortamentExAllLogic::toggleOnlyAssigned() {
  if (!filtersEnabled()) return;
  onlyAssigned_ = !onlyAssigned_;
  onlyNotAssigned_ = false;
}

void SortamentExAllLogic::toggleOnlyNotAssigned() {
  if (!filtersEnabled()) return;
  onlyNotAssigned_ = !onlyNotAssigned_;
  onlyAssigned_ = false;
}

bool SortamentExAllLogic::marked(TSortamentEx* instance) const {
  return category_ && letterOf(instance, category_) == QLatin1Char('A');
}

QString SortamentExAllLogic::code(TSortamentEx* instance) {
  return instance ? instance->Get_Code() : QString();
}

QString SortamentExAllLogic::codificationCode(TSortamentEx* instance) {
  return instance ? instance->Get_CodificationCode() : QString();
}

bool SortamentExAllLogic::codeRed(TSortamentEx* instance) {
  if (!instance) return false;
  const QString derived = instance->Get_CodificationCode();
  return !derived.isEmpty() && derived != instance->Get_Code();
}

QString SortamentExAllLogic::materialText(TSortamentEx* instance) {
  TSortamentMaterial* link = instance ? instance->Get_sortamentMaterial() : nullptr;
  TMaterial* material = link ? link->Get_material() : nullptr;
  return material ? material->Get_NameAndDoc() : QString();
}

QString SortamentExAllLogic::typoSizeText(TSortamentEx* instance) {
  TTypoSizeValue* size = instance ? instance->Get_typoSizeValue() : nullptr;
  return size ? size->Get_ItemValue() : QString();
}

bool SortamentExAllLogic::deleteSelected() {
  if (!deleteEnabled()) return false;
  if (selected_.size() < 2) {
    if (!core::ConfirmDeleteObject(current_->Get_DisplayName())) return false;
    current_->Delete();
  } else {
    if (!core::AskWarningYesNo(core::Msg(rs::DeleteSelected))) return false;
    for (TSortamentEx* s : selected_)
      if (!s->isDeleted()) s->Delete();
  }
  current_ = nullptr;
  selected_.clear();
  return true;
}

int SortamentExAllLogic::assign(const std::function<void()>& afterEach) {
  if (!assignEnabled()) return 0;
  // Collected first: assigning changes the letters the states read.
  const std::vector<TSortamentEx*> targets = holding(QLatin1Char('N'));
  for (TSortamentEx* s : targets) {
    catalogue::ApplyCategoryToSortamentEx(s, category_, QLatin1Char('A'));
    if (afterEach) afterEach();
  }
  return int(targets.size());
}

QString SortamentExAllLogic::removeQuestion() const {
  if (!category_ || selected_.empty()) return {};
  const QString name = category_->Get_Name();
  if (selected_.size() >= 2) return core::FormatMsg(QString::fromUtf8(rs::RemoveSelected), {name});
  TSortamentEx* one = current_ ? current_ : selected_.front();
  return core::FormatMsg(QString::fromUtf8(rs::RemoveOne), {one->Get_Name(), name});
}

int SortamentExAllLogic::remove(const std::function<void()>& afterEach) {
  const QString question = removeQuestion();
  if (question.isEmpty() || !reassignEnabled()) return 0;
  if (!core::AskWarningYesNo(question)) return 0;
  const std::vector<TSortamentEx*> targets = holding(QLatin1Char('A'));
  for (TSortamentEx* s : targets) {
    catalogue::RemoveCategory(s, category_);
    if (afterEach) afterEach();
  }
  return int(targets.size());
}

void SortamentExAllLogic::codifier() {
  if (codificationEnabled())
    uikit::windowOpener().call(codifier::kShowCodifier, catalogue::SessionOf(current_), current_);
}

void SortamentExAllLogic::update() {
  if (updateEnabled()) uikit::windowOpener().call(kEditSortamentEx, current_, int(core::EditChange), 0);
}

void SortamentExAllLogic::view() {
  if (viewEnabled()) uikit::windowOpener().call(kEditSortamentEx, current_, int(core::EditInfo), 0);
}

bool SortamentExAllLogic::showObject() {
  if (!showObjectEnabled()) return false;
  const QString text = catalogue::GetObjectReference(current_);
  const catalogue::TSavedObject reference = catalogue::TSavedObject::CreateFromText(current_->system(), text);
  return uikit::windowOpener().call(mainwindow::kLocateObject, reference, false);
}

bool SortamentExAllLogic::closeQuery() const {
  if (okFlag_) return true;
  return level_.confirmRollback([](const QString& question) { return core::AskWarningYesNo(question); });
}

void SortamentExAllLogic::close() {
  if (!okFlag_) {
    level_.rollback();
    return;
  }
  try {
    level_.commit();
  } catch (...) {
    // The level stays open: the window stays, and a cancel rolls it back.
    okFlag_ = false;
    throw;
  }
}

}  // namespace editors
