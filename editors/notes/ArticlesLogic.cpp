/*
 * Keeps the current note, its typed text and a dirty flag in step for the notes of one owner.
 * Typed text stays in text_ and reaches the note only through save(). select() and newNote()
 * settle pending text first, while the note it belongs to is still current. Adding, retitling and
 * deleting test the same conditions that enable their commands, then change the business objects
 * directly.
 */
#include "editors/notes/ArticlesLogic.h"

#include "catalogue/TextLimits.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

namespace rs {
inline constexpr char SaveQuestion[] = "Сохранить изменения ?";
inline constexpr char NewNotePrompt[] = "Новая заметка~Заголовок";
inline constexpr char RetitlePrompt[] = "Изменение заголовка~Заголовок";
}  // namespace rs

ArticlesLogic::ArticlesLogic(TArticleAbleObject* owner, bool readOnly)
    : owner_(owner), editable_(!readOnly) {}

std::vector<TArticle*> ArticlesLogic::notes() const {
  std::vector<TArticle*> out;
  if (!owner_) return out;
  const auto result = bo::ocl::evaluate(owner_->system(), owner_,
                                        QStringLiteral("article->select(status=0)->orderby(theme)"));
  for (bo::BusinessObject* o : result.objects)
    if (auto* a = dynamic_cast<TArticle*>(o)) out.push_back(a);
  return out;
}

TArticle* ArticlesLogic::noteToShow() const {
  if (current_) return current_;
  const auto list = notes();
  return list.empty() ? nullptr : list.front();
}

void ArticlesLogic::select(TArticle* note) {
  // The shown note chosen again is left alone, unless it has unsaved text: then the question is
  // asked and the stored text is read back, so a No restores it.
  if (note == current_ && !dirty_ && note) return;
  offerSave();
  current_ = note;
  text_ = note ? QString::fromUtf8(note->Get_Lines()) : QString();
  dirty_ = false;
}

void ArticlesLogic::textEdited(const QString& text) {
  text_ = text;
  // In a read-only window the text is taken but never counts as unsaved, so offerSave() stays
  // silent.
  if (editable_) dirty_ = true;
}

void ArticlesLogic::save() {
  dirty_ = false;
  if (current_) current_->Set_Lines(text_.toUtf8());
}

void ArticlesLogic::offerSave() {
  if (!dirty_) return;
  if (core::AskYesNo(core::Msg(rs::SaveQuestion)))
    save();
  else
    dirty_ = false;
}

bool ArticlesLogic::newNote() {
  if (!newEnabled()) return false;
  offerSave();
  QString title;
  if (!uikit::windowOpener().call(mainwindow::kInputString, core::Msg(rs::NewNotePrompt), title, false,
                                  catalogue::StoredTextLength(u"Article", u"Theme")))
    return false;
  auto* note = owner_->system().create<TArticle>();
  note->Set_Theme(title);
  note->Set_Status(0);
  note->Set_articleAbleObject(owner_);
  current_ = note;
  text_.clear();
  dirty_ = false;
  return true;
}

bool ArticlesLogic::retitle() {
  if (!noteActionsEnabled()) return false;
  QString title = current_->Get_Theme();
  if (!uikit::windowOpener().call(mainwindow::kInputString, core::Msg(rs::RetitlePrompt), title, false,
                                  catalogue::StoredTextLength(u"Article", u"Theme")))
    return false;
  current_->Set_Theme(title);
  return true;
}

bool ArticlesLogic::deleteCurrent() {
  if (!noteActionsEnabled()) return false;
  if (!core::ConfirmDelete(current_->Get_Theme())) return false;
  current_->Delete();
  // The deleted note must not stay current: noteToShow() would return it. With null it falls back
  // to the first note left, and text still pending goes without a question.
  current_ = nullptr;
  text_.clear();
  dirty_ = false;
  return true;
}

}  // namespace editors
