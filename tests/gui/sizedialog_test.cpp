// The size dialog: its preview's pixels and the label.
#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "dialogs/newpuzzledialog.h"
#include "dialogs/sizedialog.h"

namespace numquill {
namespace {

struct Preview {
  QImage image;
  TColor At(int x, int y) const { return FromQColor(QColor::fromRgb(image.pixel(x, y))); }
  // The width of the dark line crossing row y at column x (scanning right from x).
  int VerticalLineWidth(int x, int y) const {
    int w = 0;
    while (At(x + w, y) == 0) ++w;
    return w;
  }
};

Preview Paint(int w, int h) {
  TForm3 dialog;
  dialog.TrackBar1->setValue(w);
  dialog.TrackBar2->setValue(h);
  QPalette palette = dialog.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  dialog.setPalette(palette);
  return {dialog.Preview()};
}

TEST(SizeDialog, DesignAndLabel) {
  TForm3 dialog;
  EXPECT_EQ(dialog.size(), QSize(482, 365));
  EXPECT_EQ(dialog.windowTitle(), "Select puzzle size");
  EXPECT_EQ(dialog.Label2->text(), "3x3");
  EXPECT_EQ(dialog.TrackBar1->geometry(), QRect(48, 336, 300, 45));
  EXPECT_EQ(dialog.TrackBar2->geometry(), QRect(352, 40, 45, 300));
  dialog.TrackBar1->setValue(2);
  dialog.TrackBar2->setValue(5);
  EXPECT_EQ(dialog.Label2->text(), "2x5");  // columns first
}

TEST(SizeDialog, PreviewThreeByThree) {
  const Preview p = Paint(3, 3);
  // Frame from (40, 32) to (337, 329): 9 cells of 33 pixels.
  EXPECT_EQ(p.At(40, 100), 0u);
  EXPECT_EQ(p.At(337, 100), 0u);
  EXPECT_NE(p.At(338, 100), 0u);
  EXPECT_EQ(p.At(100, 329), 0u);
  EXPECT_NE(p.At(100, 330), 0u);
  EXPECT_EQ(p.At(41, 33), 0x00FFFFFFu);
  EXPECT_EQ(p.VerticalLineWidth(40 + 99 - 1, 50), 2);  // right of column 3
  EXPECT_EQ(p.VerticalLineWidth(40 + 33, 50), 1);
}

TEST(SizeDialog, PreviewTwoByFive) {
  const Preview p = Paint(2, 5);  // 10 x 10, 30-pixel cells
  for (int column = 1; column < 10; ++column)
    EXPECT_EQ(p.VerticalLineWidth(40 + column * 30 - (column % 2 == 0 ? 1 : 0), 50),
              column % 2 == 0 ? 2 : 1)
        << column;
  // The only 2-pixel horizontal line is below row 5.
  EXPECT_EQ(p.At(60, 32 + 150 - 1), 0u);
  EXPECT_EQ(p.At(60, 32 + 150), 0u);
  EXPECT_NE(p.At(60, 32 + 120 - 1), 0u);
  EXPECT_EQ(p.At(40 + 300, 100), 0u);  // right border at 340
}

TEST(SizeDialog, PreviewSixteenFallsShort) {
  const Preview p = Paint(4, 4);  // 18-pixel cells, 288 wide
  EXPECT_EQ(p.At(40 + 288, 100), 0u);
  EXPECT_NE(p.At(40 + 289, 100), 0u);
}

// The new-puzzle dialog greys the levels a shape cannot reach and leaves none of them chosen.
TEST(NewPuzzleDialog, OffersOnlyTheLevelsAShapeReaches) {
  NewPuzzleDialog dialog;
  auto* model = qobject_cast<QStandardItemModel*>(dialog.LevelBox->model());
  ASSERT_NE(model, nullptr);
  dialog.LevelBox->setCurrentIndex(static_cast<int>(Level::Hard));
  dialog.Columns->setValue(2);
  dialog.Rows->setValue(2);
  for (int k = 0; k < dialog.LevelBox->count(); ++k)
    EXPECT_EQ(model->item(k)->isEnabled(), LevelReachable(2, 2, static_cast<Level>(k))) << k;
  EXPECT_FALSE(model->item(static_cast<int>(Level::Hard))->isEnabled());
  EXPECT_EQ(dialog.LevelBox->currentIndex(), static_cast<int>(DefaultLevel(2, 2)));
  dialog.Columns->setValue(3);
  dialog.Rows->setValue(3);
  for (int k = 0; k < dialog.LevelBox->count(); ++k) EXPECT_TRUE(model->item(k)->isEnabled());
}

}  // namespace
}  // namespace numquill
