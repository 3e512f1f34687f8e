#include "app/results/run_progress.h"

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

}  // namespace

RunSnapshot ReadCurrentRun(QueryState& state, const void** run) {
  std::lock_guard lock(state.mutex);
  if (run) *run = state.current.get();
  if (!state.current) return {};
  const QueryRun& r = *state.current;
  // A run that has answered every row stays marked running: it is over all the same.
  return {true, (r.running && r.remaining > 0) || r.active > 0, r.total, r.remaining};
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
    out += run.active && run.remaining > 0 ? "计算中"_gbk : "已结束"_gbk;
    return out;
  }
  const double rate = elapsedSeconds > 0 ? done / elapsedSeconds : 0;
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%.1f", rate);
  out += "  速度："_gbk + rateText + "个/秒"_gbk;
  out += "  已用："_gbk + Duration(elapsedSeconds);
  out += "  剩余："_gbk;
  if (!run.active || run.remaining <= 0) {
    out += "已结束"_gbk;
  } else if (done <= 0 || rate <= 0) {
    out += "计算中"_gbk;
  } else {
    out += "约"_gbk + Duration(run.remaining / rate);
  }
  return out;
}

void RunProgress::Update() {
  const void* run = nullptr;
  RunSnapshot now = ReadCurrentRun(state_, &run);
  const double t = clock_.SteadySeconds();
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
