#include "session/session_store.h"

#include <algorithm>
#include <array>
#include <string>

#include "session/session_database.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Rows copied from the list per hold of its lock, so that no writer of the list waits long.
constexpr std::size_t kRowsPerCopy = 65536;
// Changed ranges this close together are copied from the list in one piece.
constexpr std::size_t kMergeGap = 256;
// After a failed write the next try waits longer each time, up to the last of these.
constexpr std::array<std::chrono::seconds, 6> kRetryDelays{
    std::chrono::seconds(1),  std::chrono::seconds(2),  std::chrono::seconds(5),
    std::chrono::seconds(10), std::chrono::seconds(30), std::chrono::seconds(60)};

Text FileText(const std::string& utf8) { return Utf8ToGbk(utf8); }

Text ReadOnlyWhy(SessionReadOnlyCause cause) {
  switch (cause) {
    case SessionReadOnlyCause::FolderReadOnly:
      return "数据文件夹不能写入"_gbk;
    case SessionReadOnlyCause::Busy:
      return "文件正被另一个程序占用"_gbk;
    case SessionReadOnlyCause::CannotWrite:
    case SessionReadOnlyCause::None:
      break;
  }
  return "磁盘已满或文件不能写入"_gbk;
}

}  // namespace

SessionStore::SessionStore(const std::string& directory, LogFn log)
    : file_(directory + "/" + kSessionFileName), log_(std::move(log)) {
  SessionDatabase::Opened opened = SessionDatabase::Open(file_);
  database_ = std::move(opened.database);
  restored_ = std::move(opened.contents);
  rewriteAtWatch_ = opened.rewriteLists;
  const Text file = FileText(file_);
  if (!opened.movedAside.empty()) {
    const Text moved = FileText(opened.movedAside);
    if (opened.salvagedRows > 0) {
      openNotice_ = "上次的会话文件已损坏，已读回其中"_gbk + std::to_string(opened.salvagedRows) +
                    "行（"_gbk + std::to_string(restored_.segments.size()) + "个号段，"_gbk +
                    std::to_string(restored_.queries.size()) + "个号牌）；原文件已改名为 "_gbk +
                    moved + "，在 "_gbk + FileText(directory) + " 中"_gbk;
    } else {
      openNotice_ = "上次的数据无法读取，原文件已改名为 "_gbk + moved + "，本次从空白开始"_gbk;
    }
  }
  if (opened.readOnly != SessionReadOnlyCause::None) {
    const Text why = ReadOnlyWhy(opened.readOnly);
    const bool read = !restored_.segments.empty() || !restored_.queries.empty() ||
                      restored_.overdue || restored_.inputs;
    openNotice_ =
        read ? "会话文件只能读取（"_gbk + why + "）："_gbk + file +
                   "。已恢复上次的数据，但本次的改动不会保存"_gbk
             : "会话数据库无法打开（"_gbk + why + "）："_gbk + file + "。本次的数据不会保存"_gbk;
  } else if (!database_) {
    openNotice_ = "会话数据库无法打开，本次的数据不会保存："_gbk + file;
  }
  if (log_ && openNotice_) log_(*openNotice_);
  if (database_) writer_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

SessionStore::~SessionStore() {
  // No change is told after this, and what was told is still written.
  if (segments_) segments_->RemoveObserver(&segmentWatcher_);
  if (queries_) queries_->RemoveObserver(&queryWatcher_);
  if (writer_.joinable()) {
    database_->EndStatementsAt(SteadyClock::now() + kSessionCloseLimit);
    writer_.request_stop();
    writer_.join();
  }
}

void SessionStore::SetNotice(NoticeFn notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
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
  Change([&](Pending& p) {
    layoutSeen_ = std::max(layoutSeen_, queries.Layout());
    if (rewriteAtWatch_) {
      p.segments = true;
      p.rewriteQueries = true;
      p.queryRanges.clear();
    }
  });
}

void SessionStore::Watcher::ListChanged(const ListChange& change) { store_.Mark(queries_, change); }

template <class F>
void SessionStore::Change(F&& change) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    wake = pending_.Empty();
    change(pending_);
    // A change that leaves nothing to write (a watch without a rewrite, an empty range) is not
    // counted: a Flush would wait for a write that never comes.
    if (!pending_.Empty()) ++marked_;
    wake = wake && !pending_.Empty();
  }
  // The writer sleeps until there is work; while work waits for its turn nobody wakes it.
  if (wake) wake_.notify_one();
}

