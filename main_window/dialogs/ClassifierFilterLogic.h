#pragma once
// The filter choice of the external classifier: one check per filter of the
// loaded legacy library; applying writes the checks back as the filters'
// states and tells whether any changed.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "catalogue/LegacyDispatcher.h"

namespace mainwindow {

class ClassifierFilterLogic {
 public:
  // `filters`: the library's list, or null when no library is loaded.
  explicit ClassifierFilterLogic(std::vector<catalogue::TFilterEntry>* filters) : filters_(filters) {}

  // "При&менить" only with at least one filter.
  bool ApplyEnabled() const { return filters_ && !filters_->empty(); }
  // The list's items: captions and checks (none while Apply is disabled).
  QStringList Captions() const;
  QList<bool> Checks() const;
  // Writes the checks as the filters' states; true when any differed.
  bool Apply(const QList<bool>& checks);

 private:
  std::vector<catalogue::TFilterEntry>* filters_;
};

inline constexpr int kClassifierFilterHelpTopic = 311;

}  // namespace mainwindow
