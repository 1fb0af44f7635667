#pragma once
// The rules of the in-place code editor, without widgets: the text it
// starts with, which keys close it and when a code may be taken, the red
// font of a refused code, and the result told exactly once.
#include <QString>
#include <functional>

namespace codifier {

namespace rs {
inline constexpr char DuplicateCode[] = "Дубликаты кода недопустимы !";
inline constexpr char WrongCodeLength[] = "Недопустимая размерность кода !";
}  // namespace rs

// Set when an editor lost the focus without a confirming key; cleared when
// the next editor is shown.
bool CodeEditCancelled();
void SetCodeEditCancelled(bool cancelled);

class CodeEditorLogic {
 public:
  // 0: the code may be taken; 1: it duplicates another code.
  using Check = std::function<int(const QString& text)>;
  // The text and the closing key (Qt::Key_Escape for a cancel, else
  // Qt::Key_Return, Key_Up, Key_Down, Key_Left or Key_Right).
  using Result = std::function<void(const QString& text, int key)>;

  // `length` 0: any length.
  CodeEditorLogic(int length, const QString& text, Result result, Check check);

  // The text shown: "0" × the length for an empty text with a length.
  QString ShownText() const;
  // A key pressed over the text shown now; true when the editor closes
  // (the key is taken, the text kept as the editor's text).
  bool Key(int key, bool ctrl, const QString& text);
  // Enter, Up, Down, Ctrl+Left, Ctrl+Right: they take the code.
  static bool Confirming(int key, bool ctrl);
  // Any change of the text turns a red font black again.
  void TextEdited() { red_ = false; }
  bool Red() const { return red_; }
  bool CanClose() const { return key_ != 0; }
  int ClosingKey() const { return key_; }
  int RequiredLength() const { return length_; }
  // Focus lost: a cancel unless a confirming key closed it; true when the
  // editor must close now.
  bool Deactivated();
  // The editor closes with this text: the result, once.
  void Closed(const QString& text);
  bool IsClosed() const { return closed_; }

 private:
  int validate(const QString& text) const;

  int length_;
  QString text_;
  Result result_;
  Check check_;
  int key_ = 0;
  bool red_ = false;
  bool closed_ = false;
};

}  // namespace codifier
