#pragma once
// The material supplement panel's rules without widgets: the texts it shows
// (the material's purpose, a substitution's conditions), when "Подробнее..."
// may be used and what it opens.
#include <QString>
#include <vector>

namespace bo {
class BusinessObject;
}

namespace mainwindow {

class MaterialAppLogic {
 public:
  // The text of an object's Description (kept as bytes, UTF-8); empty for
  // none.
  static QString DescriptionOf(bo::BusinessObject* object);
  // The conditions shown for a substitution: its description while the
  // panel lists it, else none.
  static QString ConditionsText(bo::BusinessObject* substitution,
                                const std::vector<bo::BusinessObject*>& listed);
  // "Подробнее...": a current substitution in the focused list.
  static bool InformEnabled(bool listFocused, bo::BusinessObject* substitution);
  // The substitution's substitute material in its editor, information mode.
  static void Inform(bo::BusinessObject* substitution);
};

}  // namespace mainwindow
