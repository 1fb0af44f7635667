#pragma once
// TfrmDocumEditor without widgets: a standards document (material,
// sortament, technical-conditions or processing standard) with its
// designation, location and description, the objects made under it, and
// for technical conditions the designation template. OK deletes the values
// of the properties that left the template, on every instance of it.
#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

#include "catalogue/Designation.h"
#include "editors/base/EditorLogic.h"
#include "editors/template/TemplateLogic.h"

class TGOST;
class TPropDef;
namespace bo {
class BusinessObject;
}

namespace editors {

inline const QString kNewDocumentText = QStringLiteral("<Новый документ>");
inline const QString kFileNotFound = QStringLiteral("Файл \"%s\" не найден.");

class DocumentEditorLogic : public EditorLogic {
 public:
  DocumentEditorLogic(int mode, TGOST* document);
  ~DocumentEditorLogic() override;

  TGOST* document() const;
  // The class name in upper case ("GOST_TU").
  const QString& className() const { return className_; }
  bool isConditions() const;
  const catalogue::TEnvList& env() const { return env_; }

  bool kindHasAccessTab() const override { return false; }
  // OK also closes in information mode.
  bool okEnabled() const override { return nameValid(); }

  // Pages: the template for technical conditions, else the objects.
  bool templatePageVisible() const { return isConditions(); }
  bool objectsPageVisible() const { return document() && !isConditions(); }
  QString objectsCaption() const;
  QString objectsExpression() const;

  // A listed object in its own editor, read-only.
  void showObject(bo::BusinessObject* object) const;

  // The location: written at OK only.
  void setUrl(const QString& url) { url_ = url; }
  const QString& url() const { return url_; }
  bool openEnabled() const { return !url_.isEmpty(); }
  // What "Откр&ыть" hands to the desktop: a web address as it is, else an
  // existing local file or folder; an empty URL for anything else.
  static QUrl locationTarget(const QString& text);
  // Opens the location; on failure the warning "Файл ... не найден.".
  bool openLocation() const;

  // Technical conditions: the template built in a box of that height, the
  // properties its fields use remembered.
  void openTemplate(int boxHeight);
  TemplateLogic* templateLogic() const { return template_.get(); }
  // The properties used when the editor opened that no field uses now.
  std::vector<TPropDef*> propertiesLeft() const;
  // Deletes the values of the properties on every instance of the template;
  // answers how many went.
  static int DeletePropertyValues(TDesignationPattern* pattern, const std::vector<TPropDef*>& properties);

 protected:
  void readNameAndDescription() override;
  void writeValues() override;
  void afterOk() override;
  void afterCommit() override;
  void afterCancel() override;
  // Name, location and description go into the document before the
  // question, so that a typed location alone is asked about.
  void writeTypedBeforeCancel() override;

 private:
  QString className_;
  catalogue::TEnvList env_;
  QString url_;
  std::unique_ptr<TemplateLogic> template_;
  std::vector<TPropDef*> usedAtOpening_;
};

}  // namespace editors
