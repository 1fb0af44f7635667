/*
 * Draws the designation of a sortament instance as a picture in a small fixed dialog, with a
 * choice of font size and italics. The instance is set first; showing the window or changing a
 * choice then runs draw(), which measures the text on a throwaway image and paints it on one of
 * the right size. ShowSortamentExDesignation runs the dialog modally, starting from the remembered
 * choices. GetDesignationTrace uses the same drawing on a window that stays hidden, to get
 * measurements and the trace.
 */
#include "editors/designation/DesignationView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "catalogue/Designation.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"

namespace editors {

namespace {

// The window's design: a fixed dialog, panels above and below the picture.
constexpr int kWidth = 488, kHeight = 203, kTop = 28, kBottom = 32;

}  // namespace

TfrmViewSE::TfrmViewSE(QWidget* parent)
    : QDialog(parent), designation_(std::make_unique<catalogue::TSortamentExDesignation>()) {
  setObjectName(QStringLiteral("frmViewSE"));
  setWindowTitle(QStringLiteral("Обозначение экземпляра сортамента"));
  setProperty("helpContext", int(core::help::ViewSE));
  setFixedSize(kWidth, kHeight);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("pnTop"));
  top->setGeometry(0, 0, kWidth, kTop);
  auto* label = new QLabel(QStringLiteral("Размер шрифта"), top);
  label->setGeometry(8, 4, 100, 20);
  cbFontSize_ = new QComboBox(top);
  cbFontSize_->setObjectName(QStringLiteral("cbFontSize"));
  cbFontSize_->addItems(ViewFontSizes());
  cbFontSize_->setMaxVisibleItems(12);
  cbFontSize_->setGeometry(112, 3, 64, 22);
  label->setBuddy(cbFontSize_);
  cbItalic_ = new QCheckBox(QStringLiteral("Курс&ив"), top);
  cbItalic_->setObjectName(QStringLiteral("cbItalic"));
  cbItalic_->setGeometry(192, 4, 120, 20);

  SBox_ = new QScrollArea(this);
  SBox_->setObjectName(QStringLiteral("SBox"));
  SBox_->setFrameShape(QFrame::NoFrame);
  // The box fills the space between the panels: 203 - 28 - 32 = 143 high, starting at y = 28.
  SBox_->setGeometry(0, kTop, kWidth, kHeight - kTop - kBottom);
  // The label keeps the size draw() gives it, so a picture larger than the box is scrolled instead
  // of squeezed.
  SBox_->setWidgetResizable(false);
  Image_ = new QLabel;
  Image_->setObjectName(QStringLiteral("Image"));
  Image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The label is created without a parent; the scroll area takes ownership here.
  SBox_->setWidget(Image_);

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("pnBottom"));
  bottom->setGeometry(0, kHeight - kBottom, kWidth, kBottom);
  auto* ok = new QPushButton(QStringLiteral("O&K"), bottom);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  ok->setGeometry(kWidth - 176, 4, 80, 25);
  auto* help = new QPushButton(QStringLiteral("С&правка"), bottom);
  help->setObjectName(QStringLiteral("btnHelp"));
  help->setGeometry(kWidth - 88, 4, 80, 25);
  // OK is also the cancel button: Esc closes the view the same way.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(core::help::ViewSE); });
  // Changes made before the window is visible draw nothing, because showEvent draws with whatever
  // is chosen by then.
  connect(cbFontSize_, &QComboBox::currentIndexChanged, this, [this] {
    if (isVisible()) DrawView();
  });
  connect(cbItalic_, &QCheckBox::toggled, this, [this] {
    if (isVisible()) DrawView();
  });
}

TfrmViewSE::~TfrmViewSE() = default;

// The pointer is kept as well as passed on, because draw() replaces the builder and has to give
// the new one the same instance. The instance must stay alive as long as the view may draw.
void TfrmViewSE::SetSortamentEx(TSortamentEx* instance) {
  instance_ = instance;
  designation_->SetSortamentEx(instance);
}

void TfrmViewSE::draw(int fontSize, bool italic) {
  QFont f = font();
  f.setPointSize(fontSize);
  // Reset first, so that a failed measurement leaves an invalid size and not the extent of the
  // previous drawing.
  extent_ = QSize();
  // A fresh builder each time: its extents are kept from one layout to the
  // next, so a second layout on the same builder would measure too much.
  designation_ = std::make_unique<catalogue::TSortamentExDesignation>();
  designation_->SetSortamentEx(instance_);
  // Laid out on a probe first: the picture takes the size it needs.
  {
    // One pixel is enough: the image only gives the painter something to measure text on.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    painter.setFont(f);
    designation_->SetCanvas(&painter);
    designation_->SetItalic(italic);
    designation_->BuildBlocks();
    try {
      extent_ = designation_->GetExtent();
    } catch (...) {
      // Sizing errors leave the picture at the box's size; it is drawn still.
    }
    // The builder outlives both painters, so its canvas is cleared before each painter ends.
    designation_->SetCanvas(nullptr);
  }
  const QSize size = ViewPictureSize(extent_, SBox_->size());
  picture_ = QImage(size, QImage::Format_RGB32);
  picture_.fill(Qt::white);
  QPainter painter(&picture_);
  painter.setFont(f);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  designation_->SetCanvas(&painter);
  designation_->SetItalic(italic);
  // The blocks are built again for the real canvas; extent_ was already taken from the first
  // layout and is not measured again.
  designation_->BuildBlocks();
  designation_->Draw(QRect(QPoint(0, 0), size));
  designation_->SetCanvas(nullptr);
  // Painting must be finished before the image is converted for the label.
  painter.end();
  Image_->setPixmap(QPixmap::fromImage(picture_));
  Image_->resize(size);
}

void TfrmViewSE::DrawView() { draw(cbFontSize_->currentText().toInt(), cbItalic_->isChecked()); }

// The trace is read from the builder that draw() has just filled, so the drawing has to come
// first. Size and italics come from the arguments, not from the controls.
QString TfrmViewSE::TraceAt(int fontSize, bool italic) {
  draw(fontSize, italic);
  return designation_->GetTrace();
}

void TfrmViewSE::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  DrawView();
}

// OK, Esc and closing the window all end here, so the choices are remembered whichever way the
// dialog is left.
void TfrmViewSE::done(int result) {
  SetViewChoices(cbFontSize_->currentIndex(), cbItalic_->isChecked());
  QDialog::done(result);
}

void ShowSortamentExDesignation(TSortamentEx* instance) {
  TfrmViewSE view;
  view.SetSortamentEx(instance);
  {
    // The signals are blocked so that restoring the choices does not run the change handlers.
    const QSignalBlocker a(view.fontSizeBox()), b(view.italicBox());
    view.fontSizeBox()->setCurrentIndex(ViewFontSizeIndex());
    view.italicBox()->setChecked(ViewItalic());
  }
  uikit::DialogRegistration registration(&view);
  view.exec();
}

void GetDesignationTrace(const catalogue::Session& session, const QString& objectId, bool italic,
                         int fontSize, QSize& extent, int& height, QString& trace) {
  TfrmViewSE view;  // never shown
  trace.clear();
  TSortamentEx* instance = FindViewedInstance(session, objectId);
  // When the instance is not found, trace is empty, and extent and height keep the caller's
  // values.
  if (!instance) return;
  view.SetSortamentEx(instance);
  trace = view.TraceAt(fontSize, italic);
  extent = view.extent();
  // The constructor sets the box's geometry directly, so its height of 143 is known without
  // showing the window.
  height = view.scrollBox()->height();
}

}  // namespace editors
