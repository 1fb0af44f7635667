#pragma once
// The rules of the typo-size codes window: the sortaments (all, or those
// with instances), the typo-size values of the chosen one (all, those its
// instances use, only those with a code, the locator's text), the code
// size written to the sortament's hidden "CodeSize", the duplicate check,
// codes created in place and deleted. No widgets.
#include <QString>
#include <vector>

#include "catalogue/Session.h"

class TCodificationTSV;
class TSortament;
class TTypoSizeValue;

namespace codifier {

class CodificationTSVallLogic {
 public:
  explicit CodificationTSVallLogic(const catalogue::Session& session);

  // "Показать сортаменты с учетом применяемости".
  void SetSortamentApplicability(bool on) { sortamentApplicability_ = on; }
  std::vector<TSortament*> Sortaments() const;
  void SetSortament(TSortament* sortament);
  TSortament* Sortament() const { return sortament_; }

  // "Показать типоразмеры с учетом применямости", "Показать только
  // типоразмеры с назначеными кодами" and the locator's text (empty: none).
  void SetValueApplicability(bool on) { valueApplicability_ = on; }
  void SetOnlyAssigned(bool on) { onlyAssigned_ = on; }
  void SetLocator(const QString& text) { locator_ = text; }
  std::vector<TTypoSizeValue*> Values() const;

  // The required length: the sortament's code size (1 to 50). Setting it
  // stores the sortament's hidden parameter "CodeSize".
  int CodeSize() const;
  void SetCodeSize(int size);

  static QString CodeText(TTypoSizeValue* value);
  bool Red(TTypoSizeValue* value) const;  // a code of the wrong length

  // The editor's check: 1 when another value of the sortament has the code.
  int Check(TTypoSizeValue* current, const QString& text) const;
  // The editor's result: the value's code made when missing and written
  // (nothing on a cancel).
  void Result(TTypoSizeValue* value, const QString& text, bool cancelled);
  bool DeleteEnabled(TTypoSizeValue* value) const;
  // "Удалить код": the deletion confirmation of the value's code.
  void DeleteCode(TTypoSizeValue* value);

 private:
  catalogue::Session session_;
  TSortament* sortament_ = nullptr;
  bool sortamentApplicability_ = false;
  bool valueApplicability_ = false;
  bool onlyAssigned_ = false;
  QString locator_;
};

}  // namespace codifier
