// The shared widgets on the offscreen platform: the outlook bar's veto and
// order, the panel status bar's clicks, and the icon table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/IconTable.h"
#include "platform/ui/OutlookBar.h"
#include "platform/ui/PanelStatusBar.h"

namespace {

TEST(OutlookBar, HeaderChangesAskFirstAndTellAfter) {
  uikit::TOutlookBar bar;
  for (int i = 0; i < 3; ++i)
    bar.addHeader(QStringLiteral("Header%1").arg(i), QStringLiteral("Заголовок %1").arg(i), new QWidget);
  bar.resize(280, 400);
  bar.show();
  EXPECT_EQ(bar.currentIndex(), 0);
  QSignalSpy changed(&bar, &uikit::TOutlookBar::currentChanged);
  bar.setCanChange([](int index) { return index != 2; });
  QTest::mouseClick(bar.headerButton(2), Qt::LeftButton);
  EXPECT_EQ(bar.currentIndex(), 0);
  EXPECT_FALSE(bar.headerButton(2)->isChecked());
  QTest::mouseClick(bar.headerButton(1), Qt::LeftButton);
  EXPECT_EQ(bar.currentIndex(), 1);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toInt(), 1);
  // The page sits below its header, the later headers below the page.
  EXPECT_LT(bar.headerButton(1)->geometry().bottom(), bar.page(1)->parentWidget()->geometry().top());
  EXPECT_GT(bar.headerButton(2)->geometry().top(), bar.page(1)->parentWidget()->geometry().bottom());
  bar.setHeaderVisible(0, false);
  EXPECT_FALSE(bar.setCurrentIndex(0));
  EXPECT_FALSE(bar.headerButton(0)->isVisible());
}

TEST(PanelStatusBar, PanelsKeepTheirWidthsAndTellClicks) {
  uikit::TPanelStatusBar bar;
  for (int w : {60, 150, 100}) bar.addPanel(w);
  bar.resize(600, 24);
  bar.show();
  bar.setPanelText(1, QStringLiteral("<b>Чтение</b>"));
  EXPECT_EQ(bar.panel(1)->textFormat(), Qt::PlainText);
  EXPECT_EQ(bar.panelText(1), QStringLiteral("<b>Чтение</b>"));
  EXPECT_EQ(bar.panel(0)->parentWidget()->width(), 60);
  QSignalSpy clicked(&bar, &uikit::TPanelStatusBar::panelClicked);
  QSignalSpy doubled(&bar, &uikit::TPanelStatusBar::panelDoubleClicked);
  QTest::mouseClick(bar.panel(1), Qt::LeftButton);
  QTest::mouseDClick(bar.panel(2), Qt::LeftButton);
  ASSERT_GE(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 1);
  ASSERT_EQ(doubled.size(), 1);
  EXPECT_EQ(doubled[0][0].toInt(), 2);
}

TEST(IconTable, EveryIndexTheTreesUseGivesAPicture) {
  for (int i = 0; i <= 17; ++i)
    EXPECT_FALSE(uikit::ImageIcon(uikit::ImageList::Tree, i).pixmap(16, 16).isNull())
        << i << " " << uikit::ImageName(uikit::ImageList::Tree, i).toStdString();
  // Every command picture the windows use has its own name: an unnamed one
  // falls back to the pale generic page, which reads as a disabled button.
  for (int i : {2, 8, 35, 48, 67, 73, 115, 116, 117, 124}) {
    EXPECT_FALSE(uikit::ImageIcon(uikit::ImageList::Actions, i).pixmap(16, 16).isNull()) << i;
    EXPECT_NE(uikit::ImageName(uikit::ImageList::Actions, i), QStringLiteral("text-x-generic")) << i;
  }
  EXPECT_EQ(uikit::ImageName(uikit::ImageList::Tree, 999), QStringLiteral("text-x-generic"));
}

// How much darker than the tool bar's background a button draws: the sum,
// over its pixels, of how far each is below the background's lightness.
double inkOf(QToolButton* button) {
  const QImage image = button->grab().toImage();
  const int background = button->palette().color(QPalette::Window).lightness();
  double ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ink += std::max(0, background - QColor(image.pixel(x, y)).lightness());
  return ink;
}

// Symbolic tool-bar icons read as enabled when their command is and as
// disabled when it is not: enabled they are drawn in the text colour,
// clearly darker than the pale picture of a disabled command.
TEST(IconTable, AnEnabledSymbolicIconIsDarkAndItsDisabledOnePale) {
  struct Case {
    const char* what;
    QIcon icon;
  };
  const Case cases[] = {
      {"a theme name", uikit::ThemeIcon(QStringLiteral("edit-find-symbolic"))},
      {"the clipboard panel's index", uikit::ImageIcon(uikit::ImageList::Actions, 67)},
      {"the editing mode's index", uikit::ImageIcon(uikit::ImageList::Actions, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.icon.isNull());
    const QImage normal = c.icon.pixmap(16, QIcon::Normal).toImage();
    const QImage disabled = c.icon.pixmap(16, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
    QToolBar bar;
    QAction* on = bar.addAction(c.icon, QStringLiteral("Включена"));
    QAction* off = bar.addAction(c.icon, QStringLiteral("Выключена"));
    off->setEnabled(false);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* onButton = qobject_cast<QToolButton*>(bar.widgetForAction(on));
    auto* offButton = qobject_cast<QToolButton*>(bar.widgetForAction(off));
    ASSERT_TRUE(onButton && offButton);
    const double enabledInk = inkOf(onButton);
    const double disabledInk = inkOf(offButton);
    EXPECT_GT(enabledInk, 2 * disabledInk) << enabledInk << " " << disabledInk;
    // As dark as text: the icon's darkest pixel is the palette's text colour.
    int darkest = 255;
    for (int y = 0; y < normal.height(); ++y)
      for (int x = 0; x < normal.width(); ++x)
        if (qAlpha(normal.pixel(x, y)) > 200)
          darkest = std::min(darkest, QColor(normal.pixel(x, y)).lightness());
    EXPECT_LE(darkest, QGuiApplication::palette().color(QPalette::WindowText).lightness() + 16);
  }
}

}  // namespace
