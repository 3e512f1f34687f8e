#include "candidates/plate_score.h"

#include <algorithm>
#include <string>

#include "candidates/candidate_generation.h"
#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

struct Labels {
  Text same = "豹子"_gbk, doublePair = "AABB", pair = "对子"_gbk, run = "顺子"_gbk,
       mirror5 = "ABCBA", mirror4 = "ABBA", repeat6 = "ABCABC", repeat4 = "ABAB", word = "吉数"_gbk,
       tail = "尾号"_gbk, contains = "含"_gbk, noLetter = "无字母"_gbk, mine = "我的数字"_gbk;
  // "字母2个" … "字母6个": the letters of a part, two or more.
  std::array<Text, 7> letters = {Text(),        Text(),        "字母2个"_gbk, "字母3个"_gbk,
                                 "字母4个"_gbk, "字母5个"_gbk, "字母6个"_gbk};
  static const Labels& Get() {
    static const Labels labels;
    return labels;
  }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLucky(char c) { return c == '6' || c == '8' || c == '9'; }

// Every reason is found here once; `give(label, digits, points)` hears each. Returns the sum,
// held to the score's range.
template <class Give>
int Score(std::string_view plate, const std::vector<Text>& myNumbers, Give&& give) {
  const ScoreWeights& w = kScoreWeights;
  const Labels& L = Labels::Get();
  const std::string_view p = PlatePart(plate);
  const std::size_t n = p.size();
  int total = w.base;
  auto add = [&](std::string_view label, std::string_view digits, int points) {
    total += points;
    give(label, digits, points);
  };
  // Bit i: character i of the part is a digit (a part longer than 32 bytes is no plate's).
  std::uint32_t digitBits = 0;
  for (std::size_t i = 0; i < n && i < 32; ++i) {
    if (IsDigit(p[i])) digitBits |= 1u << i;
  }
  auto digitsAt = [&](std::size_t i, std::size_t len) {
    if (i + len > n || i + len > 32) return false;
    const std::uint32_t want = ((1u << len) - 1) << i;
    return (digitBits & want) == want;
  };

  // Runs of equal digits: three or more are a 豹子, two a pair.
  std::size_t pairs[8];  // more than a plate's part can hold
  std::size_t pairCount = 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    if (IsDigit(p[i])) {
      while (j < n && p[j] == p[i]) ++j;
    }
    const std::size_t len = j - i;
    if (len >= 3) {
      add(L.same, p.substr(i, len),
          w.same3 + static_cast<int>(len - 3) * w.sameEach + (IsLucky(p[i]) ? w.sameLucky : 0));
    } else if (len == 2 && pairCount < std::size(pairs)) {
      pairs[pairCount++] = i;
    }
    i = j;
  }
  // Two pairs side by side are one AABB; the others count alone.
  bool inDoublePair[std::size(pairs)] = {};
  for (std::size_t k = 0; k + 1 < pairCount; ++k) {
    if (!inDoublePair[k] && pairs[k] + 2 == pairs[k + 1]) {
      add(L.doublePair, p.substr(pairs[k], 4), w.doublePair);
      inDoublePair[k] = inDoublePair[k + 1] = true;
    }
  }
  for (std::size_t k = 0; k < pairCount; ++k) {
    if (!inDoublePair[k]) add(L.pair, p.substr(pairs[k], 2), w.pair);
  }

  // 顺子: the longest runs rising or falling by one; a falling run may start where a rising
  // one ends (12321).
  for (std::size_t i = 0; i + 2 < n;) {
    if (!digitsAt(i, 2) || (p[i + 1] - p[i] != 1 && p[i + 1] - p[i] != -1)) {
      ++i;
      continue;
    }
    const int step = p[i + 1] - p[i];
    std::size_t j = i + 1;
    while (j + 1 < n && IsDigit(p[j + 1]) && p[j + 1] - p[j] == step) ++j;
    const std::size_t len = j - i + 1;
    if (len >= 3) {
      add(L.run, p.substr(i, len), w.run3 + static_cast<int>(len - 3) * w.runEach);
      i = j;
    } else {
      ++i;
    }
  }

  // Shapes of a fixed length, each place read once.
  auto shapes = [&](std::size_t len, auto&& is, std::string_view label, int points) {
    for (std::size_t i = 0; i + len <= n;) {
      if (digitsAt(i, len) && is(p.substr(i, len))) {
        add(label, p.substr(i, len), points);
        i += len;
      } else {
        ++i;
      }
    }
  };
  shapes(
      5,
      [](std::string_view d) {
        return d[0] == d[4] && d[1] == d[3] && d[0] != d[1] && d[1] != d[2];
      },
      L.mirror5, w.mirror5);
  shapes(
      4, [](std::string_view d) { return d[0] == d[3] && d[1] == d[2] && d[0] != d[1]; }, L.mirror4,
      w.mirror4);
  shapes(
      6,
      [](std::string_view d) {
        return d.substr(0, 3) == d.substr(3, 3) && !(d[0] == d[1] && d[1] == d[2]);
      },
      L.repeat6, w.repeat6);
  shapes(
      4, [](std::string_view d) { return d[0] == d[2] && d[1] == d[3] && d[0] != d[1]; }, L.repeat4,
      w.repeat4);

