#pragma once
// The release check's own small HTTP facility over libcurl: one GET into memory (the
// manifest) and one download into a file on its own thread (the package).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "text/text.h"

namespace cheyu {

// Time limits of a transfer. The connect limit is curl's own; the send and receive limits
// are enforced by a watchdog in the progress callback as the longest time without progress:
// the send limit while request bytes are still going out, the receive limit while waiting
// for the answer or between two blocks of it.
struct TransferLimits {
  long connectMs = 5000;
  long sendMs = 5001;
  long receiveMs = 10000;
};

struct FetchResult {
  bool ok = false;  // a complete 2xx answer
  long status = 0;  // HTTP status, 0 without an answer
  Bytes body;
  std::string error;  // curl's message when not ok
};

// GETs `url` (http or https; TLS always verified, `caBundle` adds a CA file when not empty).
// Answers larger than `maxBytes` fail.
FetchResult Fetch(const std::string& url, const std::string& caBundle, const TransferLimits& limits,
                  size_t maxBytes);

// Notification kinds of a download, as the update window reads them.
enum DownloadKind : int {
  kDownloadSizeKnown = 3,  // value: total size in bytes
  kDownloadFinished = 4,   // value: bytes received; the file is complete
  kDownloadFailed = 5,     // value: curl's error code (the window ignores it)
};

struct DownloadTask {
  std::string address;
  std::string target;  // native (UTF-8) path of the file written
  std::string caBundle;
  TransferLimits limits;
};

// One download on its own thread, started by the constructor. `notify` runs on that thread.
class Download {
 public:
  using Notify = std::function<void(int kind, std::int64_t value)>;
  Download(DownloadTask task, Notify notify);
  ~Download();  // stops the transfer (when still running) and waits for the thread
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  // Bytes received so far.
  std::int64_t Received() const { return received_.load(); }

 private:
  void Run(std::stop_token stop);

  DownloadTask task_;
  Notify notify_;
  std::atomic<std::int64_t> received_{0};
  std::jthread thread_;
};

}  // namespace cheyu
