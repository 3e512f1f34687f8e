// Role "info": the information service — the notice text and the number of query lines.
#include <chrono>
#include <string>
#include <thread>

#include "role.h"
#include "text/encoding.h"

namespace cheyu::standin {
namespace {

struct InfoOptions {
  std::string notice = "欢迎使用澈屿查号软件（本地演示服务）\r\n查询线路由演示服务提供";
  std::string lines = "3";
  bool silent = false;  // takes every request and never answers it
};

InfoOptions& Options() {
  static InfoOptions options;
  return options;
}

const RoleRegistration kInfo{Role{
    "info",
    [](CLI::App& app) {
      app.add_option("--info-notice", Options().notice,
                     "Notice text answered by /GetText.php (UTF-8 here, sent as GBK)");
      app.add_option("--info-lines", Options().lines,
                     "Text answered by /GetLine.php, sent as it stands");
      app.add_flag("--info-silent", Options().silent,
                   "Accept every request and never answer it (until the server stops)");
    },
    [](httplib::Server& server) {
      if (Options().silent) {
        server.Get(".*", [&server](const httplib::Request&, httplib::Response&) {
          while (server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        return;
      }
      server.Get("/GetText.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Utf8ToGbk(Options().notice), "text/plain; charset=gbk");
      });
      server.Get("/GetLine.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Options().lines, "text/plain");
      });
    },
}};

}  // namespace
}  // namespace cheyu::standin