void SessionStore::Mark(bool queries, const ListChange& change) {
  Change([&](Pending& p) {
    if (!queries) {
      p.segments = true;
    } else if (change.kind == ListChange::Kind::Removed || change.kind == ListChange::Kind::Reset) {
      // Lock-free: the count of the list's rearrangements, at least up to this one.
      layoutSeen_ = std::max(layoutSeen_, queries_->Layout());
      p.rewriteQueries = true;
      p.queryRanges.clear();
    } else if (!p.rewriteQueries && change.count) {
      const std::size_t first = change.first, end = change.first + change.count;
      auto& ranges = p.queryRanges;
      // Answers come in row order and rows are appended at the end: most changes touch the
      // last range.
      if (!ranges.empty() && first <= ranges.back().second && end >= ranges.back().first) {
        ranges.back().first = std::min(ranges.back().first, first);
        ranges.back().second = std::max(ranges.back().second, end);
      } else {
        ranges.emplace_back(first, end);
      }
    }
  });
}

void SessionStore::SaveInputs(const SessionInputs& inputs) {
  if (!database_) return;
  Change([&](Pending& p) { p.inputs = inputs; });
}

void SessionStore::SaveOverdue(OverdueRecord record) {
  if (!database_) return;
  Change([&](Pending& p) { p.overdue = std::move(record); });
}

void SessionStore::SaveChoice(ChoiceRecord record) {
  if (!database_) return;
  Change([&](Pending& p) { p.choice = std::move(record); });
}

bool SessionStore::Flush() {
  if (!database_) return false;
  std::unique_lock lock(mutex_);
  const std::uint64_t target = marked_;
  const std::uint64_t tried = attempts_;
  ++flushWaiters_;
  wake_.notify_one();
  done_.wait(lock, [&] { return written_ >= target || (attempts_ > tried && lastFailed_); });
  --flushWaiters_;
  return written_ >= target;
}

void SessionStore::Run(std::stop_token stop) {
  auto nextWrite = SteadyClock::now();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, stop, [&] { return !pending_.Empty(); });
    if (stop.stop_requested()) break;
    // Changes that come before the next write's time go into the same transaction; a Flush
    // does not wait.
    wake_.wait_until(lock, stop, nextWrite, [&] { return flushWaiters_ > 0; });
    if (stop.stop_requested()) break;
    const bool ok = WritePending(lock, false);
    const auto now = SteadyClock::now();
    nextWrite =
        ok ? now + kSessionWriteInterval
           : now + kRetryDelays[std::min<std::size_t>(failures_ - 1, kRetryDelays.size() - 1)];
  }
  // The close: one last try, cut short at kSessionCloseLimit by the database.
  if (!pending_.Empty() && !WritePending(lock, true) && log_) {
    log_("会话数据写入失败，最近的改动没有保存："_gbk + FileText(file_));
  }
  if (failures_ > 0) database_->KeepLogOnClose();
}

bool SessionStore::WritePending(std::unique_lock<std::mutex>& lock, bool closing) {
  Pending pending = std::exchange(pending_, {});
  const std::uint64_t upTo = marked_;
  const std::uint64_t layout = layoutSeen_;
  lock.unlock();
  const bool ok = Write(pending, layout);
  if (ok && failures_ > 0 && log_) log_("会话数据已重新开始保存"_gbk);
  if (!ok) TellFailure(closing);
  failures_ = ok ? 0 : failures_ + 1;
  lock.lock();
  if (!ok) {
    // Tried again with the next write, together with what came since.
    Pending& p = pending_;
    p.segments = p.segments || pending.segments;
    if (pending.rewriteQueries) {
      p.rewriteQueries = true;
      p.queryRanges.clear();
    } else if (!p.rewriteQueries) {
      p.queryRanges.insert(p.queryRanges.end(), pending.queryRanges.begin(),
                           pending.queryRanges.end());
    }
    if (!p.inputs) p.inputs = std::move(pending.inputs);
    if (!p.overdue) p.overdue = std::move(pending.overdue);
    if (!p.choice) p.choice = std::move(pending.choice);
  } else {
    written_ = upTo;
  }
  ++attempts_;
  lastFailed_ = !ok;
  done_.notify_all();
  return ok;
}

