/*
 * Lays out and paints a designation as a tree of blocks, and can deliver it as an image. The
 * TSDBlock constructor gathers a run of fields, builds further blocks for what follows, sits above
 * or sits below, and measures itself. Place gives the blocks coordinates and widens the extents
 * kept in the designation, which GetExtent turns into a size, while paint walks the placed blocks
 * and records what it draws in the trace. Canvas and italic must be set before BuildBlocks, which
 * fixes the sizes from the canvas font and device.
 */
#include "catalogue/DesignationLayout.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "catalogue/Designation.h"
#include "core/BOXMLUtils.h"
#include "model/MaterialClasses_classes.h"

namespace catalogue {

namespace {

constexpr int kSpecialField = 2;
constexpr int kLineField = 4;

bool isLine(TFieldDef* f) { return f && f->Get_FieldType() == kLineField; }

// Takes the first child with the given alignment: callers use 1 for the field that follows, 2 for
// the one above and 3 for the one below. The field itself must not be null.
TFieldDef* childAt(TFieldDef* field, int alignment) {
  auto children = field->Get_baseTo();
  for (int i = 0; i < children.Count(); ++i)
    if (children.GetItem(i)->Get_Alignment() == alignment) return children.GetItem(i);
  return nullptr;
}

QFont fontOf(const TSortamentExDesignation& d) {
  QFont font = d.Canvas()->font();
  font.setItalic(d.Italic());
  return font;
}

QFont specialFont(const TSortamentExDesignation& d, TFieldDef* field) {
  QFont font = fontOf(d);
  font.setFamily(ParseFontSpec(field->Get_Expression()).fontName);
  return font;
}

// In italic the slant of the last character needs room.
int italicExtra(const TSortamentExDesignation& d, const QFontMetrics& metrics, const QString& text) {
  // The reserve is 0.8 of the last character's advance, rounded: an advance of 10 adds 8.
  if (!d.Italic() || text.isEmpty()) return 0;
  return int(std::lround(metrics.horizontalAdvance(text.back()) * 0.8));
}

}  // namespace

TSDBlock::TSDBlock(TSortamentExDesignation& designation, TFieldDef* firstField) : Designation(designation) {
  FirstField = firstField ? firstField : designation.RootField();
  if (!FirstField) return;
  for (TFieldDef* field = FirstField; field;) {
    Fields.push_back(field);
    Shown.push_back(designation.FieldShown(field));
    TFieldDef* next = childAt(field, 1);
    if (!next) break;
    // A block holds either line fields or other fields, never a mix, so a change of kind starts
    // the Next block. Text, text, line, text thus gives three chained blocks.
    if (isLine(FirstField) != isLine(next)) {
      Next = std::make_unique<TSDBlock>(designation, next);
      break;
    }
    field = next;
  }
  buildTexts();
  // Only the first field of the run is asked for blocks above and below. Both must exist before
  // measure, since a line takes its width from theirs.
  if (TFieldDef* up = childAt(FirstField, 2)) Upper = std::make_unique<TSDBlock>(designation, up);
  if (TFieldDef* down = childAt(FirstField, 3)) Lower = std::make_unique<TSDBlock>(designation, down);
  measure();
}

void TSDBlock::buildTexts() {
  const bool dropFirstPrefix = Designation.RemoveLeadingPrefix();
  QString text;
  int shownCount = 0;
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (!Shown[i]) continue;
    TFieldDef* field = Fields[i];
    QString prefix = field->Get_Prefix();
    // The count runs over shown fields, so the prefix removed is that of the first visible field
    // even when hidden ones precede it.
    if (shownCount++ == 0 && dropFirstPrefix) prefix.clear();
    switch (field->Get_FieldType()) {
      case kSpecialField:
        // Text gathered so far goes out first, with this field's prefix at its end, because the
        // special character needs a piece of its own in another font.
        if (!text.isEmpty())
          Texts.push_back({text + prefix});
        else if (!prefix.isEmpty())
          Texts.push_back({prefix});
        Texts.push_back({QString(), field});
        text.clear();
        break;
      case kLineField:
        Texts.push_back({QString(), field});
        break;
      default: {
        const QString value = Designation.FieldValue(field);
        // A prefix is dropped along with an empty value, so such a field adds nothing to the text.
        if (value.isEmpty()) prefix.clear();
        text += prefix + value;
        break;
      }
    }
  }
  if (!text.isEmpty()) Texts.push_back({text});
}

