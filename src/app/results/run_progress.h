#pragma once
// The progress line of the "查号" tab: how far the current query run is, its rate, the time it
// has taken and the time it will still take at its own measured rate.
#include <memory>

#include "app/time/clock.h"
#include "lists/result_kind.h"
#include "query/query_state.h"
#include "text/text.h"

namespace cheyu {

// A run as the progress line sees it.
struct RunSnapshot {
  bool exists = false;
  bool active = false;  // starting rows or with workers at work, not stopped and not paused
  int total = 0;
  int remaining = 0;    // rows still owed
  bool paused = false;  // waiting for a service (see QueryRun::paused)
  Text pauseReason;     // "查询服务无法连接"
  double retryInSeconds = 0;
  Text retryAt;  // the time of day of the retry, "HH:MM:SS" (RunProgress fills it in)
};

// The current run of `state`, read under its lock; `run` identifies it.
RunSnapshot ReadCurrentRun(QueryState& state, const void** run = nullptr);

// "进度：1200/3000（40%）  速度：12.0个/秒  已用：01:40  剩余：约02:30" (GBK); before the first
// answer the time left reads "计算中", once the run is over "已结束", or "已停止，N个未查询" when
// it left rows owed; no time is guessed for rows that a stopped or paused run does not ask.
// While the run waits for a service: "剩余：暂停中，HH:MM:SS重试". A negative elapsed time is
// one that was never measured (the run ended before it was first seen): rate and time read "—".
Text ProgressText(const RunSnapshot& run, double elapsedSeconds);
// 0…100.
int ProgressPercent(const RunSnapshot& run);

// The counts line of the results panel: `counts` as ResultCountsText gives them, and while the
// run waits for a service "  （查询暂停：查询服务无法连接，已查完N个，M个等待）".
Text CountsLine(const ResultCounts& counts, const RunSnapshot& run);

// Follows the runs of `state`: a new run restarts the elapsed time, an ended run keeps its last
// figures.
class RunProgress {
 public:
  RunProgress(QueryState& state, const Clock& clock) : state_(state), clock_(clock) {}
  // Reads the current run; call it as often as the line is painted.
  void Update();
  const RunSnapshot& Run() const { return snapshot_; }
  Text Line() const;
  int Percent() const { return ProgressPercent(snapshot_); }

 private:
  QueryState& state_;
  const Clock& clock_;
  const void* run_ = nullptr;
  RunSnapshot snapshot_;
  double started_ = 0;
  double elapsed_ = 0;
};

}  // namespace cheyu
