#include "candidates/pattern_rules.h"

#include <array>
#include <string>

#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

constexpr std::size_t kMaxCharacters = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

// The characters of `text`, at most kMaxCharacters (a plate part holds six at most).
struct Characters {
  std::array<std::string_view, kMaxCharacters> at;
  std::size_t count = 0;
};

Characters Cut(std::string_view text) {
  Characters c;
  for (std::size_t pos = 0; pos < text.size() && c.count < kMaxCharacters;) {
    std::size_t len = CharLength(text, pos);
    c.at[c.count++] = text.substr(pos, len);
    pos += len;
  }
  return c;
}

// The rule text cut at "," and "，", each piece trimmed; empty pieces are dropped.
std::vector<std::string_view> SplitRules(std::string_view text) {
  static const Text kWideComma = "，"_gbk;
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= text.size();) {
    bool end = pos == text.size();
    std::size_t len = end ? 0 : CharLength(text, pos);
    std::string_view ch = end ? std::string_view() : text.substr(pos, len);
    if (end || ch == "," || ch == kWideComma) {
      std::string_view piece = TrimSpaces(text.substr(start, pos - start));
      if (!piece.empty()) pieces.push_back(piece);
      if (end) break;
      start = pos + len;
    }
    pos += len;
  }
  return pieces;
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

Text Quoted(std::string_view rule) { return "“"_gbk + Text(rule) + "”"_gbk; }

// Sets of digits as bits 0..9, and the pairs (high, low) of a segment's two varying digits as ten
// such sets, one per high digit.
constexpr std::uint16_t kAllDigits = 0x3FF;
constexpr std::uint16_t DigitBit(char c) { return static_cast<std::uint16_t>(1u << (c - '0')); }
constexpr std::uint16_t DigitBit(int d) { return static_cast<std::uint16_t>(1u << d); }
enum class Pair : std::uint8_t { Any, Equal, Different };

// Adds the pairs whose high digit is in `high`, whose low digit is in `low`, related by `pair`.
void AddPairs(std::uint16_t* rows, std::uint16_t high, std::uint16_t low, Pair pair) {
  for (int h = 0; h < 10; ++h) {
    if (!(high >> h & 1u)) continue;
    std::uint16_t lows = low;
    if (pair == Pair::Equal) lows &= DigitBit(h);
    if (pair == Pair::Different) lows &= static_cast<std::uint16_t>(~DigitBit(h));
    rows[h] |= lows;
  }
}

}  // namespace

