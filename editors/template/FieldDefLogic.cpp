/*
 * Holds the state of one field being edited. The type and a chosen attribute go straight into a
 * scratch copy, while prefix, text, font, character, group, mask and property wait in members.
 * ok() moves the waiting values into the copy, then the copy into the field, so abandoning the
 * edit leaves the field unchanged. The expression has a different meaning for each type: an
 * attribute's expression, a font with a character, or plain text.
 */
#include "editors/template/FieldDefLogic.h"

#include "catalogue/Designation.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "editors/template/TemplateLogic.h"
#include "model/MaterialClasses_classes.h"

namespace editors {

namespace {
const QString kBlank = QStringLiteral(" ");
}  // namespace

// The field must not be null. A symbol field without a font name keeps defaultFont, and one whose
// character is missing or above 255 keeps 'A', because the grid ends at 255.
FieldDefLogic::FieldDefLogic(int mode, const catalogue::TEnvList& env, TFieldDef* field,
                             const QString& defaultFont)
    : mode_(mode), env_(env), field_(field), fontName_(defaultFont) {
  copy_ = field_->system().create<TFieldDef>();
  copy_->DirtyStatus = 1;  // the dialog's scratch copy is no change of the catalogue
  CopyFieldMembers(field_, copy_);
  property_ = field_->Get_propDef();
  prefix_ = copy_->Get_Prefix();
  remembered_ = prefix_;
  blank_ = prefix_ == kBlank;
  groupIndex_ = copy_->Get_GroupIndex();
  // Bit 0 of the status is the mask flag.
  masked_ = (copy_->Get_Status() & 1) != 0;
  if (type() == ftText) text_ = copy_->Get_Expression();
  if (type() == ftSymbol) {
    const catalogue::FontSpec spec = catalogue::ParseFontSpec(copy_->Get_Expression());
    if (!spec.fontName.isEmpty()) fontName_ = spec.fontName;
    if (!spec.character.isEmpty() && spec.character.at(0).unicode() < 256)
      code_ = spec.character.at(0).unicode();
  }
}

FieldDefLogic::~FieldDefLogic() {
  // An exception leaving a destructor would end the program, so a failed delete is just traced.
  try {
    copy_->Delete();
  } catch (const std::exception& e) {
    core::Trace(QStringLiteral("Field copy not deleted: ") + QString::fromUtf8(e.what()));
  }
}

bool FieldDefLogic::infoMode() const { return mode_ == core::EditInfo; }

int FieldDefLogic::type() const { return copy_->Get_FieldType(); }

// The copy's expression is kept, so after a switch to attribute okEnabled stays false unless that
// expression is in the list.
void FieldDefLogic::setType(int type) {
  if (infoMode()) return;
  copy_->Set_FieldType(type);
  if (type != ftProperty) property_ = nullptr;
}

bool FieldDefLogic::okEnabled() const {
  if (infoMode()) return false;
  if (type() == ftProperty) return property_ != nullptr;
  if (type() == ftAttribute) return attributeIndex() >= 0;
  return true;
}

bool FieldDefLogic::groupIndexEnabled() const { return !infoMode() && type() != ftSymbol; }
bool FieldDefLogic::maskVisible() const { return type() == ftAttribute; }

int FieldDefLogic::attributeIndex() const { return env_.IndexOfExpression(copy_->Get_Expression()); }

void FieldDefLogic::chooseAttribute(int index) {
  if (infoMode()) return;
  if (const catalogue::TEnvItem* item = env_.GetItem(index)) copy_->Set_Expression(item->expression);
}

TPropDef* FieldDefLogic::property() const { return property_; }

void FieldDefLogic::chooseProperty(TPropDef* definition) {
  if (infoMode() || !definition) return;
  property_ = definition;
}

QString FieldDefLogic::propertyName() const { return property() ? property()->Get_Name() : QString(); }

void FieldDefLogic::setBlank(bool ticked) {
  // A repeated tick would store the blank itself as the remembered prefix.
  if (ticked == blank_) return;
  blank_ = ticked;
  if (ticked) {
    remembered_ = prefix_;
    prefix_ = kBlank;
  } else {
    // A field opened with a blank prefix has nothing else to restore, so unticking gives an empty
    // one.
    prefix_ = remembered_ == kBlank ? QString() : remembered_;
  }
}

bool FieldDefLogic::prefixEditable() const { return !infoMode() && !blank_; }

void FieldDefLogic::chooseCell(int column, int row) {
  // A table without a current cell reports -1, which must not become a code.
  if (column < 0 || column >= kSymbolColumns || row < 0 || row >= kSymbolColumns) return;
  code_ = CodeOfCell(column, row);
}

void FieldDefLogic::ok() {
  if (infoMode() || !okEnabled()) return;
  if (type() == ftSymbol) copy_->Set_Expression(catalogue::MakeFontSpec(fontName_, code_));
  if (type() == ftText) copy_->Set_Expression(text_);
  copy_->Set_GroupIndex(groupIndex_);
  copy_->Set_Prefix(prefix_);
  // The other status bits survive: 6 with the mask on becomes 7.
  copy_->Set_Status((copy_->Get_Status() & ~1) | (masked_ ? 1 : 0));
  LastFieldType() = copy_->Get_FieldType();
  CopyFieldMembers(copy_, field_);
  // The property is not taken from the copy, and is set just when it differs.
  if (field_->Get_propDef() != property_) field_->Set_propDef(property_);
  okFlag_ = true;
}

}  // namespace editors
