// The plate as a picture: an ordinary plate white on blue with a white rim, a new-energy plate
// black on a green gradient, each in its proportions; the preview under 超级列表框3 follows the
// current row; 分享收藏 writes one picture of the starred plates and puts it on the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <cmath>
#include <fstream>

#include "candidates/plate_face.h"
#include "candidates/share_sheet.h"
#include "gui/base/qt_text.h"
#include "gui/eventually.h"
#include "gui/panels/plate_panel.h"
#include "gui/panels/query_list_panel.h"
#include "gui/plate/plate_painter.h"
#include "gui/plate/plate_view.h"
#include "gui/window_fixture.h"
#include "support/plate_pixels.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using test::At;
using test::Black;
using test::Blue;
using test::Green;
using test::Lightness;
using test::Share;
using test::White;

void SavePicture(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("CHEYU_ARTIFACTS");
  if (!folder.isEmpty()) image.save(folder + "/" + name);
}

// A plate drawn at twice its size in millimetres on white, and where its parts are then.
struct Drawn {
  PlateFace face;
  PlateBox at;
  QImage image;
  PlateBox Box(const PlateBox& mm) const { return OnPicture(face, at, mm); }
};

Drawn Draw(const char* plate) {
  Drawn d{LayOutPlate(Gbk(plate)), {}, {}};
  d.at = {10, 10, d.face.width * 2, d.face.height * 2};
  d.image = QImage(static_cast<int>(d.at.width) + 20, static_cast<int>(d.at.height) + 20,
                   QImage::Format_RGB32);
  d.image.fill(Qt::white);
  QPainter painter(&d.image);
  PaintPlate(painter, ToQRectF(d.at), d.face);
  return d;
}

TEST(PlatePicture, AnOrdinaryPlateIsWhiteOnBlueWithAWhiteRim) {
  const Drawn d = Draw("浙A88888");
  SavePicture(d.image, "plate_ordinary.png");
  const PlateFace& f = d.face;
  // The field: above the characters, between two of them, and around the dot.
  const PlateBox top = d.Box({200, 12, 40, 8});
  EXPECT_GT(Share(d.image, top, Blue), 0.99);
  const PlateBox between =
      d.Box({f.glyphs[3].box.Right() + 2, 40, f.glyphs[4].box.x - f.glyphs[3].box.Right() - 4, 60});
  EXPECT_GT(Share(d.image, between, Blue), 0.99);
  // The rim, all round, white on the blue.
  const PlateBox rim = d.Box(f.rim);
  EXPECT_TRUE(White(At(d.image, rim.CentreX(), rim.y)))
      << std::hex << At(d.image, rim.CentreX(), rim.y);
  EXPECT_TRUE(White(At(d.image, rim.CentreX(), rim.Bottom())));
  EXPECT_TRUE(White(At(d.image, rim.x, rim.CentreY())));
  EXPECT_TRUE(White(At(d.image, rim.Right(), rim.CentreY())));
  // Between the rim and the edge: blue again; outside the rounded corner: the ground.
  EXPECT_TRUE(Blue(At(d.image, rim.CentreX(), d.at.y + 2)));
  EXPECT_TRUE(White(At(d.image, d.at.x + 1, d.at.y + 1)));
  // Every character is white ink on the blue: a good part of its box, and nothing else.
  for (const PlateGlyph& g : f.glyphs) {
    const PlateBox box = d.Box(g.box);
    const double white = Share(d.image, box, White), blue = Share(d.image, box, Blue);
    EXPECT_GT(white, 0.2) << GbkToUtf8(g.character);
    EXPECT_GT(blue, 0.2) << GbkToUtf8(g.character);
    EXPECT_GT(white + blue, 0.8) << GbkToUtf8(g.character);  // the rest is the edges' blend
  }
  ASSERT_TRUE(f.dot.has_value());
  const PlateBox dot = d.Box(*f.dot);
  EXPECT_TRUE(White(At(d.image, dot.CentreX(), dot.CentreY())));
}

