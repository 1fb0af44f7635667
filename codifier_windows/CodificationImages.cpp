/*
 * Paints the tree pictures in code, once, and hands out icons by their index in the list. The
 * index is purely positional: four folders come first, then a plain and a selected badge for each
 * kind. NodeIcon and TopicIcon depend on that order, so a new kind belongs at the end of the
 * table.
 */
#include "codifier_windows/CodificationImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QTreeWidgetItem>

#include "codifier/CodificationCommon.h"

namespace codifier {

namespace {

// The drawing coordinates below are fixed for this size, so changing it alone does not scale the
// pictures.
constexpr int kSize = 16;

// A folder, open or closed; selected ones are drawn in a stronger tone.
QPixmap folder(bool open, bool selected) {
  QPixmap p(kSize, kSize);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor fill = selected ? QColor(0xE0, 0xA0, 0x10) : QColor(0xF5, 0xCC, 0x5C);
  g.setPen(QColor(0x8A, 0x62, 0x00));
  g.setBrush(fill);
  // Half-pixel coordinates centre the one-pixel pen on whole pixels, which keeps straight lines
  // sharp under antialiasing.
  g.drawRect(QRectF(1.5, 4.5, 13, 9));
  g.drawRect(QRectF(1.5, 2.5, 5, 2));
  if (open) {
    QPainterPath flap;
    flap.moveTo(3.5, 7.5);
    flap.lineTo(15.5, 7.5);
    flap.lineTo(13.5, 13.5);
    flap.lineTo(1.5, 13.5);
    flap.closeSubpath();
    g.setBrush(fill.lighter(120));
    g.drawPath(flap);
  }
  return p;
}

// A rounded badge of the kind's colour with its letter.
QPixmap badge(QColor colour, QChar letter, bool selected) {
  QPixmap p(kSize, kSize);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(selected ? QPen(Qt::black, 1.5) : QPen(colour.darker(150)));
  g.setBrush(selected ? colour.darker(115) : colour);
  g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  QFont font = g.font();
  font.setPixelSize(10);
  font.setBold(true);
  g.setFont(font);
  g.setPen(Qt::white);
  g.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QString(letter));
  return p;
}

QList<QPixmap> makeImages() {
  QList<QPixmap> images;
  // Gives 0 closed, 1 closed selected, 2 open, 3 open selected.
  for (bool open : {false, true})
    for (bool selected : {false, true}) images << folder(open, selected);
  // Material, instance, shape, table, template, attribute, template item,
  // attribute value: 4 to 18, each then selected.
  const struct {
    QColor colour;
    char16_t letter;
  } kinds[] = {
      {QColor(0x3A, 0x7D, 0xC9), u'М'}, {QColor(0x2E, 0x9E, 0x6A), u'С'}, {QColor(0x8E, 0x5C, 0xC2), u'П'},
      {QColor(0xC9, 0x5A, 0x3A), u'Т'}, {QColor(0x5A, 0x6B, 0x7D), u'Ш'}, {QColor(0xB0, 0x8A, 0x1E), u'А'},
      {QColor(0x4C, 0x8C, 0x9E), u'Э'}, {QColor(0x9E, 0x4C, 0x7A), u'З'},
  };
  // Counting kinds from 0, kind k gets 4 + 2k plain and 5 + 2k selected: the third, k = 2, has 8
  // and 9.
  for (const auto& k : kinds)
    for (bool selected : {false, true}) images << badge(k.colour, QChar(k.letter), selected);
  return images;
}

}  // namespace

// Built on the first call, not at program start, because a QPixmap needs the GUI application to
// exist.
const QList<QPixmap>& ImageListTreeView() {
  static const QList<QPixmap> images = makeImages();
  return images;
}

// A negative index means no picture and gives an empty icon. The selected index is not tested, so
// it must be valid whenever the plain one is.
QIcon NodeIcon(bo::BusinessObject* object, bool expandedWithChildren) {
  const int plain = NodeImageIndex(object, false, expandedWithChildren);
  if (plain < 0) return {};
  QIcon icon(ImageListTreeView().at(plain));
  icon.addPixmap(ImageListTreeView().at(NodeImageIndex(object, true, expandedWithChildren)), QIcon::Selected);
  return icon;
}

// Reads the item's present state, so it has to be called again after an expansion, a collapse or a
// change of children. An expanded group without children counts as not expanded.
void SetGroupNodeIcon(QTreeWidgetItem* item, bo::BusinessObject* group) {
  item->setIcon(0, NodeIcon(group, item->isExpanded() && item->childCount() > 0));
}

QIcon TopicIcon(int topic) {
  // The pictures of a material, a shape and a sortament instance.
  static const int kIndex[] = {4, 8, 6};
  // The bound 2 is the last place in kIndex, so both must grow together. Topic 1 gives picture 8,
  // the plain badge of the third kind.
  if (topic < 0 || topic > 2) return {};
  return QIcon(ImageListTreeView().at(kIndex[topic]));
}

}  // namespace codifier
