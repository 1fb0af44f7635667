#pragma once
// The sortament instance editor "Экземпляр сортамента" without widgets: the
// approval status written at once, the code typed or assigned by the
// codifier, the values of the designation template's enumeration
// properties, and the checks of OK (an equal set of properties, a code
// held elsewhere) before the instance takes its designation as its name.
// Mode 1 opens a level of its own; mode 0 runs in the add flow's level;
// mode 2 changes nothing and closes no level.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class TPropDef;
class TPropDefEnumItem;
class TSortamentEx;
namespace bo {
class BusinessObject;
}
namespace catalogue {
class WindowContext;
}

namespace editors {

// The approval statuses, in the order of the combo box (Status is the index).
const QStringList& SortamentExStatusTexts();

// The window's placement under "\startup\self": left, top, width, height,
// the description panel's height and the values panel's height.
struct SortamentExPlacement {
  std::array<int, 6> values{};  // a value missing from the store reads 0
  static const std::array<const char*, 6>& names();
};

class SortamentExEditorLogic {
 public:
  SortamentExEditorLogic(TSortamentEx* instance, int mode);
  ~SortamentExEditorLogic();
  SortamentExEditorLogic(const SortamentExEditorLogic&) = delete;
  SortamentExEditorLogic& operator=(const SortamentExEditorLogic&) = delete;

  TSortamentEx* instance() const { return instance_; }
  int mode() const { return mode_; }
  bool infoMode() const;
  QString caption() const;

  // Before the dialog shows: the template gets its placeholder field when
  // empty, status and code are read, mode 1 opens its level, and the
  // instances of the same link and typo-size still without a hash get one.
  void open();

  // Status, code and the code button: live in editing mode outside mode 2.
  bool statusEditable() const;
  bool codeButtonEnabled() const { return statusEditable(); }
  int status() const { return status_; }
  // Written into the instance at once.
  void setStatus(int status);

  const QString& code() const { return code_; }
  void setCode(const QString& code) { code_ = code; }
  // "Назначить код...": the codifier on the instance.
  void assignCode();

  // The template's property definitions by display name, the value the
  // instance holds of one ("" when none) and the items it may take.
  std::vector<TPropDef*> definitions() const;
  static QString definitionName(TPropDef* definition);
  static QString definitionDescription(TPropDef* definition);
  QString valueOf(TPropDef* definition) const;
  static std::vector<TPropDefEnumItem*> itemsOf(TPropDef* definition);
  static QString itemText(TPropDefEnumItem* item);

  // "Назначить свойство" on a selected item; "Удалить значение" on the
  // selected definition (its property link with every value).
  bool addEnabled(TPropDefEnumItem* item) const;
  bool deleteEnabled(TPropDef* definition) const;
  bool assign(TPropDefEnumItem* item);
  bool removeValue(TPropDef* definition);

  // OK sets the flag, cancel clears it; the dialog then asks closeQuery.
  void ok() { okFlag_ = true; }
  void cancel() { okFlag_ = false; }
  bool okFlag() const { return okFlag_; }
  // After OK: the hash, then the code are checked; a refusal is shown, the
  // flag is cleared (a later close by the window's box asks the rollback
  // question) and the dialog stays. Without OK in modes 0 and 1 the
  // rollback question decides; mode 2 always closes.
  bool closeQuery();
  // The dialog closed: the level of modes 0 and 1 is committed after OK,
  // rolled back otherwise. A save that fails is passed on with the level
  // still open and the OK flag cleared.
  void close();

  // The access tab: shown when the instance's class can carry categories,
  // in every mode; editable outside mode 2.
  bool accessTabVisible() const;
  bool accessTabEditable() const { return !infoMode(); }

  // The form's placement in the context's settings.
  static SortamentExPlacement readPlacement(const catalogue::WindowContext& context);
  static void writePlacement(const catalogue::WindowContext& context, const SortamentExPlacement& placement);

 private:
  bool checkHash();
  bool checkCode();
  bool hasLevel() const;

  TSortamentEx* instance_;
  int mode_;
  int status_ = 0;
  QString code_;
  bool okFlag_ = false;
  bool ownLevel_ = false;
  bool closed_ = false;
};

// The add flow: a level opened, a new instance of the typo-size and the
// sortament-material link made in it, then the editor in mode 0, which
// commits or rolls the level back. The instance after OK, else none (the
// rollback removed it); when the editor never runs, the level is rolled
// back and the failure passed on. None for objects of other classes.
using SortamentExEditor = std::function<bool(TSortamentEx* instance)>;
TSortamentEx* AddSortamentExWith(bo::BusinessObject* typoSize, bo::BusinessObject* link,
                                 const SortamentExEditor& edit);

}  // namespace editors