TEST(PlatePicture, ANewEnergyPlateIsBlackOnAGreenGradient) {
  const Drawn d = Draw("粤BD12345");
  SavePicture(d.image, "plate_new_energy.png");
  const PlateFace& f = d.face;
  // Down the gap after the city letter (no dot there), the green deepens.
  const double x = (f.glyphs[1].box.Right() + f.glyphs[2].box.x) / 2;
  int last = 3 * 256;
  for (double y : {12.0, 40.0, 70.0, 100.0, 128.0}) {
    const PlateBox p = d.Box({x, y, 0, 0});
    const QRgb c = At(d.image, p.x, p.y);
    EXPECT_LT(Lightness(c), last) << "at " << y << " mm: " << std::hex << c;
    last = Lightness(c);
    if (y > 20) {
      EXPECT_TRUE(Green(c)) << "at " << y << " mm: " << std::hex << c;
    }
  }
  const PlateBox top = d.Box({x, 12, 0, 0}), bottom = d.Box({x, 128, 0, 0});
  EXPECT_GT(Lightness(At(d.image, top.x, top.y)) - Lightness(At(d.image, bottom.x, bottom.y)), 150);
  // Black characters, no white rim.
  for (const PlateGlyph& g : f.glyphs) {
    EXPECT_GT(Share(d.image, d.Box(g.box), Black), 0.2) << GbkToUtf8(g.character);
  }
  const PlateBox rim = d.Box(f.rim);
  EXPECT_FALSE(White(At(d.image, rim.CentreX(), rim.Bottom())));
}

// The font the plates are written in is a CJK family of the list, and it has the province
// characters (no empty boxes).
TEST(PlatePicture, WritesInACjkFamilyOfItsList) {
  const QFont font = PlateFont(true);
  const QString family = QFontInfo(font).family();
  EXPECT_TRUE(PlateFontFamilies().contains(family)) << family.toStdString();
  EXPECT_TRUE(QFontMetrics(font).inFont(Ui("浙").at(0)));
}

struct PlateWindowTest : test::WindowFixture {
  void SetUp() override {
    test::WindowFixture::SetUp();
    window->noticePanel()->hide();
    std::vector<Text> plates = {"浙A88888"_gbk, "粤BD12345"_gbk, "浙A66666"_gbk, "浙A12345"_gbk};
    state.queries().Append(plates, "2024-03-07", RowNumbering::OneBased);
    state.queries().SetStatus(0, RowStatus::Available);
    state.queries().SetCellColour(0, kPlateColumn, kColourBlack, kColourAvailable);
    state.queries().SetStatus(1, RowStatus::Occupied);
    state.queries().SetCellColour(1, kPlateColumn, kColourBlack, kColourOccupied);
    ASSERT_EVENTUALLY_EQ(window->queryList()->model()->rowCount(), 4);
    window->tabs()->setCurrentIndex(2);
  }
  void MakeCurrent(int row) {
    QTableView* list = window->queryList();
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 1),
                                            QItemSelectionModel::ClearAndSelect);
  }
  QImage Preview() { return window->platePreview()->grab().toImage(); }
  std::vector<QString> chosen;
};

TEST_F(PlateWindowTest, ThePreviewDrawsTheCurrentRowsPlate) {
  PlateView* preview = window->platePreview();
  EXPECT_EQ(preview->plate(), Text());
  MakeCurrent(0);
  EXPECT_EQ(preview->plate(), "浙A88888"_gbk);
  QImage image = Preview();
  SavePicture(image, "preview_ordinary.png");
  QRectF area = preview->PlateArea();
  EXPECT_NEAR(area.width() / area.height(), 440.0 / 140, 0.01);
  EXPECT_TRUE(Blue(image.pixel(int(area.center().x()), int(area.top() + 3))));

  MakeCurrent(1);
  EXPECT_EQ(preview->plate(), "粤BD12345"_gbk);
  image = Preview();
  SavePicture(image, "preview_new_energy.png");
  area = preview->PlateArea();
  EXPECT_NEAR(area.width() / area.height(), 480.0 / 140, 0.01);
  const QRgb top = image.pixel(int(area.width() * 0.24), int(area.top() + 4));
  const QRgb bottom = image.pixel(int(area.width() * 0.24), int(area.bottom() - 4));
  EXPECT_TRUE(Green(bottom)) << std::hex << bottom;
  EXPECT_GT(Lightness(top), Lightness(bottom) + 100);

  // The row's plate goes: so does the picture.
  state.queries().SetChecked(1, true);
  window->queryListPanel()->DeleteTicked();
  EXPECT_EVENTUALLY(preview->plate() != "粤BD12345"_gbk);
  window->queryListPanel()->DeleteAll();
  EXPECT_EVENTUALLY_EQ(preview->plate(), Text());
}