std::optional<PatternRules> PatternRules::Parse(std::string_view text, Text* error) {
  static const Text kEndsWith = "尾号"_gbk, kRun = "顺子"_gbk, kSame = "豹子"_gbk,
                    kWithout = "不含"_gbk, kOpen = "“"_gbk, kClose = "”"_gbk;
  auto fail = [error](Text message) {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  PatternRules rules;
  for (std::string_view piece : SplitRules(text)) {
    Rule rule{Kind::Positions, {}, {}};
    if (piece == kRun) {
      rule.kind = Kind::Run;
    } else if (piece == kSame) {
      rule.kind = Kind::Same;
    } else if (StartsWith(piece, kEndsWith) || StartsWith(piece, kWithout)) {
      bool ends = StartsWith(piece, kEndsWith);
      std::string_view digits = TrimSpaces(piece.substr(ends ? kEndsWith.size() : kWithout.size()));
      if (!AllDigits(digits) || (ends && digits.size() > kLongestPart)) {
        return fail("号码规律"_gbk + Quoted(piece) + "无法识别：尾号、不含后面应是数字"_gbk);
      }
      rule.kind = ends ? Kind::EndsWith : Kind::Without;
      rule.digits = Text(digits);
    } else {
      for (std::size_t pos = 0; pos < piece.size();) {
        std::size_t len = CharLength(piece, pos);
        std::string_view ch = piece.substr(pos, len);
        pos += len;
        if (ch == "\"" || ch == kOpen) {
          // A quoted character stands for itself.
          std::string_view closeQuote = ch == "\"" ? std::string_view("\"") : kClose;
          std::size_t inner = pos < piece.size() ? CharLength(piece, pos) : 0;
          if (inner == 0 || piece.substr(pos + inner, closeQuote.size()) != closeQuote) {
            return fail("号码规律"_gbk + Quoted(piece) +
                        "无法识别：引号里应恰好是一个字符，如\"A\""_gbk);
          }
          rule.positions.push_back({Position::What::Literal, Text(piece.substr(pos, inner))});
          pos += inner + closeQuote.size();
          continue;
        }
        if (len == 1) {
          char c = ch[0];
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
          if (c >= 'A' && c <= 'F') {
            rule.positions.push_back({Position::What::Digit, Text(1, static_cast<char>(c - 'A'))});
            continue;
          }
          if (c == 'X') {
            rule.positions.push_back({Position::What::Any, {}});
            continue;
          }
          if (IsDigit(c) || (c >= 'A' && c <= 'Z')) {
            rule.positions.push_back({Position::What::Literal, Text(1, c)});
            continue;
          }
        }
        return fail("号码规律"_gbk + Quoted(piece) + "无法识别：只能用A-F、X、数字、字母"_gbk +
                    "、尾号N、顺子、豹子、不含N"_gbk);
      }
      if (rule.positions.size() > kLongestPart) {
        return fail("号码规律"_gbk + Quoted(piece) + "有"_gbk +
                    std::to_string(rule.positions.size()) +
                    "位，号牌字母后只有5位（新能源6位）"_gbk);
      }
    }
    for (std::size_t i = 0; i < rule.positions.size(); ++i) {
      const Position& pos = rule.positions[i];
      rule.what[i] = pos.what == Position::What::Any       ? 0
                     : pos.what == Position::What::Literal ? 1
                                                           : 2;
      if (pos.value.size() == 1) rule.value[i] = pos.value[0];
      if (pos.what == Position::What::Literal && pos.value.size() != 1) {
        rule.singleByteMatchable = false;
      }
    }
    for (char d : rule.digits) rule.digitMask |= static_cast<std::uint16_t>(1u << (d - '0'));
    rules.rules_.push_back(std::move(rule));
  }
  return rules;
}

bool PatternRules::MatchPositions(const Rule& rule, std::string_view part) {
  Characters chars = Cut(part);
  const std::size_t n = rule.positions.size();
  if (n > chars.count) return false;
  const std::size_t first = chars.count - n;
  std::array<char, 6> bound{};  // digit of each variable, 0 while unbound
  for (std::size_t i = 0; i < n; ++i) {
    const Position& p = rule.positions[i];
    std::string_view ch = chars.at[first + i];
    switch (p.what) {
      case Position::What::Any:
        break;
      case Position::What::Literal:
        if (ch != p.value) return false;
        break;
      case Position::What::Digit: {
        if (ch.size() != 1 || !IsDigit(ch[0])) return false;
        char& b = bound[static_cast<unsigned char>(p.value[0])];
        if (b == 0) {
          // Different letters stand for different digits.
          for (char other : bound) {
            if (other == ch[0]) return false;
          }
          b = ch[0];
        } else if (b != ch[0]) {
          return false;
        }
        break;
      }
    }
  }
  return true;
}

bool PatternRules::MatchSingleBytes(const Rule& rule, std::string_view part) {
  const std::size_t n = rule.positions.size();
  if (n > part.size() || !rule.singleByteMatchable) return false;
  const char* p = part.data() + (part.size() - n);
  char bound[kLongestPart] = {};
  unsigned used = 0;  // bit d: digit d is bound to a letter
  for (std::size_t i = 0; i < n; ++i) {
    const char c = p[i];
    switch (rule.what[i]) {
      case 0:
        break;
      case 1:
        if (c != rule.value[i]) return false;
        break;
      default: {
        if (!IsDigit(c)) return false;
        char& b = bound[static_cast<unsigned char>(rule.value[i])];
        if (b == 0) {
          const unsigned bit = 1u << (c - '0');
          if (used & bit) return false;  // different letters stand for different digits
          used |= bit;
          b = c;
        } else if (b != c) {
          return false;
        }
      }
    }
  }
  return true;
}

bool PatternRules::MatchesSingleBytes(std::string_view part) const {
  if (rules_.empty()) return true;
  for (const Rule& rule : rules_) {
    switch (rule.kind) {
      case Kind::Positions:
        if (MatchSingleBytes(rule, part)) return true;
        break;
      case Kind::Without: {
        bool found = false;
        for (char c : part) found = found || (IsDigit(c) && (rule.digitMask >> (c - '0') & 1u));
        if (!found) return true;
        break;
      }
      default:
        if (Matches(part, rule)) return true;
    }
  }
  return false;
}

PatternRules::DigitPairVerdicts PatternRules::VerdictsOnDigits(std::string_view part,
                                                               std::size_t highAt,
                                                               std::size_t lowAt) const {
  DigitPairVerdicts verdicts;
  auto full = [&verdicts] {
    for (std::uint16_t row : verdicts.rows_) {
      if (row != kAllDigits) return false;
    }
    return true;
  };
  if (rules_.empty()) AddPairs(verdicts.rows_, kAllDigits, kAllDigits, Pair::Any);
  for (const Rule& rule : rules_) {
    switch (rule.kind) {
      case Kind::Positions:
        AddPositions(rule, part, highAt, lowAt, verdicts);
        break;
      case Kind::EndsWith:
        AddEndsWith(rule, part, highAt, lowAt, verdicts);
        break;
      case Kind::Without:
        AddWithout(rule, part, highAt, lowAt, verdicts);
        break;
      case Kind::Run:
      case Kind::Same:
        AddRuns(rule, part, highAt, lowAt, verdicts);
        break;
    }
    if (full()) break;  // the other rules can add nothing
  }
  return verdicts;
}

// The fixed characters decide what they can (literals, and the digits they bind to letters);
// each varying digit is left a set of digits, and two letters met only there a relation.
void PatternRules::AddPositions(const Rule& rule, std::string_view part, std::size_t highAt,
                                std::size_t lowAt, DigitPairVerdicts& verdicts) {
  const std::size_t n = rule.positions.size();
  if (n > part.size() || !rule.singleByteMatchable) return;
  const std::size_t first = part.size() - n;
  char bound[kLongestPart] = {};
  std::uint16_t used = 0;         // digits bound to a letter by the fixed characters
  std::size_t high = n, low = n;  // positions of the rule on the varying digits; n: none
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = first + i;
    if (at == highAt) {
      high = i;
      continue;
    }
    if (at == lowAt) {
      low = i;
      continue;
    }
    const char c = part[at];
    if (rule.what[i] == 1 && c != rule.value[i]) return;
    if (rule.what[i] == 2) {
      if (!IsDigit(c)) return;
      char& b = bound[static_cast<unsigned char>(rule.value[i])];
      if (b == 0) {
        if (used & DigitBit(c)) return;  // different letters stand for different digits
        used |= DigitBit(c);
        b = c;
      } else if (b != c) {
        return;
      }
    }
  }
  auto digitsAt = [&](std::size_t i) -> std::uint16_t {
    if (i == n || rule.what[i] == 0) return kAllDigits;
    if (rule.what[i] == 1) return IsDigit(rule.value[i]) ? DigitBit(rule.value[i]) : 0;
    const char b = bound[static_cast<unsigned char>(rule.value[i])];
    return b != 0 ? DigitBit(b) : static_cast<std::uint16_t>(kAllDigits & ~used);
  };
  auto freeLetter = [&](std::size_t i) {
    return i != n && rule.what[i] == 2 && bound[static_cast<unsigned char>(rule.value[i])] == 0;
  };
  Pair pair = Pair::Any;
  if (freeLetter(high) && freeLetter(low)) {
    pair = rule.value[high] == rule.value[low] ? Pair::Equal : Pair::Different;
  }
  AddPairs(verdicts.rows_, digitsAt(high), digitsAt(low), pair);
}

