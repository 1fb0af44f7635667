#pragma once
// TfrmViewSE "Обозначение экземпляра сортамента": a sortament instance's
// designation drawn in a chosen font size, upright or italic. Created
// hidden, the same view lays a designation out for a client that draws it
// itself (the trace of the drawing steps).
#include <QDialog>
#include <QSize>
#include <memory>

#include "catalogue/Session.h"
#include "editors/designation/DesignationViewLogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TSortamentEx;

namespace catalogue {
class TSortamentExDesignation;
}

namespace editors {

class TfrmViewSE : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmViewSE(QWidget* parent = nullptr);
  ~TfrmViewSE() override;

  // The instance whose designation is drawn (none: nothing to draw).
  void SetSortamentEx(TSortamentEx* instance);
  QComboBox* fontSizeBox() const { return cbFontSize_; }
  QCheckBox* italicBox() const { return cbItalic_; }
  QScrollArea* scrollBox() const { return SBox_; }
  QLabel* image() const { return Image_; }
  // The picture as last drawn.
  const QImage& picture() const { return picture_; }
  // The builder's extent at the last drawing.
  QSize extent() const { return extent_; }

  // Lays the designation out at the size and italic setting of the
  // controls and draws it into the picture.
  void DrawView();
  // The same for a size and setting given (the trace request); answers the
  // builder's trace text.
  QString TraceAt(int fontSize, bool italic);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void draw(int fontSize, bool italic);

  TSortamentEx* instance_ = nullptr;
  std::unique_ptr<catalogue::TSortamentExDesignation> designation_;
  QComboBox* cbFontSize_;
  QCheckBox* cbItalic_;
  QScrollArea* SBox_;
  QLabel* Image_;
  QImage picture_;
  QSize extent_;
};

// Shows the view modally for the instance.
void ShowSortamentExDesignation(TSortamentEx* instance);

// The designation of the instance with that ObjectID laid out for a client:
// extent, height of the drawing area and trace text. An ObjectID that names
// no instance gives an empty trace and leaves extent and height alone.
void GetDesignationTrace(const catalogue::Session& session, const QString& objectId, bool italic,
                         int fontSize, QSize& extent, int& height, QString& trace);

}  // namespace editors
