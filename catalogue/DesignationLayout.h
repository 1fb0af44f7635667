#pragma once
// The blocks a designation is drawn in: a run of fields on one line, with
// the blocks above it (numerator), below it (denominator) and after it.
#include <QString>
#include <memory>
#include <vector>

class TFieldDef;

namespace catalogue {

class TSortamentExDesignation;

class TSDBlock {
 public:
  // One piece to draw: a text, or an empty text carrying a special-character
  // or line field.
  struct Piece {
    QString text;
    TFieldDef* field = nullptr;
    int width = 0;
    int height = 0;
  };

  // Builds the block from `firstField` (none: the pattern's root field) and
  // everything it leads to, then measures it.
  TSDBlock(TSortamentExDesignation& designation, TFieldDef* firstField);

  // Places the block tree with its top left corner at (x, y).
  void Place(int x, int y);
  bool IsLine() const;
  // The larger width of the numerator and the denominator.
  int LineLength() const;

  TSortamentExDesignation& Designation;
  TFieldDef* FirstField = nullptr;
  std::vector<TFieldDef*> Fields;
  std::vector<bool> Shown;
  std::vector<Piece> Texts;
  std::unique_ptr<TSDBlock> Upper, Lower, Next;
  int X = 0, Y = 0, Width = 0, Height = 0;

 private:
  void buildTexts();
  void measure();
};

}  // namespace catalogue