void SessionStore::TellFailure(bool closing) {
  if (failures_ > 0) return;  // told when this run of failures began
  const Text line = "会话数据无法写入 "_gbk + FileText(file_) +
                    "（磁盘已满或文件不能写入），查询结果暂时没有保存，稍后会自动再试"_gbk;
  if (log_) log_(line);
  if (toldUser_ || closing) return;  // no box while the window closes
  toldUser_ = true;
  NoticeFn notice;
  {
    std::lock_guard lock(mutex_);
    notice = notice_;
  }
  if (notice) notice(line);
}

bool SessionStore::Write(const Pending& pending, std::uint64_t layout) {
  bool otherLayout = false;
  if (!WriteTransaction(pending, layout, true, otherLayout)) return false;
  if (!otherLayout) return true;
  // Query rows copied under another layout than the one told belong to a list whose
  // notification is still on its way: the rest is written without them, and the whole list
  // next.
  {
    std::lock_guard lock(mutex_);
    pending_.rewriteQueries = true;
    pending_.queryRanges.clear();
  }
  return WriteTransaction(pending, layout, false, otherLayout);
}

bool SessionStore::WriteTransaction(const Pending& pending, std::uint64_t layout, bool queries,
                                    bool& otherLayout) {
  SessionDatabase& db = *database_;
  bool ok = db.Begin();
  // The query rows first: a copy under another layout ends the transaction before anything
  // else is written.
  if (ok && queries && queries_) ok = WriteQueryRows(pending, layout, otherLayout);
  if (otherLayout) {
    db.Rollback();
    return true;
  }
  if (ok && pending.segments && segments_) {
    std::vector<SegmentRow> rows;
    for (std::size_t i = 0;; ++i) {
      std::optional<SegmentRow> row = segments_->Row(i);
      if (!row) break;
      rows.push_back(std::move(*row));
    }
    ok = db.WriteSegments(rows);
  }
  if (ok && pending.inputs) ok = db.WriteInputs(*pending.inputs);
  if (ok && pending.overdue) ok = db.WriteOverdue(*pending.overdue);
  if (ok && pending.choice) ok = db.WriteChoice(*pending.choice);
  if (ok) ok = db.Commit();
  if (!ok) db.Rollback();
  return ok;
}

bool SessionStore::WriteQueryRows(const Pending& pending, std::uint64_t layout, bool& otherLayout) {
  SessionDatabase& db = *database_;
  if (pending.rewriteQueries) {
    std::size_t at = 0;
    for (;;) {
      std::uint64_t copied;
      std::vector<QueryRowRecord> rows = queries_->Records(at, kRowsPerCopy, copied);
      if (copied != layout) {
        otherLayout = true;
        return true;
      }
      if (!db.WriteQueryRows(at, rows)) return false;
      at += rows.size();
      if (rows.size() < kRowsPerCopy) break;
    }
    return db.TruncateQueryRows(at);
  }
  std::vector<std::pair<std::size_t, std::size_t>> ranges = pending.queryRanges;
  // Mostly in order already: answers come in row order.
  if (!std::is_sorted(ranges.begin(), ranges.end())) std::sort(ranges.begin(), ranges.end());
  // Neighbouring ranges are copied together, and only their own rows are written.
  std::vector<IndexedQueryRow> changed;
  for (std::size_t i = 0; i < ranges.size();) {
    const std::size_t first = ranges[i].first;
    std::size_t j = i + 1;
    std::size_t end = ranges[i].second;
    while (j < ranges.size() && ranges[j].first <= end + kMergeGap &&
           std::max(end, ranges[j].second) - first <= kRowsPerCopy) {
      end = std::max(end, ranges[j].second);
      ++j;
    }
    std::uint64_t copied;
    std::vector<QueryRowRecord> rows = queries_->Records(first, end - first, copied);
    if (copied != layout) {
      otherLayout = true;
      return true;
    }
    changed.clear();
    std::size_t taken = first;  // rows before this are taken
    for (; i < j; ++i) {
      const std::size_t from = std::max(ranges[i].first, taken);
      const std::size_t to = std::min(ranges[i].second, first + rows.size());
      for (std::size_t r = from; r < to; ++r) changed.push_back({r, &rows[r - first]});
      taken = std::max(taken, to);
    }
    if (!db.WriteQueryRows(changed)) return false;
  }
  return true;
}

}  // namespace cheyu
