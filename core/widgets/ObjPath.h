#pragma once
// The path line: names the current object by its path in the tree, shortened
// in front with "..." so that it fits its edit field.
#include <QFontMetrics>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLineEdit;

namespace core {

class TObjPath {
 public:
  // Measures with the field's font unless a measure is given (tests).
  explicit TObjPath(QLineEdit* edit);
  TObjPath(QLineEdit* edit, std::function<int(const QString&)> textWidth, std::function<int()> clientWidth);

  void AddSegment(const QString& text);
  void InsertFirst(const QString& text);
  void AddList(const QStringList& list);
  void Clear();
  void Refresh() { Render(); }
  void Render();

  const QStringList& Segments() const { return segments_; }
  // The text that fits the width (also used by Render).
  QString FittedText(int width) const;

  const QString Separator = QStringLiteral("\\");
  const QString Ellipsis = QStringLiteral("...");

 private:
  QString tail(qsizetype k) const;

  QPointer<QLineEdit> edit_;
  std::function<int(const QString&)> textWidth_;
  std::function<int()> clientWidth_;
  QStringList segments_;
};

}  // namespace core
