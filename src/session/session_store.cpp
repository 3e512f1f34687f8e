#include "session/session_store.h"

#include <algorithm>

#include "session/session_database.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// Rows copied from the list per hold of its lock, so that no writer of the list waits long.
constexpr std::size_t kRowsPerCopy = 65536;

}  // namespace

SessionStore::SessionStore(const std::string& directory, LogFn log) : log_(std::move(log)) {
  SessionDatabase::Opened opened = SessionDatabase::Open(directory + "/" + kSessionFileName);
  database_ = std::move(opened.database);
  restored_ = std::move(opened.contents);
  if (log_ && !opened.movedAside.empty()) {
    log_("上次的数据无法读取，原文件已改名为 "_gbk + Utf8ToGbk(opened.movedAside) +
         "，本次从空白开始"_gbk);
  }
  if (log_ && !database_) log_("会话数据库无法打开，本次的数据不会保存"_gbk);
  if (database_) writer_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

SessionStore::~SessionStore() {
  // No change is told after this, and what was told is still written.
  if (segments_) segments_->RemoveObserver(&segmentWatcher_);
  if (queries_) queries_->RemoveObserver(&queryWatcher_);
  if (writer_.joinable()) {
    writer_.request_stop();
    writer_.join();
  }
}

void SessionStore::Watch(SegmentList& segments, QueryList& queries) {
  if (!database_) return;
  {
    std::lock_guard lock(mutex_);  // the writer reads them after taking what is pending
    segments_ = &segments;
    queries_ = &queries;
  }
  segments.AddObserver(&segmentWatcher_);
  queries.AddObserver(&queryWatcher_);
}

void SessionStore::Watcher::ListChanged(const ListChange& change) { store_.Mark(queries_, change); }

void SessionStore::Mark(bool queries, const ListChange& change) {
  std::lock_guard lock(mutex_);
  if (!queries) {
    pending_.segments = true;
  } else if (change.kind == ListChange::Kind::Removed || change.kind == ListChange::Kind::Reset) {
    pending_.rewriteQueries = true;
    pending_.queryRanges.clear();
  } else if (!pending_.rewriteQueries && change.count) {
    const std::size_t first = change.first, end = change.first + change.count;
    auto& ranges = pending_.queryRanges;
    // Answers come in row order and rows are appended at the end: most changes touch the last
    // range.
    if (!ranges.empty() && first <= ranges.back().second && end >= ranges.back().first) {
      ranges.back().first = std::min(ranges.back().first, first);
      ranges.back().second = std::max(ranges.back().second, end);
    } else {
      ranges.emplace_back(first, end);
    }
  }
  ++marked_;
  changed_.notify_all();
}

void SessionStore::SaveInputs(const SessionInputs& inputs) {
  if (!database_) return;
  std::lock_guard lock(mutex_);
  pending_.inputs = inputs;
  ++marked_;
  changed_.notify_all();
}

void SessionStore::SaveOverdue(OverdueRecord record) {
  if (!database_) return;
  std::lock_guard lock(mutex_);
  pending_.overdue = std::move(record);
  ++marked_;
  changed_.notify_all();
}

void SessionStore::SaveResumeRow(std::optional<std::size_t> row) {
  if (!database_) return;
  std::lock_guard lock(mutex_);
  pending_.resumeRow = row;
  ++marked_;
  changed_.notify_all();
}

void SessionStore::SaveChoice(ChoiceRecord record) {
  if (!database_) return;
  std::lock_guard lock(mutex_);
  pending_.choice = std::move(record);
  ++marked_;
  changed_.notify_all();
}

void SessionStore::Flush() {
  if (!database_) return;
  std::unique_lock lock(mutex_);
  const std::uint64_t target = marked_;
  ++flushWaiters_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return written_ >= target; });
  --flushWaiters_;
}

void SessionStore::Run(std::stop_token stop) {
  auto lastWrite = std::chrono::steady_clock::now() - kSessionWriteInterval;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, stop, [&] { return !pending_.Empty(); });
    if (pending_.Empty()) {
      if (stop.stop_requested()) return;
      continue;
    }
    // Changes that come within the interval go into the same transaction.
    changed_.wait_until(lock, stop, lastWrite + kSessionWriteInterval,
                        [&] { return flushWaiters_ > 0; });
    Pending pending = std::exchange(pending_, {});
    const std::uint64_t upTo = marked_;
    lock.unlock();
    Write(std::move(pending));
    lastWrite = std::chrono::steady_clock::now();
    lock.lock();
    written_ = upTo;
    changed_.notify_all();
  }
}

void SessionStore::Write(Pending pending) {
  SessionDatabase& db = *database_;
  bool ok = db.Begin();
  if (ok && pending.segments && segments_) {
    std::vector<SegmentRow> rows;
    for (std::size_t i = 0;; ++i) {
      std::optional<SegmentRow> row = segments_->Row(i);
      if (!row) break;
      rows.push_back(std::move(*row));
    }
    ok = db.WriteSegments(rows);
  }
  // Copies and writes rows [first, end) in pieces; returns how many rows there were.
  auto writeRows = [&](std::size_t first, std::size_t end) {
    std::size_t at = first;
    while (ok && at < end) {
      std::vector<QueryRowRecord> rows = queries_->Records(at, std::min(kRowsPerCopy, end - at));
      if (rows.empty()) break;
      ok = db.WriteQueryRows(at, rows);
      at += rows.size();
    }
    return at;
  };
  if (!queries_) {
  } else if (ok && pending.rewriteQueries) {
    std::size_t size = writeRows(0, SIZE_MAX);
    if (ok) ok = db.TruncateQueryRows(size);
  } else if (ok) {
    auto& ranges = pending.queryRanges;
    std::sort(ranges.begin(), ranges.end());
    std::size_t done = 0;
    for (auto [first, end] : ranges) {
      if (!ok) break;
      first = std::max(first, done);
      if (first >= end) continue;
      writeRows(first, end);
      done = end;
    }
  }
  if (ok && pending.inputs) ok = db.WriteInputs(*pending.inputs);
  if (ok && pending.overdue) ok = db.WriteOverdue(*pending.overdue);
  if (ok && pending.resumeRow) ok = db.WriteResumeRow(*pending.resumeRow);
  if (ok && pending.choice) ok = db.WriteChoice(*pending.choice);
  if (ok) ok = db.Commit();
  if (!ok) {
    db.Rollback();
    // Written again whole with the next change.
    {
      std::lock_guard lock(mutex_);
      pending_.segments = true;
      pending_.rewriteQueries = true;
      pending_.queryRanges.clear();
      if (!pending_.inputs) pending_.inputs = pending.inputs;
      if (!pending_.overdue) pending_.overdue = std::move(pending.overdue);
      if (!pending_.resumeRow) pending_.resumeRow = pending.resumeRow;
      if (!pending_.choice) pending_.choice = std::move(pending.choice);
    }
    if (log_ && !writeFailedLogged_) {
      writeFailedLogged_ = true;
      log_("会话数据写入失败，最近的改动没有保存"_gbk);
    }
  }
}

}  // namespace cheyu