bool TSDBlock::IsLine() const { return isLine(FirstField); }

int TSDBlock::LineLength() const { return std::max(Upper ? Upper->Width : 0, Lower ? Lower->Width : 0); }

void TSDBlock::measure() {
  QPainter* canvas = Designation.Canvas();
  Width = 0;
  Height = 0;
  for (Piece& piece : Texts) {
    if (piece.field && piece.field->Get_FieldType() == kSpecialField) {
      const QFontMetrics metrics(specialFont(Designation, piece.field), canvas->device());
      const QString ch = ParseFontSpec(piece.field->Get_Expression()).character;
      piece.width = metrics.horizontalAdvance(ch) + italicExtra(Designation, metrics, ch);
      piece.height = metrics.height();
    } else if (piece.field) {
      piece.width = LineLength();
      // Zero height makes Y the line itself, so Place puts the upper and lower blocks around it, a
      // margin away.
      piece.height = 0;
    } else {
      const QFontMetrics metrics(fontOf(Designation), canvas->device());
      piece.width = metrics.horizontalAdvance(piece.text) + italicExtra(Designation, metrics, piece.text);
      piece.height = metrics.height();
    }
    Width += piece.width;
    Height = std::max(Height, piece.height);
  }
}

void TSDBlock::Place(int x, int y) {
  X = x;
  Y = y;
  const int marginX = Designation.MarginX, marginY = Designation.MarginY;
  if (Upper) Upper->Place(x, y - Upper->Height - marginY);
  if (Lower) Lower->Place(x, y + Height + marginY);
  // Next is of the other kind, so text and line are centred on each other: text at y 10 with
  // height 20 puts its line at 20, and a following text of height 20 goes back to 20 - 10 = 10.
  if (Next) Next->Place(x + Width + 2 * marginX, IsLine() ? y - Next->Height / 2 : y + Height / 2);
  Designation.RightMost = std::max(Designation.RightMost, x + Width);
  Designation.BottomMost = std::max(Designation.BottomMost, y + Height);
  Designation.TopMost = std::min(Designation.TopMost, y);
}

// ---- TSortamentExDesignation: canvas, blocks, drawing

void TSortamentExDesignation::SetCanvas(QPainter* canvas) {
  canvas_ = canvas;
  if (canvas_) {
    QPen pen(canvas_->pen().color());
    pen.setStyle(Qt::SolidLine);
    canvas_->setPen(pen);
    QFont font = canvas_->font();
    font.setItalic(italic_);
    canvas_->setFont(font);
  }
}

void TSortamentExDesignation::SetItalic(bool italic) {
  italic_ = italic;
  if (canvas_) {
    QFont font = canvas_->font();
    font.setItalic(italic);
    canvas_->setFont(font);
  }
}

// Without an instance, its material link, the link's Get_gost_TU object or a canvas, the blocks
// stay null, and GetExtent and Draw fall back on the fixed text. Old blocks are dropped in that
// case too.
void TSortamentExDesignation::BuildBlocks() {
  blocks_.reset();
  TSortamentMaterial* link = instance_ ? instance_->Get_sortamentMaterial() : nullptr;
  if (!link || !link->Get_gost_TU() || !canvas_) return;
  blocks_ = std::make_unique<TSDBlock>(*this, nullptr);
}

void TSortamentExDesignation::traceNode(int mode,
                                        std::initializer_list<std::pair<const char*, QString>> attributes) {
  pugi::xml_node node = core::AddChildElement(traceRoot_, QStringLiteral("Node"));
  core::AddAttribute(node, QStringLiteral("Mode"), QString::number(mode));
  for (const auto& [name, value] : attributes) core::AddAttribute(node, QString::fromLatin1(name), value);
}

void TSortamentExDesignation::setFont(const QFont& font) {
  canvas_->setFont(font);
  traceNode(0, {{"Text", font.family()}});
}