TEST_F(PlateWindowTest, ShareWritesOnePictureOfTheStarredPlatesAndCopiesIt) {
  test::TempDir dir;
  const QString file = QString::fromStdString(dir.utf8()) + "/shared.png";
  QString proposed;
  window->platePanel()->SetFileChooser([&](const QString& name) -> std::optional<QString> {
    proposed = name;
    return file;
  });
  QGuiApplication::clipboard()->clear();
  // Nothing starred yet: a box says so, and no file is asked for.
  window->shareButton()->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith(Ui("温馨提示：|收藏里还没有号牌"))) << boxes[0].toStdString();
  EXPECT_TRUE(proposed.isEmpty());

  for (const Text& p : {"浙A88888"_gbk, "粤BD12345"_gbk}) state.shortlist().Star(p);
  state.shortlist().SetNote("浙A88888"_gbk, "生日号"_gbk);
  window->regionCombo()->addItem(Ui("浙江杭州-浙A"));
  window->regionCombo()->setCurrentIndex(window->regionCombo()->count() - 1);
  window->shareButton()->click();
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_EQ(proposed, Ui("收藏号牌_浙江杭州-浙A_20240307.png"));
  QImage image(file);
  ASSERT_FALSE(image.isNull());
  SavePicture(image, "share_sheet.png");
  const ShareSheet sheet = LayOutShareSheet(StarredResults(state.shortlist(), state.queries()),
                                            "浙江杭州-浙A"_gbk, {2024, 3, 7});
  ASSERT_EQ(image.size(), QSize(sheet.width, sheet.height));
  ASSERT_EQ(sheet.plates.size(), 2u);
  const PlateBox blue = sheet.plates[0].box, green = sheet.plates[1].box;
  EXPECT_TRUE(Blue(At(image, blue.CentreX(), blue.y + 5)));
  EXPECT_TRUE(Green(At(image, green.CentreX(), green.Bottom() - 5)));
  EXPECT_TRUE(White(At(image, 4, 4)));
  // Each status in its colour class: green 可用 for the first, red 占用 for the second.
  const auto status = [&](std::size_t i) { return sheet.texts[i].box; };
  EXPECT_EQ(GbkToUtf8(sheet.texts[2].text), "可用");
  EXPECT_GT(Share(image, status(2), [](QRgb c) { return Green(c) && qGreen(c) < 200; }), 0.02);
  EXPECT_EQ(GbkToUtf8(sheet.texts[4].text), "占用");
  EXPECT_GT(Share(image, status(4), [](QRgb c) { return qRed(c) > qGreen(c) + 80; }), 0.02);
  // The note is written; the title too.
  EXPECT_GT(Share(image, sheet.texts[3].box, [](QRgb c) { return !White(c); }), 0.02);
  EXPECT_GT(Share(image, sheet.texts[0].box, Black), 0.02);

  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), image.size());
  EXPECT_EVENTUALLY(window->logBox()->toPlainText().contains(Ui("收藏图片已保存到") + file +
                                                             Ui("，并已复制到剪贴板")));
}

// A folder that cannot take the file: a box names it, no log line claims it was saved, and the
// picture is still on the clipboard for the chat.
TEST_F(PlateWindowTest, AShareThatCannotBeWrittenSaysSoAndKeepsTheClipboard) {
  test::TempDir dir;
  const std::string notAFolder = dir.utf8() + "/plain-file";
  std::ofstream(notAFolder) << "x";
  const QString file = QString::fromStdString(notAFolder) + "/shared.png";
  window->platePanel()->SetFileChooser(
      [&](const QString&) -> std::optional<QString> { return file; });
  QGuiApplication::clipboard()->clear();
  state.shortlist().Star("浙A88888"_gbk);
  window->shareButton()->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], Ui("温馨提示：|收藏图片未能保存到") + file + Ui("；图片已复制到剪贴板。"));
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
  QTest::qWait(100);
  EXPECT_FALSE(window->logBox()->toPlainText().contains(Ui("收藏图片已保存到")));
}

}  // namespace
}  // namespace cheyu