  // Number words and the 4s, each found once in one pass.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t w168 = kNone, w518 = kNone, w520 = kNone, w1314 = kNone, four = kNone, w14 = kNone,
              w44 = kNone;
  auto at = [&](std::size_t i, std::string_view word) { return p.substr(i, word.size()) == word; };
  for (std::size_t i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '1') {
      if (w168 == kNone && at(i, "168")) w168 = i;
      if (w1314 == kNone && at(i, "1314")) w1314 = i;
      if (w14 == kNone && at(i, "14")) w14 = i;
    } else if (c == '5') {
      if (w518 == kNone && at(i, "518")) w518 = i;
      if (w520 == kNone && at(i, "520")) w520 = i;
    } else if (c == '4') {
      if (four == kNone) four = i;
      if (w44 == kNone && at(i, "44")) w44 = i;
    }
  }
  if (w168 != kNone) add(L.word, p.substr(w168, 3), w.word);
  if (w518 != kNone) add(L.word, p.substr(w518, 3), w.word);
  if (w520 != kNone) add(L.word, p.substr(w520, 3), w.word);
  if (w1314 != kNone) add(L.word, p.substr(w1314, 4), w.word1314);

  if (n > 0 && (p[n - 1] == '8' || p[n - 1] == '6' || p[n - 1] == '9')) {
    add(L.tail, p.substr(n - 1), p[n - 1] == '8' ? w.tail8 : w.tail69);
  }

  if (four != kNone) add(L.contains, p.substr(four, 1), w.four);
  if (w14 != kNone) add(L.contains, p.substr(w14, 2), w.fourWord);
  if (w44 != kNone) add(L.contains, p.substr(w44, 2), w.fourWord);

  // Letters: every character that is not a digit (a two-byte one counts once).
  std::size_t letters = 0;
  for (std::size_t i = 0; i < n; i += CharLength(p, i)) {
    if (!IsDigit(p[i])) ++letters;
  }
  if (letters == 0 && n > 0) {
    add(L.noLetter, {}, w.noLetter);
  } else if (letters >= 2) {
    add(L.letters[std::min(letters, L.letters.size() - 1)], {},
        static_cast<int>(letters - 1) * w.extraLetter);
  }

  for (const Text& mine : myNumbers) {
    if (mine.empty() || !ContainsGbk(p, mine)) continue;
    int characters = 0;
    for (std::size_t i = 0; i < mine.size(); i += CharLength(mine, i)) ++characters;
    add(L.mine, mine, characters * w.myDigit);
  }

  return std::clamp(total, kLowestScore, kHighestScore);
}

}  // namespace

std::vector<Text> ReadMyNumbers(std::string_view text) {
  std::vector<Text> numbers;
  for (Text piece : SplitDigitGroups(text)) {
    if (piece.empty()) continue;
    for (char& c : piece) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (std::find(numbers.begin(), numbers.end(), piece) == numbers.end()) {
      numbers.push_back(std::move(piece));
    }
  }
  return numbers;
}

std::string_view PlatePart(std::string_view plate) {
  if (plate.empty()) return {};
  std::size_t at = 0;
  if (CharLength(plate, 0) == 2) at = 2;               // the province character
  if (at < plate.size()) at += CharLength(plate, at);  // the city letter
  return plate.substr(at);
}

PlateScore ScorePlate(std::string_view plate, const std::vector<Text>& myNumbers) {
  PlateScore score;
  score.score =
      Score(plate, myNumbers, [&](std::string_view label, std::string_view digits, int points) {
        score.reasons.push_back({label, digits, points});
      });
  return score;
}

int ScoreOnly(std::string_view plate, const std::vector<Text>& myNumbers) {
  return Score(plate, myNumbers, [](std::string_view, std::string_view, int) {});
}

Text ReasonsText(const PlateScore& score) {
  static const Text kSeparator = "，"_gbk;
  Text text;
  for (const ScoreReason& reason : score.reasons) {
    if (!text.empty()) text += kSeparator;
    text.append(reason.label).append(reason.digits).append(reason.points < 0 ? " -" : " +");
    text += std::to_string(reason.points < 0 ? -reason.points : reason.points);
  }
  return text;
}

}  // namespace cheyu