void PatternRules::AddEndsWith(const Rule& rule, std::string_view part, std::size_t highAt,
                               std::size_t lowAt, DigitPairVerdicts& verdicts) {
  const std::size_t n = rule.digits.size();
  if (n > part.size()) return;
  std::uint16_t high = kAllDigits, low = kAllDigits;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = part.size() - n + i;
    if (at == highAt) {
      high = DigitBit(rule.digits[i]);
    } else if (at == lowAt) {
      low = DigitBit(rule.digits[i]);
    } else if (part[at] != rule.digits[i]) {
      return;
    }
  }
  AddPairs(verdicts.rows_, high, low, Pair::Any);
}

void PatternRules::AddWithout(const Rule& rule, std::string_view part, std::size_t highAt,
                              std::size_t lowAt, DigitPairVerdicts& verdicts) {
  for (std::size_t at = 0; at < part.size(); ++at) {
    const char c = part[at];
    if (at != highAt && at != lowAt && IsDigit(c) && (rule.digitMask & DigitBit(c))) return;
  }
  const std::uint16_t allowed = static_cast<std::uint16_t>(kAllDigits & ~rule.digitMask);
  AddPairs(verdicts.rows_, highAt < part.size() ? allowed : kAllDigits,
           lowAt < part.size() ? allowed : kAllDigits, Pair::Any);
}

