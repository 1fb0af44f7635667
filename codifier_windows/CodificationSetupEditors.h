/*
 * Declares a common editor dialog and its four derived forms, with a function to run each of them
 * modally. The base owns the shared widgets and the OK logic; a derived class supplies OkEnabled,
 * asked when a field changes and again on the click, and Ok, which stores the fields. The objects
 * edited are held as plain pointers and must outlive the dialog.
 */
#pragma once
// The set-up's editors: attribute, table, template and template item. They
// open no transaction: the set-up's level holds their changes. Their rules
// are in CodificationSetupLogic.
#include <QDialog>
#include <functional>

#include "catalogue/Session.h"
#include "codifier/CodificationSetupLogic.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TArticleAbleObject;

namespace codifier {

// Name, an editor's own rows, an optional description and the buttons
// "O&K", "В&ыход", "&Заметки", "С&правка".
class SetupEditor : public QDialog {
 public:
  SetupEditor(const char* name, int mode, int help, bool description);

  QPushButton* OkButton() const { return btnOK; }

 protected:
  // The rows' frame, the notes' object, the read-only look of mode 2.
  QFormLayout* Rows() const { return rows_; }
  // Null leaves the notes button disabled.
  void SetNotesObject(TArticleAbleObject* object);
  // To be called once by a derived constructor, after its rows and fields are ready.
  void Finish();
  // Called from Finish and from field signals, so it must cope with an empty name and with no
  // selection.
  virtual bool OkEnabled() const = 0;
  virtual void Ok() = 0;
  void UpdateOk();

  // 0 new, 1 change, 2 show only.
  int mode_;
  QLineEdit* edName = nullptr;
  // Null when the constructor was given description = false.
  QPlainTextEdit* Description = nullptr;
  QGroupBox* pnData = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnExit = nullptr;
  QPushButton* btnArticle = nullptr;

 private:
  QFormLayout* rows_ = nullptr;
  TArticleAbleObject* notes_ = nullptr;
};

class TfrmCodificationAttributeEditor : public SetupEditor {
 public:
  TfrmCodificationAttributeEditor(const catalogue::Session& session, int mode,
                                  TCodificationAttribute* attribute);

 protected:
  bool OkEnabled() const override;
  void Ok() override;

 private:
  catalogue::Session session_;
  TCodificationAttribute* attribute_;
  // In the order of bcbTopic's items: the box's index picks the object here.
  std::vector<TCodificationTopic*> topics_;
  QComboBox* bcbTopic = nullptr;
};

class TfrmCodificationTableEditor : public SetupEditor {
 public:
  TfrmCodificationTableEditor(const catalogue::Session& session, int mode, TCodificationTable* table);

 protected:
  bool OkEnabled() const override;
  void Ok() override;

 private:
  catalogue::Session session_;
  TCodificationTable* table_;
  std::vector<TCodificationAttribute*> attributes_;
  QSpinBox* seCodeSize = nullptr;
  QComboBox* bcbAttribute = nullptr;
};

class TfrmCodificationTemplateEditor : public SetupEditor {
 public:
  TfrmCodificationTemplateEditor(const catalogue::Session& session, int mode, TCodificationTemplate* tmpl);
  // The template Ok produced, or null if OK was not confirmed.
  TCodificationTemplate* Result() const { return result_; }

 protected:
  bool OkEnabled() const override;
  void Ok() override;

 private:
  catalogue::Session session_;
  TCodificationTemplate* tmpl_;
  TCodificationTemplate* result_ = nullptr;
};

class TfrmCodificationTemplateItemEditor : public SetupEditor {
 public:
  TfrmCodificationTemplateItemEditor(TCodificationTemplateItem* item, bool readOnly, bool isNew);

 protected:
  bool OkEnabled() const override;
  void Ok() override;

 private:
  TCodificationTable* chosenTable() const;

  // Must stay declared before tables_, which is initialised from rules_.Tables(); members are
  // built in the order of declaration.
  TemplateItemRules rules_;
  std::vector<TCodificationTable*> tables_;
  QRadioButton* rbTable = nullptr;
  QRadioButton* rbTSV = nullptr;
  QComboBox* bcbTable = nullptr;
};

void EditCodificationAttribute(const catalogue::Session& session, int mode,
                               TCodificationAttribute* attribute);
// True only when closed by OK.
bool EditCodificationTable(const catalogue::Session& session, int mode, TCodificationTable* table);
// Mode 0: the new template or null on cancel; otherwise `tmpl` itself, whatever the outcome.
TCodificationTemplate* EditCodificationTemplate(const catalogue::Session& session, int mode,
                                                TCodificationTemplate* tmpl);
bool EditCodificationTemplateItem(TCodificationTemplateItem* item, bool readOnly, bool isNew);

}  // namespace codifier
