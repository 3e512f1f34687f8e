#include "candidates/pattern_rules.h"

#include <string>

#include "candidates/typed_pieces.h"
#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The digit a character is, or -1 for any other character.
int DigitOf(std::string_view ch) { return ch.size() == 1 && IsDigit(ch[0]) ? ch[0] - '0' : -1; }

bool IsSpace(std::string_view ch) { return ch == " " || ch == "\xA1\xA1"; }

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// True when every byte of `part` is a character of its own, as a segment of letters and digits
// gives: then the lookup can work on bytes.
bool OneBytePerCharacter(std::string_view part) {
  for (std::size_t i = 0; i + 1 < part.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(part[i]);
    if (b >= 0x81 || (b == '\r' && part[i + 1] == '\n')) return false;
  }
  return true;
}

// The messages name the rule as the user typed it, and where one character is the cause, that
// character and its place (1 for the first).
Text Quoted(std::string_view text) { return "“"_gbk + Text(text) + "”"_gbk; }
Text Refusal(std::string_view typed, std::string_view why) {
  return "号码规律"_gbk + Quoted(typed) + "无法识别："_gbk + Text(why);
}
Text Refusal(std::string_view typed, std::size_t index, std::string_view why) {
  return "号码规律"_gbk + Quoted(typed) + "的第"_gbk + std::to_string(index + 1) + "个字符"_gbk +
         Quoted(CharacterAt(typed, index)) + "无法识别："_gbk + Text(why);
}
Text TooLong(std::string_view typed, std::size_t positions) {
  return "号码规律"_gbk + Quoted(typed) + "有"_gbk + std::to_string(positions) +
         "位，号牌字母后只有5位（新能源6位）"_gbk;
}

std::nullopt_t Fail(Text* error, Text message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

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
  PatternRules rules;
  for (const TypedPiece& piece : SplitTyped(text)) {
    if (piece.text.empty()) continue;  // ",," names no rule
    std::optional<Rule> rule = ParseRule(piece.typed, piece.text, error);
    if (!rule) return std::nullopt;
    rules.rules_.push_back(*rule);
  }
  return rules;
}

std::optional<PatternRules::Rule> PatternRules::ParseRule(std::string_view typed,
                                                          std::string_view rule, Text* error) {
  static const Text kEndsWith = "尾号"_gbk, kRun = "顺子"_gbk, kSame = "豹子"_gbk,
                    kWithout = "不含"_gbk;
  if (rule == kRun || rule == kSame) {
    Rule r;
    r.kind = rule == kRun ? Kind::Run : Kind::Same;
    return r;
  }
  if (StartsWith(rule, kEndsWith)) return ParseDigitsAfter(typed, rule, 2, true, error);
  if (StartsWith(rule, kWithout)) return ParseDigitsAfter(typed, rule, 2, false, error);
  return ParsePositions(typed, rule, error);
}

// "尾号N…" and "不含N…": digits after the two characters of the head (spaces may come between).
std::optional<PatternRules::Rule> PatternRules::ParseDigitsAfter(std::string_view typed,
                                                                 std::string_view rule,
                                                                 std::size_t headCharacters,
                                                                 bool endsWith, Text* error) {
  static const Text kWhy = "尾号、不含后面应是数字"_gbk;
  Rule r;
  r.kind = endsWith ? Kind::Positions : Kind::Without;
  std::size_t index = 0, count = 0;
  bool digitsBegun = false;
  for (std::size_t pos = 0; pos < rule.size(); ++index) {
    const std::size_t len = CharLength(rule, pos);
    const std::string_view ch = rule.substr(pos, len);
    pos += len;
    if (index < headCharacters || (!digitsBegun && IsSpace(ch))) continue;
    const int digit = DigitOf(ch);
    if (digit < 0) return Fail(error, Refusal(typed, index, kWhy));
    digitsBegun = true;
    ++count;
    if (!endsWith) {
      r.digits |= DigitBit(digit);
    } else if (r.length < kLongestPart) {
      Position& p = r.positions[r.length++];
      p.what = Position::What::Literal;
      p.size = 1;
      p.literal[0] = ch[0];
    }
  }
  if (count == 0) return Fail(error, Refusal(typed, kWhy));
  if (endsWith && count > kLongestPart) return Fail(error, TooLong(typed, count));
  return r;
}

