#pragma once
// The rules of the editor of one category or category group: its caption,
// when OK is live, and what OK writes.
#include <QString>

class TAdmElement;

namespace admin {

class AdminElementEditorLogic {
 public:
  // mode: 0 new, 1 change, 2 view.
  AdminElementEditorLogic(TAdmElement* element, int mode) : element_(element), mode_(mode) {}

  TAdmElement* element() const { return element_; }
  int mode() const { return mode_; }
  bool readOnly() const { return mode_ == 2; }
  // "Категория.Изменение" and the like.
  QString caption() const;
  QString name() const;
  QString description() const;
  bool okEnabled(const QString& name) const;
  // Writes the trimmed name and the description.
  void accept(const QString& name, const QString& description);

 private:
  TAdmElement* element_;
  int mode_;
};

}  // namespace admin
