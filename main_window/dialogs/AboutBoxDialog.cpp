/*
 * Lays out the about box from texts that are already cut to their final form, and runs it.
 * ShowAbout turns the version values into AboutTexts, builds the box on the stack, registers it
 * and blocks in exec() until the user closes it. The value labels are children of the box, so the
 * pointers its accessors return are valid only while it lives.
 */
#include "main_window/dialogs/AboutBoxDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"

namespace mainwindow {

TfrmAbout::TfrmAbout(const AboutTexts& texts, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral(" О программе"));
  // This replaces the whole set of flags, so the title bar and the close button have to be named
  // again.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setProperty("helpContext", kAboutHelpTopic);
  auto* column = new QVBoxLayout(this);
  auto* pnProductName = new QLabel(texts.productName, this);
  pnProductName->setObjectName(QStringLiteral("pnProductName"));
  // Plain text keeps QLabel from reading a title that looks like markup as rich text.
  pnProductName->setTextFormat(Qt::PlainText);
  pnProductName->setAlignment(Qt::AlignCenter);
  QFont big = pnProductName->font();
  // Scaled from the label's own font, so 10 points become 16.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  pnProductName->setFont(big);
  pnProductName->setFrameShape(QFrame::StyledPanel);
  pnProductName->setMinimumHeight(48);
  column->addWidget(pnProductName);

  // Created without a parent; column takes it over in addLayout below.
  auto* body = new QHBoxLayout;
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("imgProgram"));
  picture->setPixmap(uikit::ImageIcon(uikit::ImageList::Tree, 12).pixmap(64, 64));
  picture->setAlignment(Qt::AlignTop);
  body->addWidget(picture);
  auto* grid = new QGridLayout;
  // Makes one value label; its text can be selected with the mouse, so a version can be copied.
  auto value = [this](const QString& name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  labVersion_ = value(QStringLiteral("LabVersion"), texts.version);
  labBuild_ = value(QStringLiteral("LabBuild"), texts.build);
  labDate_ = value(QStringLiteral("LabDate"), texts.date);
  const QString captions[] = {QStringLiteral("Версия"), QStringLiteral("Номер сборки"),
                              QStringLiteral("Дата сборки")};
  // Paired with captions by index: a row added or moved here needs the same change there and in
  // the loop's bound.
  QLabel* values[] = {labVersion_, labBuild_, labDate_};
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(new QLabel(captions[r], this), r, 0);
    grid->addWidget(values[r], r, 1);
  }
  grid->setColumnStretch(1, 1);
  body->addLayout(grid, 1);
  column->addLayout(body);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  QPushButton* support = buttons->addButton(QStringLiteral("Поддержка..."), QDialogButtonBox::HelpRole);
  support->setObjectName(QStringLiteral("btnSupport"));
  // The buttons are wired one by one, not through the button box's signals. Support opens the help
  // topic and leaves the box open.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(support, &QPushButton::clicked, this, [] { core::ShowHelpContext(kAboutHelpTopic); });
  column->addWidget(buttons);
  setMinimumWidth(360);
}

void ShowAbout(const VersionInfo& info) {
  // Only an entirely empty map suppresses the box; a single missing value is shown as "?".
  if (info.isEmpty()) return;
  TfrmAbout box(MakeAboutTexts(info));
  // Declared after the box so that it is destroyed first, while the dialog still exists.
  uikit::DialogRegistration registered(&box);
  box.exec();
}

}  // namespace mainwindow
