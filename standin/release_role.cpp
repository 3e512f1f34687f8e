// Release source: the release manifest and the package, both files made by the test (the
// test signs the manifest with its own key). GET /release.json and GET /package.zip.
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "role.h"

namespace cheyu::standin {
namespace {

struct ReleaseOptions {
  std::string manifest;   // file answered at /release.json
  std::string package;    // file answered at /package.zip
  long stallMs = 0;       // pause after the first half of the package
  bool noLength = false;  // send the package chunked, without its size
};

ReleaseOptions& Options() {
  static ReleaseOptions o;
  return o;
}

std::shared_ptr<std::string> Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream s;
  s << in.rdbuf();
  return std::make_shared<std::string>(s.str());
}

void ServeManifest(const httplib::Request&, httplib::Response& res) {
  auto body = Load(Options().manifest);
  if (!body) {
    res.status = 404;
    return;
  }
  res.set_content(*body, "application/json");
}

void ServePackage(const httplib::Request&, httplib::Response& res) {
  auto body = Load(Options().package);
  if (!body) {
    res.status = 404;
    return;
  }
  long stallMs = Options().stallMs;
  auto provide = [body, stallMs](size_t offset, httplib::DataSink& sink) {
    size_t half = body->size() / 2;
    size_t end = offset < half ? half : body->size();
    if (offset == half && stallMs > 0 && offset > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
    }
    if (offset >= body->size()) {
      sink.done();
      return true;
    }
    return sink.write(body->data() + offset, end - offset);
  };
  if (Options().noLength) {
    // The chunked provider is handed the number of bytes sent so far, like the sized one.
    res.set_chunked_content_provider("application/zip", provide);
  } else {
    res.set_content_provider(body->size(), "application/zip",
                             [provide](size_t offset, size_t, httplib::DataSink& sink) {
                               return provide(offset, sink);
                             });
  }
}

const RoleRegistration registration({
    "release",
    [](CLI::App& app) {
      app.add_option("--release-manifest", Options().manifest, "Release manifest file");
      app.add_option("--release-package", Options().package, "Release package file");
      app.add_option("--release-stall-ms", Options().stallMs,
                     "Pause after the first half of the package (ms)");
      app.add_flag("--release-no-length", Options().noLength, "Send the package without its size");
    },
    [](httplib::Server& server) {
      server.Get("/release.json", ServeManifest);
      server.Get("/package.zip", ServePackage);
    },
});

}  // namespace
}  // namespace cheyu::standin
