/*
 * Keeps the last font size position and italic setting in one process-wide value, read by the
 * getters and changed by SetViewChoices, and works out the picture size and the instance for the
 * view.
 */
#include "editors/designation/DesignationViewLogic.h"

#include "catalogue/BoldDataModule.h"
#include "catalogue/LookUps.h"
#include "model/MaterialClasses_classes.h"

namespace editors {

namespace {

struct ViewChoices {
  int fontSizeIndex = 5;
  bool italic = false;
};
ViewChoices& choices() {
  static ViewChoices c;
  return c;
}

}  // namespace

const QStringList& ViewFontSizes() {
  static const QStringList sizes{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22"};
  return sizes;
}
int ViewFontSizeIndex() { return choices().fontSizeIndex; }
bool ViewItalic() { return choices().italic; }
void SetViewChoices(int fontSizeIndex, bool italic) {
  // A position outside the list, such as -1 from a box with no selection, keeps the old one, while
  // italic is still taken.
  if (fontSizeIndex >= 0 && fontSizeIndex < ViewFontSizes().size()) choices().fontSizeIndex = fontSizeIndex;
  choices().italic = italic;
}

// Each direction takes the larger value: extent 300x40 in a box of 200x100 gives 300x100.
QSize ViewPictureSize(const QSize& extent, const QSize& box) {
  QSize size = extent.isValid() ? extent : QSize(0, 0);
  if (size.height() <= box.height()) size.setHeight(box.height());
  if (size.width() <= box.width()) size.setWidth(box.width());
  return size;
}

TSortamentEx* FindViewedInstance(const catalogue::Session& session, const QString& objectId) {
  bo::ObjectSystem* system = session.system;
  return system ? dynamic_cast<TSortamentEx*>(
                      catalogue::FindObjectByID(*system, QStringLiteral("SortamentEx"), objectId, true))
                : nullptr;
}

}  // namespace editors
