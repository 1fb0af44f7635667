#pragma once
// The editor of an object of an outside classification without widgets:
// its property values by category, the catalogue object bound to it (its
// prototype: a material or a sortament instance) and the code handed to
// the prototype on OK. No transaction: the main window refreshes after it.
#include <QString>
#include <vector>

class TClassificationLeaf;
class TExternalProp;
class TExternalPropDefCategory;
class TPropHavingObject;

namespace editors {

class ClassLeafEditorLogic {
 public:
  ClassLeafEditorLogic(int mode, TClassificationLeaf* leaf);

  TClassificationLeaf* leaf() const { return leaf_; }
  int mode() const { return mode_; }
  bool infoMode() const;
  QString caption() const;

  // The tree: categories by priority, each with the object's values of its
  // definitions (by priority, then name).
  std::vector<TExternalPropDefCategory*> categories() const;
  std::vector<TExternalProp*> propertiesOf(TExternalPropDefCategory* category) const;
  static QString categoryName(TExternalPropDefCategory* category);
  static QString propertyName(TExternalProp* property);
  static QString propertyText(TExternalProp* property);

  // "Изменить..." on a node that carries a value, outside mode 2.
  bool updateEnabled(TExternalProp* property) const;
  // The value in its editor, then the object read again when it has no
  // unsaved changes, then the prototype refreshed.
  void update(TExternalProp* property);

  // The prototype: its text, its picture (0 none, 1 material, 2 other),
  // "Обзор" and the code box for the two kinds that can be bound,
  // "У&далить связь" while one is bound; none of them in mode 2.
  TPropHavingObject* prototype() const;
  QString prototypeText() const;
  int prototypePicture() const;
  bool browseEnabled() const;
  bool syncEnabled() const { return browseEnabled(); }
  bool unbindEnabled() const;
  void browse();
  void unbind();
  // A changed outside class drops the prototype.
  void refreshPrototype();

  void setSync(bool on) { sync_ = on; }
  bool sync() const { return sync_; }

  void ok() { okFlag_ = true; }
  bool okFlag() const { return okFlag_; }
  // The dialog closed: after OK with the box ticked and a prototype bound
  // (not in mode 2), the object's code goes to the prototype.
  void close();

 private:
  void synchronise();

  int mode_;
  TClassificationLeaf* leaf_;
  QString classID_;
  bool sync_ = false;
  bool okFlag_ = false;
};

}  // namespace editors
