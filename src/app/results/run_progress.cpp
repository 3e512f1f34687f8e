#include "app/results/run_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "text/encoding.h"

namespace cheyu {
namespace {

// "MM:SS", or "H:MM:SS" from an hour on.
std::string Duration(double seconds) {
  long s = seconds > 0 ? std::lround(seconds) : 0;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
  }
  return text;
}

// The time left of a run that starts no more rows.
Text EndedText(const RunSnapshot& run) {
  if (run.paused) return "暂停中，"_gbk + run.retryAt + "重试"_gbk;
  if (run.remaining > 0) return "已停止，"_gbk + std::to_string(run.remaining) + "个未查询"_gbk;
  return "已结束"_gbk;
}

}  // namespace

RunSnapshot ReadCurrentRun(QueryState& state, const void** run) {
  std::lock_guard lock(state.mutex);
  if (run) *run = state.current.get();
  if (!state.current) return {};
  const QueryRun& r = *state.current;
  RunSnapshot s;
  s.exists = true;
  // A run that has answered every row stays marked running: it is over all the same.
  s.active = r.running && !r.paused && (r.remaining > 0 || r.active > 0);
  s.total = r.total;
  s.remaining = r.remaining;
  s.paused = r.running && r.paused;
  if (s.paused) {
    s.pauseReason = r.pauseReason;
    s.retryInSeconds = r.retryAt;  // steady seconds; RunProgress makes it a time from now
  }
  return s;
}

int ProgressPercent(const RunSnapshot& run) {
  if (!run.exists || run.total <= 0) return 0;
  return static_cast<int>(100LL * (run.total - run.remaining) / run.total);
}

Text ProgressText(const RunSnapshot& run, double elapsedSeconds) {
  if (!run.exists) return "进度：尚未查询"_gbk;
  const int done = run.total - run.remaining;
  Text out = "进度："_gbk + std::to_string(done) + "/" + std::to_string(run.total) + "（"_gbk +
             std::to_string(ProgressPercent(run)) + "%）"_gbk;
  if (elapsedSeconds < 0) {
    // A run that ended before it was first seen: its pace was never measured.
    out += "  速度：—  已用：—"_gbk;
    out += "  剩余："_gbk;
    out += run.active && run.remaining > 0 ? "计算中"_gbk : EndedText(run);
    return out;
  }
  const double rate = elapsedSeconds > 0 ? done / elapsedSeconds : 0;
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%.1f", rate);
  out += "  速度："_gbk + rateText + "个/秒"_gbk;
  out += "  已用："_gbk + Duration(elapsedSeconds);
  out += "  剩余："_gbk;
  if (!run.active || run.remaining <= 0) {
    out += EndedText(run);
  } else if (done <= 0 || rate <= 0) {
    out += "计算中"_gbk;
  } else {
    out += "约"_gbk + Duration(run.remaining / rate);
  }
  return out;
}

Text CountsLine(const ResultCounts& counts, const RunSnapshot& run) {
  Text line = ResultCountsText(counts);
  if (!run.paused) return line;
  return line + "  （查询暂停："_gbk + run.pauseReason + "，已查完"_gbk +
         std::to_string(std::max(0, run.total - run.remaining)) + "个，"_gbk +
         std::to_string(run.remaining) + "个等待）"_gbk;
}

void RunProgress::Update() {
  const void* run = nullptr;
  RunSnapshot now = ReadCurrentRun(state_, &run);
  const double t = clock_.SteadySeconds();
  if (now.paused) {
    now.retryInSeconds = std::max(0.0, now.retryInSeconds - t);
    const LocalDateTime wall = clock_.Now();
    const long at =
        (wall.hour * 3600L + wall.minute * 60L + wall.second + std::lround(now.retryInSeconds)) %
        86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", at / 3600, at / 60 % 60, at % 60);
    now.retryAt = text;
  }
  if (run != run_) {
    run_ = run;
    started_ = t;
    // A run already over when first seen ran between two paints: its time is unknown.
    elapsed_ = now.exists && !now.active ? -1 : 0;
  }
  // An ended run's clock stops where it was first seen ended.
  if (now.active) elapsed_ = t - started_;
  snapshot_ = now;
}

Text RunProgress::Line() const { return ProgressText(snapshot_, elapsed_); }

}  // namespace cheyu
