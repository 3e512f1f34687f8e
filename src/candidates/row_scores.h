#pragma once
// The 靓号分 of every row of 超级列表框3, for showing the list in that order, kept on a thread of
// its own: rows appended are scored as they come, a rebuilt list or a new 我的数字 anew. No
// caller waits for it: the window reads the scores last published, and hears when newer ones are.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "lists/list_port.h"
#include "lists/query_list.h"
#include "text/text.h"

namespace cheyu {

class RowScores : public ListPort {
 public:
  using Scores = std::vector<std::uint8_t>;  // by real row
  // `scored` is called on the scoring thread each time newer scores are published.
  RowScores(QueryList& list, std::function<void()> scored);
  ~RowScores() override;
  RowScores(const RowScores&) = delete;
  RowScores& operator=(const RowScores&) = delete;

  // Who hears of newer scores from now on (on the scoring thread).
  void OnScored(std::function<void()> scored);
  // 我的数字 as typed: every row is scored again.
  void SetMyNumbers(std::string_view text);
  // The scores last published; rows past their end are not scored yet.
  std::shared_ptr<const Scores> Published() const;
  // Waits until every change told so far is scored and published (tests, benchmarks).
  void WaitUntilScored();

  void ListChanged(const ListChange& change) override;

 private:
  void Run(std::stop_token stop);

  QueryList& list_;
  std::function<void()> scored_;

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  bool rescoreAll_ = true;
  bool appended_ = false;
  std::uint64_t asked_ = 1, done_ = 0;  // changes told, changes scored
  std::vector<Text> myNumbers_;
  std::shared_ptr<const Scores> published_ = std::make_shared<Scores>();
  std::jthread worker_;  // last: stopped and joined first
};

}  // namespace cheyu
