#pragma once
// The notes window's rules without widgets: the notes of one object listed
// by title, one of them current, its text typed and saved, notes added,
// retitled and deleted. Nothing opens a transaction: changes stay pending
// until the caller's next save.
#include <QString>
#include <vector>

class TArticle;
class TArticleAbleObject;

namespace editors {

class ArticlesLogic {
 public:
  ArticlesLogic(TArticleAbleObject* owner, bool readOnly);

  TArticleAbleObject* owner() const { return owner_; }
  bool editable() const { return editable_; }

  // The notes shown: those of status 0, by title.
  std::vector<TArticle*> notes() const;
  TArticle* current() const { return current_; }
  // The note the list shows selected: the current one, else the first.
  TArticle* noteToShow() const;

  // The text shown in the editor.
  const QString& text() const { return text_; }

  // Command states.
  bool saveEnabled() const { return dirty_; }
  bool newEnabled() const { return editable_; }
  bool noteActionsEnabled() const { return editable_ && current_; }  // cut, paste, retitle, delete

  // A note chosen in the list (pending text is offered for saving first).
  void select(TArticle* note);
  // The user typed: saving becomes possible when editable.
  void textEdited(const QString& text);
  // "Сохранить изменения".
  void save();
  // Asks "Сохранить изменения ?" while there is unsaved text; Yes saves,
  // No drops it.
  void offerSave();
  // "Новая... ": true when a note was made (it becomes current).
  bool newNote();
  // "Изменить заголовок...": true when the title changed.
  bool retitle();
  // "Удалить": true when the note was deleted.
  bool deleteCurrent();
  // The window closes.
  void close() { offerSave(); }

 private:
  TArticleAbleObject* owner_;
  bool editable_;
  TArticle* current_ = nullptr;
  QString text_;
  bool dirty_ = false;
};

}  // namespace editors
