// The whole app started under LANG=C, as a user sees it: the close question and the browser's
// own error page are Chinese, and the browser asks sites for Chinese pages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/app_process.h"
#include "support/file_bytes.h"
#include "support/standin_process.h"
#include "support/wait_until.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;

// True when `utf8` holds a character of the CJK Unified Ideographs block (E4 B8 80 – E9 BE BF).
bool HasChinese(const std::string& utf8) {
  for (size_t i = 0; i + 2 < utf8.size(); ++i) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b >= 0xE4 && b <= 0xE9) return true;
  }
  return false;
}

// A loopback port nothing listens on: bound once by the system's choice, then let go.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

void SaveArtifact(const std::string& from, const std::string& name) {
  std::filesystem::copy_file(from, ArtifactsDir() + "/" + name,
                             std::filesystem::copy_options::overwrite_existing);
}

struct ChineseE2E : ::testing::Test {
  std::string work = MakeTempDir("cheyu-e2e-chinese");
  void TearDown() override { std::filesystem::remove_all(work); }

  std::map<std::string, std::string> Env(std::map<std::string, std::string> more = {}) {
    std::map<std::string, std::string> env{{"LANG", "C"},
                                           {"LC_ALL", "C"},
                                           {"LANGUAGE", ""},
                                           {"CHEYU_INFO_BASE", "http://127.0.0.1:9"},
                                           {"XDG_DATA_HOME", work + "/data"}};
    env.merge(more);
    return env;
  }

  // Runs page script in the browser; its answer.
  std::string PageScript(AppProcess& app, const std::string& script) {
    if (!app.Command("browser-js " + script)) return {};
    return ReadFile(app.probeDir() + "/browser-js.txt");
  }
};

TEST_F(ChineseE2E, CloseQuestionIsChinese) {
  AppProcess app(work + "/a", work + "/runtime", Env({{"CHEYU_TEST_BOX_ANSWER_MS", "4000"}}));
  ASSERT_TRUE(app.WaitReady());
  ASSERT_TRUE(app.Command("close"));
  nlohmann::json dump;
  WaitUntil(
      [&] {
        dump = app.Dump("closing");
        return dump.contains("messageBox");
      },
      10s, 100ms);
  ASSERT_TRUE(dump.contains("messageBox")) << dump.dump();
  EXPECT_EQ(dump["messageBox"]["__window__"]["title"], "信息：");
  SaveArtifact(app.probeDir() + "/closing-messageBox.png", "close_question.png");
  EXPECT_EQ(app.WaitExit(30s), 0);  // answered Yes
  EXPECT_EQ(app.Boxes(), "信息：|您真的要退出软件吗？\n");
}

TEST_F(ChineseE2E, BrowserErrorPageIsChineseAndSitesAreAskedInChinese) {
  // The region's site cannot be reached: nothing listens on its port.
  const std::string site = "http://127.0.0.1:" + std::to_string(FreePort());
  AppProcess app(work + "/a", work + "/runtime", Env({{"CHEYU_SITES", site}}));
  ASSERT_TRUE(app.WaitReady());
  WaitUntil([&] { return app.Dump("main")["MainWindow"]["组合框1"]["items"].size() == 53; }, 10s,
            100ms);
  ASSERT_TRUE(app.Command("click 按钮1"));
  std::string text;
  WaitUntil(
      [&] {
        text = PageScript(app, "document.body ? document.body.innerText : ''");
        return HasChinese(text);
      },
      20s, 100ms);
  EXPECT_TRUE(HasChinese(text)) << text;
  EXPECT_EQ(PageScript(app, "navigator.languages.join(',')"), "zh-CN,zh");
  app.Dump("error");
  SaveArtifact(app.probeDir() + "/error-MainWindow.png", "browser_error_page.png");
}

TEST_F(ChineseE2E, PageDialogIsChinese) {
  StandinProcess site({"--role", "site"});
  AppProcess app(work + "/a", work + "/runtime", Env({{"CHEYU_SITES", site.base()}}));
  ASSERT_TRUE(app.WaitReady());
  WaitUntil([&] { return app.Dump("main")["MainWindow"]["组合框1"]["items"].size() == 53; }, 10s,
            100ms);
  ASSERT_TRUE(app.Command("click 按钮1"));
  std::string shown;
  WaitUntil(
      [&] {
        shown = PageScript(app, "location.pathname === '/login' ? document.readyState : ''");
        return shown == "complete";
      },
      20s, 100ms);
  ASSERT_EQ(shown, "complete");
  // The page asks from a timer, so the script call itself returns at once.
  ASSERT_TRUE(app.Command("browser-js setTimeout(function () { alert('请先登录'); }, 100); 1"));
  nlohmann::json dump;
  WaitUntil(
      [&] {
        dump = app.Dump("alert");
        return dump.contains("pageDialog");
      },
      10s, 100ms);
  ASSERT_TRUE(dump.contains("pageDialog")) << dump.dump();
  EXPECT_EQ(dump["pageDialog"]["__window__"]["title"], "127.0.0.1 显示");
  SaveArtifact(app.probeDir() + "/alert-pageDialog.png", "page_alert.png");
}

}  // namespace
}  // namespace cheyu::test