// Every three characters in a row, for every step (+1 and -1 for 顺子, 0 for 豹子): a fixed digit
// among them fixes what the others must be.
void PatternRules::AddRuns(const Rule& rule, std::string_view part, std::size_t highAt,
                           std::size_t lowAt, DigitPairVerdicts& verdicts) {
  static constexpr int kRunSteps[] = {1, -1}, kSameSteps[] = {0};
  const bool run = rule.kind == Kind::Run;
  const int* steps = run ? kRunSteps : kSameSteps;
  const int stepCount = run ? 2 : 1;
  for (std::size_t start = 0; start + 3 <= part.size(); ++start) {
    std::size_t known = 3;
    for (std::size_t j = 0; j < 3 && known == 3; ++j) {
      if (start + j != highAt && start + j != lowAt) known = j;
    }
    if (known == 3 || !IsDigit(part[start + known])) continue;
    for (int s = 0; s < stepCount; ++s) {
      const int base = (part[start + known] - '0') - steps[s] * static_cast<int>(known);
      std::uint16_t high = kAllDigits, low = kAllDigits;
      bool possible = true;
      for (std::size_t j = 0; j < 3 && possible; ++j) {
        const int expected = base + steps[s] * static_cast<int>(j);
        const std::size_t at = start + j;
        if (expected < 0 || expected > 9) {
          possible = false;
        } else if (at == highAt) {
          high = DigitBit(expected);
        } else if (at == lowAt) {
          low = DigitBit(expected);
        } else {
          possible = part[at] == static_cast<char>('0' + expected);
        }
      }
      if (possible) AddPairs(verdicts.rows_, high, low, Pair::Any);
    }
  }
}

bool PatternRules::Matches(std::string_view part) const {
  if (rules_.empty()) return true;
  for (const Rule& rule : rules_) {
    if (rule.kind == Kind::Positions ? MatchPositions(rule, part) : Matches(part, rule)) {
      return true;
    }
  }
  return false;
}

bool PatternRules::Matches(std::string_view part, const Rule& rule) {
  {
    switch (rule.kind) {
      case Kind::Positions:
        return MatchPositions(rule, part);
      case Kind::EndsWith:
        return part.size() >= rule.digits.size() &&
               part.substr(part.size() - rule.digits.size()) == rule.digits;
      case Kind::Without:
        return part.find_first_of(rule.digits) == std::string_view::npos;
      case Kind::Run:
      case Kind::Same: {
        // Digits only count when they are characters of their own (bytes below 0x81 are).
        int up = 1, down = 1, same = 1;
        for (std::size_t i = 1; i < part.size(); ++i) {
          char a = part[i - 1], b = part[i];
          bool digits = IsDigit(a) && IsDigit(b);
          up = digits && b == a + 1 ? up + 1 : 1;
          down = digits && b == a - 1 ? down + 1 : 1;
          same = digits && b == a ? same + 1 : 1;
          if (rule.kind == Kind::Run && (up >= 3 || down >= 3)) return true;
          if (rule.kind == Kind::Same && same >= 3) return true;
        }
        return false;
      }
    }
  }
  return false;
}

}  // namespace cheyu