std::optional<PatternRules::Rule> PatternRules::ParsePositions(std::string_view typed,
                                                               std::string_view rule, Text* error) {
  static const Text kOpen = "“"_gbk, kClose = "”"_gbk;
  Rule r;
  std::size_t count = 0;
  auto add = [&r, &count](Position p) {
    if (r.length < kLongestPart) r.positions[r.length++] = p;
    ++count;
  };
  for (std::size_t pos = 0, index = 0; pos < rule.size(); ++index) {
    const std::size_t len = CharLength(rule, pos);
    const std::string_view ch = rule.substr(pos, len);
    pos += len;
    Position p;
    if (ch == "\"" || ch == kOpen) {
      // A quoted character stands for itself.
      const std::string_view close = ch == "\"" ? std::string_view("\"") : kClose;
      const std::size_t inner = pos < rule.size() ? CharLength(rule, pos) : 0;
      if (inner == 0 || rule.substr(pos + inner, close.size()) != close) {
        return Fail(error, Refusal(typed, index, "引号里应恰好是一个字符，如\"A\""_gbk));
      }
      p.what = Position::What::Literal;
      p.size = static_cast<std::uint8_t>(inner);
      rule.copy(p.literal, inner, pos);
      add(p);
      pos += inner + close.size();
      index += 2;  // the character and the closing quote
      continue;
    }
    char c = len == 1 ? ch[0] : '\0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'F') {
      p.what = Position::What::Digit;
      p.letter = static_cast<std::uint8_t>(c - 'A');
    } else if (c == 'X') {
      p.what = Position::What::Any;
    } else if (IsDigit(c) || (c >= 'A' && c <= 'Z')) {
      p.what = Position::What::Literal;
      p.size = 1;
      p.literal[0] = c;
    } else {
      return Fail(error,
                  Refusal(typed, index, "只能用A-F、X、数字、字母、尾号N、顺子、豹子、不含N"_gbk));
    }
    add(p);
  }
  if (count > kLongestPart) return Fail(error, TooLong(typed, count));
  return r;
}

bool PatternRules::Matches(std::string_view part) const {
  if (rules_.empty()) return true;
  for (const Rule& rule : rules_) {
    if (Matches(rule, part)) return true;
  }
  return false;
}

bool PatternRules::Matches(const Rule& rule, std::string_view part) {
  switch (rule.kind) {
    case Kind::Positions: {
      // The starts of the last characters, however long the part is.
      std::size_t starts[kLongestPart] = {};
      std::size_t count = 0;
      for (std::size_t pos = 0; pos < part.size(); pos += CharLength(part, pos)) {
        starts[count++ % kLongestPart] = pos;
      }
      const std::size_t n = rule.length;
      if (n > count) return false;
      int bound[kLongestPart] = {-1, -1, -1, -1, -1, -1};  // digit of each letter
      unsigned used = 0;                                   // bit d: digit d is bound
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t start = starts[(count - n + i) % kLongestPart];
        const std::size_t end =
            i + 1 < n ? starts[(count - n + i + 1) % kLongestPart] : part.size();
        const std::string_view ch = part.substr(start, end - start);
        const Position& p = rule.positions[i];
        if (p.what == Position::What::Literal && ch != p.Literal()) return false;
        if (p.what != Position::What::Digit) continue;
        const int d = DigitOf(ch);
        if (d < 0) return false;
        int& b = bound[p.letter];
        if (b < 0) {
          if (used & (1u << d)) return false;  // different letters stand for different digits
          used |= 1u << d;
          b = d;
        } else if (b != d) {
          return false;
        }
      }
      return true;
    }
    case Kind::Without:
      for (std::size_t pos = 0; pos < part.size();) {
        const std::size_t len = CharLength(part, pos);
        const int d = DigitOf(part.substr(pos, len));
        if (d >= 0 && (rule.digits >> d & 1u)) return false;
        pos += len;
      }
      return true;
    case Kind::Run:
    case Kind::Same: {
      int previous = -1, up = 1, down = 1, same = 1;
      for (std::size_t pos = 0; pos < part.size();) {
        const std::size_t len = CharLength(part, pos);
        const int d = DigitOf(part.substr(pos, len));
        pos += len;
        const bool digits = d >= 0 && previous >= 0;
        up = digits && d == previous + 1 ? up + 1 : 1;
        down = digits && d == previous - 1 ? down + 1 : 1;
        same = digits && d == previous ? same + 1 : 1;
        previous = d;
        if (rule.kind == Kind::Run && (up >= 3 || down >= 3)) return true;
        if (rule.kind == Kind::Same && same >= 3) return true;
      }
      return false;
    }
  }
  return false;
}

