// The plate as a picture in the whole app under Xvfb: two plates are starred through 菜单, the
// preview under 超级列表框3 draws the current row's plate (white on blue, black on a green
// gradient), and 分享收藏 saves one picture of the starred plates through its save dialog and
// puts it on the clipboard. The pictures go to build/artifacts and are read back pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/regions/region_catalogue.h"
#include "candidates/plate_face.h"
#include "candidates/share_sheet.h"
#include "session/session_store.h"
#include "support/app_process.h"
#include "support/plate_pixels.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Copies a picture of the probe's folder to the artifacts and reads it.
QImage Artifact(const AppProcess& app, const std::string& name, const std::string& as) {
  const std::string from = app.probeDir() + "/" + name;
  if (!fs::exists(from)) return {};
  fs::copy_file(from, ArtifactsDir() + "/" + as, fs::copy_options::overwrite_existing);
  return QImage(QString::fromStdString(from));
}

SheetDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TEST(PlatePictureE2E, PreviewAndSharedPictureOfTheStarredPlates) {
  const std::string work = MakeTempDir("cheyu-plate-e2e");
  const fs::path run = CopyOfTheApp(work);
  constexpr int kRegion = 4;
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store((run / "data").string(), {});
    store.Watch(segments, queries);
    queries.Append(std::vector<Text>{Gbk("浙A88888"), Gbk("粤BD12345"), Gbk("浙A12345")},
                   "2024-03-07", RowNumbering::OneBased);
    queries.SetStatus(0, RowStatus::Available);
    queries.SetCellColour(0, kPlateColumn, kColourBlack, kColourAvailable);
    queries.SetStatus(1, RowStatus::Occupied);
    queries.SetCellColour(1, kPlateColumn, kColourBlack, kColourOccupied);
    store.SaveInputs({kRegion, "", "", 0, 2});
  }
  setenv("CHEYU_APP", (run / "cheyu").c_str(), 1);
  AppProcess app(work + "/a", work + "/runtime", {{"CHEYU_INFO_BASE", "http://127.0.0.1:9"}});
  ASSERT_TRUE(app.WaitReady());
  ASSERT_TRUE(WaitUntil(
      [&] {
        nlohmann::json w = app.Dump("start")["MainWindow"];
        return w["超级列表框3"]["rows"] == 3 && w["组合框1"]["current"] == kRegion;
      },
      20s, 100ms));
  ASSERT_TRUE(app.Command("tab 选择夹2 2"));

  // Nothing starred yet: 分享收藏 says so in a box and asks for no file.
  ASSERT_TRUE(app.Command("press 按钮_分享收藏"));
  ASSERT_TRUE(WaitUntil(
      [&] { return app.Boxes().find("温馨提示：|收藏里还没有号牌") != std::string::npos; }, 10s,
      100ms))
      << app.Boxes();
  ASSERT_TRUE(WaitUntil([&] { return !app.Dump("box").contains("messageBox"); }, 10s, 100ms));

  // 加入收藏 from 菜单 on the first two rows, as a right-click there would.
  for (int row : {0, 1}) {
    ASSERT_TRUE(app.Command("contextmenu 超级列表框3 " + std::to_string(row)));
    ASSERT_TRUE(app.Command("menu 加入收藏"));
  }

  // The preview draws the current row: white on blue with a white rim, then black on green.
  ASSERT_TRUE(app.Command("row 超级列表框3 0"));
  ASSERT_TRUE(app.Command("grab 图片框_号牌预览 preview-ordinary.png"));
  const QImage ordinary = Artifact(app, "preview-ordinary.png", "plate_preview_ordinary.png");
  ASSERT_FALSE(ordinary.isNull());
  {
    const PlateFace face = LayOutPlate(Gbk("浙A88888"));
    const PlateBox drawn = FitPlate(face, {0, 0, 56.0 * 440 / 140, 56});
    const auto at = [&](const PlateBox& mm) { return OnPicture(face, drawn, mm); };
    EXPECT_GT(Share(ordinary, at({150, 12, 140, 8}), Blue), 0.95);  // above the characters
    const PlateBox eight = at(face.glyphs[6].box);
    EXPECT_GT(Share(ordinary, eight, White), 0.15);
    EXPECT_GT(Share(ordinary, eight, Blue), 0.15);
    const PlateBox rim = at(face.rim);
    EXPECT_GT(Lightness(At(ordinary, rim.CentreX(), rim.Bottom())), 600)
        << std::hex << At(ordinary, rim.CentreX(), rim.Bottom());
  }
  ASSERT_TRUE(app.Command("row 超级列表框3 1"));
  ASSERT_TRUE(app.Command("grab 图片框_号牌预览 preview-green.png"));
  const QImage green = Artifact(app, "preview-green.png", "plate_preview_new_energy.png");
  ASSERT_FALSE(green.isNull());
  {
    const PlateFace face = LayOutPlate(Gbk("粤BD12345"));
    const PlateBox drawn = FitPlate(face, {0, 0, 56.0 * 480 / 140, 56});
    const double gap = (face.glyphs[1].box.Right() + face.glyphs[2].box.x) / 2;
    const PlateBox top = OnPicture(face, drawn, {gap, 14, 0, 0});
    const PlateBox bottom = OnPicture(face, drawn, {gap, 126, 0, 0});
    const QRgb light = At(green, top.x, top.y), deep = At(green, bottom.x, bottom.y);
    EXPECT_TRUE(Green(deep)) << std::hex << deep;
    EXPECT_GT(Lightness(light), Lightness(deep) + 100) << std::hex << light << " " << deep;
    EXPECT_GT(Share(green, OnPicture(face, drawn, face.glyphs[7].box), Black), 0.15);
  }
  nlohmann::json shown = app.Dump("preview")["MainWindow"];
  EXPECT_TRUE(shown["图片框_号牌预览"]["visible"].get<bool>());
  EXPECT_TRUE(shown["按钮_分享收藏"]["visible"].get<bool>());
  Artifact(app, "preview-MainWindow.png", "plate_window.png");

  // 分享收藏: its save dialog proposes the region's and the day's name; the picture is written
  // where the dialog is answered and put on the clipboard.
  const Text region = RegionCatalogue()[kRegion];
  const SheetDate before = Today();
  ASSERT_TRUE(app.Command("press 按钮_分享收藏"));
  const std::string file = work + "/shared.png";
  nlohmann::json answer;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (!app.Command("answer-file " + file)) return false;
        std::ifstream in(app.probeDir() + "/answer-file.json");
        answer = nlohmann::json::parse(in, nullptr, false);
        return !answer.is_discarded() && answer["answered"].get<bool>();
      },
      20s, 200ms));
  EXPECT_EQ(answer["dialog"], "对话框_分享收藏");
  const std::string proposed = answer["proposed"];
  EXPECT_TRUE(proposed == GbkToUtf8(ShareFileName(region, before)) ||
              proposed == GbkToUtf8(ShareFileName(region, Today())))
      << proposed;
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(file); }, 10s, 100ms));
  fs::copy_file(file, ArtifactsDir() + "/share_sheet_e2e.png",
                fs::copy_options::overwrite_existing);
  const QImage sheetImage(QString::fromStdString(file));
  ASSERT_FALSE(sheetImage.isNull());
  const ShareSheet sheet = LayOutShareSheet(
      {{Gbk("浙A88888"), "", ResultKind::Available}, {Gbk("粤BD12345"), "", ResultKind::Occupied}},
      region, before);
  ASSERT_EQ(sheetImage.width(), sheet.width);
  ASSERT_EQ(sheetImage.height(), sheet.height);
  const PlateBox blue = sheet.plates[0].box, greenBox = sheet.plates[1].box;
  EXPECT_TRUE(Blue(At(sheetImage, blue.CentreX(), blue.y + 5)));
  EXPECT_GT(
      Share(sheetImage, {blue.x + blue.width * 0.6, blue.y + 20, blue.width * 0.3, 40}, White),
      0.15);
  const QRgb top = At(sheetImage, greenBox.x + greenBox.width * 0.25, greenBox.y + 5);
  const QRgb bottom = At(sheetImage, greenBox.x + greenBox.width * 0.25, greenBox.Bottom() - 5);
  EXPECT_TRUE(Green(bottom)) << std::hex << bottom;
  EXPECT_GT(Lightness(top), Lightness(bottom) + 100);
  EXPECT_TRUE(White(At(sheetImage, 4, 4)));
  // 可用 in green beside the first plate, 占用 in red beside the second.
  ASSERT_EQ(sheet.texts.size(), 4u);
  EXPECT_GT(
      Share(sheetImage, sheet.texts[2].box, [](QRgb c) { return Green(c) && qGreen(c) < 200; }),
      0.02);
  EXPECT_GT(Share(sheetImage, sheet.texts[3].box, [](QRgb c) { return qRed(c) > qGreen(c) + 80; }),
            0.02);

  ASSERT_TRUE(app.Command("clipboard clipboard.png"));
  const QImage copied = Artifact(app, "clipboard.png", "share_clipboard.png");
  ASSERT_FALSE(copied.isNull()) << "no image on the clipboard";
  EXPECT_EQ(copied.size(), sheetImage.size());
  EXPECT_TRUE(Blue(At(copied, blue.CentreX(), blue.y + 5)));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return app.Dump("shared")["MainWindow"]["编辑框_日志"]["text"].get<std::string>().find(
                   "收藏图片已保存到" + file + "，并已复制到剪贴板") != std::string::npos;
      },
      10s, 100ms));
  unsetenv("CHEYU_APP");
  fs::remove_all(work);
}

}  // namespace
}  // namespace cheyu::test
