#include "update/transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "files/file_io.h"
#include "update/native_path.h"

namespace cheyu {
namespace {

using SteadyClock = std::chrono::steady_clock;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// The state the callbacks share with the transfer.
struct Transfer {
  TransferLimits limits;
  const std::stop_token* stop = nullptr;
  CURL* easy = nullptr;
  // Watchdog: the time of the last progress and the counters seen then.
  SteadyClock::time_point lastProgress = SteadyClock::now();
  curl_off_t lastDown = -1, lastUp = -1;
  bool connected = false;
  // Sink.
  std::function<bool(const char*, size_t)> write;
};

int OnProgress(void* p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
               curl_off_t ulnow) {
  (void)dltotal;
  auto& t = *static_cast<Transfer*>(p);
  if (t.stop && t.stop->stop_requested()) return 1;
  auto now = SteadyClock::now();
  if (!t.connected) {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (connectTime <= 0) return 0;  // curl's connect limit applies until then
    t.connected = true;
    t.lastProgress = now;
  }
  if (dlnow != t.lastDown || ulnow != t.lastUp) {
    t.lastDown = dlnow;
    t.lastUp = ulnow;
    t.lastProgress = now;
    return 0;
  }
  bool sending = ultotal > 0 && ulnow < ultotal;
  long limit = sending ? t.limits.sendMs : t.limits.receiveMs;
  auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastProgress);
  return idle.count() > limit ? 1 : 0;
}

size_t OnWrite(char* data, size_t size, size_t n, void* p) {
  auto& t = *static_cast<Transfer*>(p);
  return t.write(data, size * n) ? size * n : 0;
}

Easy Setup(const std::string& url, const std::string& caBundle, Transfer& t) {
  GlobalInit();
  Easy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* c = easy.get();
  t.easy = c;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, t.limits.connectMs);
  if (!caBundle.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caBundle.c_str());
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  return easy;
}

}  // namespace

FetchResult Fetch(const std::string& url, const std::string& caBundle, const TransferLimits& limits,
                  size_t maxBytes) {
  FetchResult r;
  Transfer t;
  t.limits = limits;
  t.write = [&](const char* data, size_t n) {
    if (r.body.size() + n > maxBytes) return false;
    r.body.append(data, n);
    return true;
  };
  Easy easy = Setup(url, caBundle, t);
  if (!easy) {
    r.error = "curl_easy_init failed";
    return r;
  }
  CURLcode rc = curl_easy_perform(easy.get());
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &r.status);
  r.ok = rc == CURLE_OK;
  if (!r.ok) {
    r.error = curl_easy_strerror(rc);
    r.body.clear();
  }
  return r;
}

Download::Download(DownloadTask task, Notify notify)
    : task_(std::move(task)), notify_(std::move(notify)) {
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

Download::~Download() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void Download::Run(std::stop_token stop) {
  // The package goes into a file of its own and is renamed into place once complete: a link
  // planted at the target's name is replaced, never written through.
  const std::filesystem::path target = NativePath(task_.target);
  std::filesystem::path part;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(CreateTemporaryBeside(target, part),
                                                      &std::fclose);
  if (!out) {
    notify_(kDownloadFailed, CURLE_WRITE_ERROR);
    return;
  }
  Transfer t;
  t.limits = task_.limits;
  t.stop = &stop;
  bool sizeAnnounced = false;
  t.write = [&](const char* data, size_t n) {
    if (!sizeAnnounced) {
      sizeAnnounced = true;
      curl_off_t total = -1;
      curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
      if (total > 0) notify_(kDownloadSizeKnown, total);
    }
    if (std::fwrite(data, 1, n, out.get()) != n) return false;
    received_ += static_cast<std::int64_t>(n);
    return true;
  };
  Easy easy = Setup(task_.address, task_.caBundle, t);
  CURLcode rc = easy ? curl_easy_perform(easy.get()) : CURLE_FAILED_INIT;
  bool stored = std::fclose(out.release()) == 0;
  std::error_code ec;
  if (rc == CURLE_OK && stored) std::filesystem::rename(part, target, ec);
  const bool placed = rc == CURLE_OK && stored && !ec;
  if (!placed) std::filesystem::remove(part, ec);
  if (placed) {
    notify_(kDownloadFinished, received_.load());
  } else {
    notify_(kDownloadFailed, rc == CURLE_OK ? CURLE_WRITE_ERROR : rc);
  }
}

}  // namespace cheyu