PatternRules::DigitPairVerdicts PatternRules::VerdictsOnDigits(std::string_view part,
                                                               std::size_t highAt,
                                                               std::size_t lowAt) const {
  if (!OneBytePerCharacter(part)) return VerdictsByMatching(part, highAt, lowAt);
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

// Parts with two-byte characters: each of the hundred parts matched on its own.
PatternRules::DigitPairVerdicts PatternRules::VerdictsByMatching(std::string_view part,
                                                                 std::size_t highAt,
                                                                 std::size_t lowAt) const {
  DigitPairVerdicts verdicts;
  std::string filled(part);
  for (unsigned high = 0; high < 10; ++high) {
    if (highAt < filled.size()) filled[highAt] = static_cast<char>('0' + high);
    for (unsigned low = 0; low < 10; ++low) {
      if (lowAt < filled.size()) filled[lowAt] = static_cast<char>('0' + low);
      if (Matches(filled)) verdicts.rows_[high] |= static_cast<std::uint16_t>(1u << low);
    }
  }
  return verdicts;
}

// On bytes that are characters of their own: the fixed characters decide what they can
// (literals, and the digits they bind to letters); each varying digit is left a set of digits,
// and two letters met only there a relation.
void PatternRules::AddPositions(const Rule& rule, std::string_view part, std::size_t highAt,
                                std::size_t lowAt, DigitPairVerdicts& verdicts) {
  const std::size_t n = rule.length;
  if (n > part.size()) return;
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
    const Position& p = rule.positions[i];
    if (p.what == Position::What::Literal && p.Literal() != std::string_view(&c, 1)) return;
    if (p.what == Position::What::Digit) {
      if (!IsDigit(c)) return;
      char& b = bound[p.letter];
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
    if (i == n) return kAllDigits;
    const Position& p = rule.positions[i];
    switch (p.what) {
      case Position::What::Any:
        return kAllDigits;
      case Position::What::Literal:
        return p.size == 1 && IsDigit(p.literal[0]) ? DigitBit(p.literal[0]) : 0;
      case Position::What::Digit:
        break;
    }
    const char b = bound[p.letter];
    return b != 0 ? DigitBit(b) : static_cast<std::uint16_t>(kAllDigits & ~used);
  };
  auto freeLetter = [&](std::size_t i) {
    return i != n && rule.positions[i].what == Position::What::Digit &&
           bound[rule.positions[i].letter] == 0;
  };
  Pair pair = Pair::Any;
  if (freeLetter(high) && freeLetter(low)) {
    pair =
        rule.positions[high].letter == rule.positions[low].letter ? Pair::Equal : Pair::Different;
  }
  AddPairs(verdicts.rows_, digitsAt(high), digitsAt(low), pair);
}

void PatternRules::AddWithout(const Rule& rule, std::string_view part, std::size_t highAt,
                              std::size_t lowAt, DigitPairVerdicts& verdicts) {
  for (std::size_t at = 0; at < part.size(); ++at) {
    const char c = part[at];
    if (at != highAt && at != lowAt && IsDigit(c) && (rule.digits & DigitBit(c))) return;
  }
  const std::uint16_t allowed = static_cast<std::uint16_t>(kAllDigits & ~rule.digits);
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

}  // namespace cheyu
