/*
 * Holds the editing state of one standards document, picks by its class what the editor lists, and
 * does the follow-up work after OK or cancel. The upper-case class name selects a row of kObjects
 * or, for GOST_TU, the designation template. openTemplate records the properties the template uses
 * at the start; afterOk compares them with those used by then and deletes the values of the ones
 * dropped. The location waits in url_ and reaches the document through writeValues.
 */
#include "editors/document/DocumentEditorLogic.h"

#include <QFileInfo>
#include <algorithm>

#include "catalogue/CatalogueServices.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

namespace {
struct ObjectsOfClass {
  const char* className;
  const char* caption;
  const char* expression;
};
// The names are matched exactly against className_, which is already in upper case. GOST_TU has no
// row here, so its caption and expression come out empty.
const ObjectsOfClass kObjects[] = {
    {"GOST_MAT", "Материалы", "material->select(visibleFlat)->orderby(displayName)"},
    {"GOST_SORT", "Сортаменты", "sortament->orderby(displayName)"},
    {"GOST_PROC", "Обработки", "processing->orderby(displayName)"},
};
const ObjectsOfClass* objectsOf(const QString& className) {
  for (const ObjectsOfClass& o : kObjects)
    if (className == QLatin1String(o.className)) return &o;
  return nullptr;
}
const QString kConditions = QStringLiteral("GOST_TU");
}  // namespace

// className_ is declared before env_ in the class, so it is ready when env_ is built from it.
// Swapping those two members would hand env_ an unset name.
DocumentEditorLogic::DocumentEditorLogic(int mode, TGOST* document)
    : EditorLogic(mode, document),
      className_(document ? document->classInfo().name.toUpper() : QString()),
      env_(className_) {}

DocumentEditorLogic::~DocumentEditorLogic() = default;

TGOST* DocumentEditorLogic::document() const { return static_cast<TGOST*>(object()); }

bool DocumentEditorLogic::isConditions() const { return className_ == kConditions; }

QString DocumentEditorLogic::objectsCaption() const {
  const ObjectsOfClass* o = objectsOf(className_);
  return o ? QString::fromUtf8(o->caption) : QString();
}

QString DocumentEditorLogic::objectsExpression() const {
  const ObjectsOfClass* o = objectsOf(className_);
  return o ? QString::fromLatin1(o->expression) : QString();
}

// The object's own type picks the editor entry. Null or an object of another type matches no
// branch, and nothing opens.
void DocumentEditorLogic::showObject(bo::BusinessObject* object) const {
  auto& opener = uikit::windowOpener();
  const int mode = core::EditInfo;
  if (auto* material = dynamic_cast<TMaterial*>(object))
    opener.call(kEditMaterial, mode, material, 0);
  else if (auto* sortament = dynamic_cast<TSortament*>(object))
    opener.call(kEditSortament, mode, sortament, 0);
  else if (auto* processing = dynamic_cast<TProcessing*>(object))
    opener.call(kEditProcessing, mode, processing, 0);
}

void DocumentEditorLogic::readNameAndDescription() {
  EditorLogic::readNameAndDescription();
  // In add mode the placeholder replaces whatever name the base read from the document.
  if (mode() == core::EditAdd) setName(kNewDocumentText);
  url_ = document() ? document()->Get_URL() : QString();
}

void DocumentEditorLogic::writeValues() {
  if (document()) document()->Set_URL(url_.trimmed());
}

void DocumentEditorLogic::writeTypedBeforeCancel() {
  if (!document()) return;
  document()->Set_Name(name().trimmed());
  document()->Set_Description(description().toUtf8());
  writeValues();
}

// An http or https address needs a host; without one it goes on to the file check like other text.
// So "mailto:x" is treated as a path and gives an empty URL unless a file of that name exists. A
// relative path comes back absolute.
QUrl DocumentEditorLogic::locationTarget(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  const QUrl url(t, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) return url;
  // Anything else must name a file or folder that is there: no other
  // scheme reaches the desktop's handlers.
  const QString path = scheme == u"file" ? url.toLocalFile() : t;
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return {};
  return QUrl::fromLocalFile(info.absoluteFilePath());
}

bool DocumentEditorLogic::openLocation() const {
  if (!openEnabled()) return false;
  const QUrl target = locationTarget(url_);
  // A location that cannot be resolved and one the desktop refuses to open end in the same
  // warning, which shows the text as typed.
  if (target.isValid() && uikit::uiService().openUrl(target)) return true;
  core::ShowMessageBox(core::FormatMsg(kFileNotFound, {url_}), uikit::BoxOk | uikit::BoxIconWarning);
  return false;
}

void DocumentEditorLogic::openTemplate(int boxHeight) {
  auto* conditions = dynamic_cast<TGOST_TU*>(document());
  if (!conditions) return;
  TDesignationPattern* pattern = conditions->Get_designationPattern();
  if (!infoMode()) {
    // A missing pattern is created just for editing; information mode changes nothing and, with no
    // pattern, leaves template_ empty.
    if (!pattern) {
      pattern = conditions->system().create<TDesignationPattern>();
      conditions->Set_designationPattern(pattern);
    }
    catalogue::EnsureDesignationPattern(pattern);
  }
  if (!pattern) return;
  template_ = std::make_unique<TemplateLogic>(pattern, env_, boxHeight, !infoMode());
  // This must be taken before the user edits fields, as propertiesLeft measures against it.
  usedAtOpening_ = template_->usedProperties();
}

// With A and B used at opening and B and C used now, the answer is A: added properties do not
// count.
std::vector<TPropDef*> DocumentEditorLogic::propertiesLeft() const {
  if (!template_) return {};
  const std::vector<TPropDef*> now = template_->usedProperties();
  std::vector<TPropDef*> left;
  for (TPropDef* p : usedAtOpening_)
    if (std::find(now.begin(), now.end(), p) == now.end()) left.push_back(p);
  return left;
}

int DocumentEditorLogic::DeletePropertyValues(TDesignationPattern* pattern,
                                              const std::vector<TPropDef*>& properties) {
  if (!pattern || properties.empty()) return 0;
  // The values for all the definitions are gathered before the first is deleted, so no expression
  // is evaluated over partly deleted data.
  std::vector<bo::BusinessObject*> doomed;
  for (TPropDef* definition : properties) {
    bo::ocl::Variables variables;
    variables.set(QStringLiteral("varDef"), bo::ocl::Element::fromObject(definition));
    const bo::ocl::Element e = bo::ocl::evaluate(
        pattern->system(), pattern,
        u"sortamentEx.propDefProperties.propValue->select(properties.propDef = varDef)", &variables);
    doomed.insert(doomed.end(), e.objects.begin(), e.objects.end());
  }
  for (bo::BusinessObject* value : doomed) value->Delete();
  return int(doomed.size());
}

void DocumentEditorLogic::afterOk() {
  if (!template_) return;
  template_->discardCopy();
  const std::vector<TPropDef*> left = propertiesLeft();
  if (left.empty()) return;
  catalogue::BusyScope busy;
  DeletePropertyValues(template_->pattern(), left);
}

void DocumentEditorLogic::afterCommit() {
  // The instances the catalogue window shows draw their designations anew.
  if (const auto refresh = uikit::windowOpener().get(mainwindow::kRefreshInstanceGrid)) refresh();
}

void DocumentEditorLogic::afterCancel() {
  // The rollback took the copied field back with everything else.
  if (template_) template_->forgetCopy();
}

}  // namespace editors
