/*
 * Builds each class list once, on its first call, and hands out a reference to that same list
 * afterwards. The identifiers are stored in lower case, so a caller that searches a list directly
 * has to lower its text first, as IsKnownClassID does.
 */
#include "automation/BOMatConst.h"

#include "core/Messages.h"

namespace automation {

const QStringList& ClassIdTable() {
  static const QStringList t{"material",           "materialgroup",     "shape",     "shapegroup",
                             "processing",         "processinggroup",   "sortament", "sortamentex",
                             "gost_mat",           "gost_sort",         "gost_tu",   "gost_proc",
                             "classificationleaf", "classificationnode"};
  return t;
}

// Unlike ClassIdTable it has typosizevalue and lacks the two classification entries.
const QStringList& NewObjectClassTable() {
  static const QStringList t{"material",        "materialgroup", "shape",        "shapegroup", "processing",
                             "processinggroup", "sortament",     "sortamentex",  "gost_mat",   "gost_sort",
                             "gost_tu",         "gost_proc",     "typosizevalue"};
  return t;
}

const QStringList& SetPropertyClassTable() {
  static const QStringList t{"material",   "materialgroup",   "shape",       "shapegroup",
                             "processing", "processinggroup", "sortamentex", "classificationleaf"};
  return t;
}

// propdefgroup and contextgroup are not in ClassIdTable, so IsKnownClassID answers false for them.
const QStringList& GroupClassTable() {
  static const QStringList t{"materialgroup", "shapegroup", "processinggroup", "propdefgroup",
                             "contextgroup"};
  return t;
}

const QStringList& ClassDisplayNames() {
  // The texts pass through core::Msg once, on the first call, and the result is kept for the
  // process.
  static const QStringList t = [] {
    // Paired with ClassIdTable by position alone: index 6 is "Сортамент" here and "sortament"
    // there. An entry added to or moved in one list needs the same change in the other.
    const char* texts[] = {"Материал",
                           "Группа материалов",
                           "Форма",
                           "Группа форм",
                           "Обработка",
                           "Группа обработок",
                           "Сортамент",
                           "Экземпляр сортамента",
                           "Документ на материал",
                           "Документ на сортамент",
                           "Документ на ТУ",
                           "Документ на обработку",
                           "Объект внешней классификации",
                           "Группа внешней классификации"};
    QStringList names;
    for (const char* text : texts) names << core::Msg(text);
    return names;
  }();
  return t;
}

bool IsKnownClassID(const QString& text) { return ClassIdTable().contains(text.toLower()); }

}  // namespace automation
