#pragma once
// The rules of "Информация о кодифицированном объекте": how one object's
// code is made up (its group, the group that carries the template, the
// code of each template item with the value it stands for), and where
// ShowCodificationObjectInfo sends an object. No widgets.
#include <QString>
#include <vector>

namespace bo {
class BusinessObject;
}
class TCodificationGroup;
class TNameAbleObject;

namespace codifier {

class CodificationObjectInfoLogic {
 public:
  // One row of " Структура кода".
  struct CodeRow {
    QString code;   // "Код"
    QString item;   // "Элемент шаблона"
    QString value;  // "Значение": the attribute value or typo-size value, empty for a hidden one
  };

  explicit CodificationObjectInfoLogic(TNameAbleObject* object);

  TNameAbleObject* Object() const { return object_; }
  QString ObjectText() const;    // "Объект"
  QString StoredCode() const;    // "Код": the stored code of a material or sortament instance
  QString TemplateCode() const;  // "Код по шаблону"
  // The object's first codification group and the group whose template it
  // uses (none without).
  TCodificationGroup* Group() const { return group_; }
  TCodificationGroup* TemplateGroup() const { return templateGroup_; }
  QString GroupName() const;
  QString GroupCode() const;
  QString TemplateName() const;
  QString TemplateGroupName() const;
  QString TemplateGroupCode() const;
  const std::vector<CodeRow>& Codes() const { return codes_; }

  // "Показать объект...": the object in its editor in information mode.
  void ShowObject() const;

  // Where ShowCodificationObjectInfo sends an object: the window for an
  // object in a codification group, else a material or shape to its editor
  // in information mode; nothing for other objects.
  enum class Route { Window, MaterialEditor, ShapeEditor, Nothing };
  static Route RouteOf(bo::BusinessObject* object);
  // A material, shape or sortament instance in its editor in information
  // mode; a window that is missing is told to the user.
  static void OpenInEditor(bo::BusinessObject* object);

 private:
  TNameAbleObject* object_;
  TCodificationGroup* group_ = nullptr;
  TCodificationGroup* templateGroup_ = nullptr;
  std::vector<CodeRow> codes_;
};

}  // namespace codifier
