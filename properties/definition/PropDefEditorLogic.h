#pragma once
// The rules of the property-definition editor, without widgets: the type
// radios and what they store, which panels show, when OK is live, the OK
// steps and cancel by kind. A TPropDef runs in the caller's level; a defined
// size of a sortament in none (its caller saves).
#include <QString>

#include "editors/base/EditorLogic.h"

class TOrderedItem;
class TPropDefAbs;
namespace catalogue {
class WindowContext;
}

namespace properties {

// The five type radios, in the order the dialog shows them.
enum class TypeRadio { Number, Enumeration, Designation, Text, Boolean };

// The radio of a stored type and status (an unknown type: yes/no).
TypeRadio RadioOf(int propType, int status);
// What a radio stores: PropType and Status.
int PropTypeOf(TypeRadio radio);
int StatusOf(TypeRadio radio);

// Code lengths the editor accepts (trimmed).
inline constexpr int kCodeMin = 1;
inline constexpr int kCodeMax = 50;
// Bit 0 of a definition's Options: it may not be deleted.
inline constexpr int kForbidDeletion = 1;

class PropDefEditorLogic : public editors::EditorLogic {
 public:
  // The units of a measured definition are the context's.
  PropDefEditorLogic(int mode, TPropDefAbs* definition, const catalogue::WindowContext& context);

  const catalogue::WindowContext& context() const { return context_; }

  TPropDefAbs* definition() const { return definition_; }
  // A defined size of a sortament rather than a property definition.
  bool definedSize() const { return definedSize_; }

  void setCode(const QString& code) { code_ = code; }
  const QString& code() const { return code_; }
  bool codeValid() const;
  // Leaving the code edit: as leaveName, for 1..50 characters.
  bool leaveCode(bool towardCancel) const;

  TypeRadio radio() const { return radio_; }
  int propType() const { return PropTypeOf(radio_); }
  // A click on a type radio: a type other than a number drops the measured
  // flag; a number is measured exactly when an entity is bound.
  void selectRadio(TypeRadio radio);
  bool measured() const { return measured_; }
  void setMeasured(bool measured) { measured_ = measured; }
  const QString& boundEntity() const { return boundEntity_; }
  // The entity tree bound another entity.
  void setBoundEntity(const QString& id) { boundEntity_ = id; }
  // "Запретить удаление": shown for a TPropDef only.
  bool forbidDeletionVisible() const { return !definedSize_; }
  bool forbidDeletion() const { return forbidDeletion_; }
  void setForbidDeletion(bool on) { forbidDeletion_ = on; }

  bool typeEnabled() const { return !definedSize_ && !infoMode(); }
  bool measuredEnabled() const { return radio_ == TypeRadio::Number && !infoMode(); }
  bool bindingHintVisible() const { return measured_ && boundEntity_.isEmpty(); }
  QString bindingHint() const;
  // The right-hand panel and what it shows.
  bool rightPanelVisible() const { return enumPanelVisible() || entityTreeVisible(); }
  bool entityTreeVisible() const { return radio_ == TypeRadio::Number && measured_; }
  bool enumPanelVisible() const { return propType() == 1; }
  // The enumeration panel's operations: new, change, delete outside mode 2.
  int enumOperations() const { return infoMode() ? 4 : 11; }

  bool okEnabled() const override;
  bool kindHasAccessTab() const override { return !definedSize_; }
  bool accessTabWhenAdding() const override { return true; }

  // "Удалить" on an item of the list: 1 deletes it. An item values use
  // goes to its delete confirmation, any other to the plain question.
  int enumDeleteAnswer(TOrderedItem* item) const;
  // A new item of the definition's list.
  TOrderedItem* createEnumItem() const;

 protected:
  void writeValues() override;
  void afterCancel() override;
  bool confirmCancelWithoutLevel() override;

 private:
  const catalogue::WindowContext& context_;
  TPropDefAbs* definition_;
  bool definedSize_;
  QString code_;
  TypeRadio radio_ = TypeRadio::Number;
  bool measured_ = false;
  QString boundEntity_;
  bool forbidDeletion_ = false;
};

}  // namespace properties
