#pragma once
// The node images of the codifier's trees, by the indices of
// NodeImageIndex: 20 pictures, each kind drawn plain and selected.
#include <QIcon>
#include <QList>
#include <QPixmap>

class QTreeWidgetItem;
namespace bo {
class BusinessObject;
}

namespace codifier {

// The pictures 0 to 19, made once.
const QList<QPixmap>& ImageListTreeView();
// A node's icon: its picture, and the selected picture for the selected
// state; a null icon for an object without image.
QIcon NodeIcon(bo::BusinessObject* object, bool expandedWithChildren);
// The icon of a tree item showing a group: open while it shows its
// members, closed otherwise; set again on every expand and collapse.
void SetGroupNodeIcon(QTreeWidgetItem* item, bo::BusinessObject* group);
// The picture of a topic in the template item grids: material, profile,
// typo-size.
QIcon TopicIcon(int topic);

}  // namespace codifier