void TSortamentExDesignation::Draw(const QRect& rect) {
  trace_.reset();
  traceRoot_ = core::AddChildElement(trace_, QStringLiteral("Nodes"));
  bounds_ = rect;
  if (!canvas_) return;
  canvas_->fillRect(rect, canvas_->brush());
  traceNode(1, {});
  const QFontMetrics metrics(canvas_->font(), canvas_->device());
  if (!blocks_) {
    const QString text = QString::fromUtf8(kNoTemplateDrawn);
    canvas_->drawText(QPoint(rect.left() + 3, rect.top() + 3 + metrics.ascent()), text);
    traceNode(
        3,
        {{"X1", QString::number(rect.left() + 3)}, {"Y1", QString::number(rect.top() + 3)}, {"Text", text}});
    return;
  }
  // Place only widens the extents, so leftovers from an earlier GetExtent would otherwise remain.
  resetExtents();
  // Centres the first block's own height: a rectangle at top 0 with height 50 and a block of 20
  // give y = 15. A result below 1 falls back to the top margin.
  int y = rect.top() + (rect.height() - blocks_->Height) / 2;
  if (y < 1) y = rect.top() + MarginY;
  blocks_->Place(rect.left() + MarginX, y);
  paint(blocks_.get());
}

void TSortamentExDesignation::paint(TSDBlock* block) {
  if (block->IsLine()) {
    const int length = block->LineLength();
    if (length > 0) {
      canvas_->drawLine(block->X, block->Y, block->X + length, block->Y);
      traceNode(2, {{"X1", QString::number(block->X)},
                    {"Y1", QString::number(block->Y)},
                    {"X2", QString::number(block->X + length)},
                    {"Y2", QString::number(block->Y)}});
    }
  } else {
    int x = block->X;
    for (const TSDBlock::Piece& piece : block->Texts) {
      QString text = piece.text;
      const QFont previous = canvas_->font();
      const bool special = piece.field && piece.field->Get_FieldType() == kSpecialField;
      if (special) {
        setFont(specialFont(*this, piece.field));
        text = ParseFontSpec(piece.field->Get_Expression()).character;
      }
      if (!text.isEmpty()) {
        const QFontMetrics metrics(canvas_->font(), canvas_->device());
        canvas_->drawText(QPoint(x, block->Y + metrics.ascent()), text);
        traceNode(3, {{"X1", QString::number(x)}, {"Y1", QString::number(block->Y)}, {"Text", text}});
      }
      // Restores the font so the next piece is drawn as it was measured; this change enters the
      // trace as well.
      if (special) setFont(previous);
      x += piece.width;
    }
  }
  if (block->Upper) paint(block->Upper.get());
  if (block->Lower) paint(block->Lower.get());
  if (block->Next) paint(block->Next.get());
}

QSize TSortamentExDesignation::GetExtent() {
  if (!blocks_) {
    // Room for the text drawn without a pattern.
    if (!canvas_) return QSize(0, 0);
    const QFontMetrics metrics(canvas_->font(), canvas_->device());
    return QSize(metrics.horizontalAdvance(QString::fromUtf8(kNoTemplateDrawn)) + 2 * 3,
                 metrics.height() + 2 * 3);
  }
  blocks_->Place(0, 0);
  // TopMost goes negative when a block sits above the origin and so adds to the height: BottomMost
  // 30, TopMost -18 and MarginY 2 give 30 + 4 + 18 = 52.
  return QSize(2 * MarginX + RightMost, BottomMost + 2 * MarginY - TopMost);
}

// Runs the same steps twice, since the size is known only after the blocks are measured, and
// measuring needs a painter on some device. The painter ends with each run, before the image is
// returned.
QImage DesignationImage(TSortamentEx* instance, const QString& fontName, const QColor& colour, int fontSize,
                        bool bold, bool italic) {
  try {
    QFont font(fontName, fontSize);
    font.setBold(bold);
    // Sizes on a probe image first, then draws on an image of that size.
    auto drawOn = [&](QImage& target, bool draw) {
      QPainter painter(&target);
      painter.setFont(font);
      painter.setPen(colour);
      // Draw fills its rectangle with this brush, which covers the new image's uninitialised
      // pixels.
      painter.setBrush(Qt::white);
      TSortamentExDesignation d;
      d.SetSortamentEx(instance);
      d.SetCanvas(&painter);
      d.SetItalic(italic);
      d.BuildBlocks();
      const QSize size = d.GetExtent();
      if (draw) d.Draw(QRect(QPoint(0, 0), size));
      return size;
    };
    QImage probe(1, 1, QImage::Format_RGB32);
    const QSize size = drawOn(probe, false);
    if (size.isEmpty()) return {};
    QImage image(size, QImage::Format_RGB32);
    drawOn(image, true);
    return image;
  } catch (...) {
    // No image: the window leaves the clipboard as it was.
    return {};
  }
}

}  // namespace catalogue
