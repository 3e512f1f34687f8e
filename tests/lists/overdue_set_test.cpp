#include "lists/overdue_set.h"

#include <gtest/gtest.h>

#include <thread>

#include "text/encoding.h"

namespace cheyu {
namespace {

struct MembershipCase {
  const char* name;
  std::vector<std::string> entries;
  std::string plate;
  bool expected;
};

class InOverdueSetTest : public testing::TestWithParam<MembershipCase> {};

TEST_P(InOverdueSetTest, MatchesContainedPlates) {
  OverdueSet set;
  set.Load({GetParam().entries.begin(), GetParam().entries.end()});
  EXPECT_EQ(set.InOverdueSet(GetParam().plate), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InOverdueSetTest,
    testing::Values(MembershipCase{"Exact", {Gbk("京A12345")}, Gbk("京A12345"), true},
                    MembershipCase{"InsideLongerEntry", {Gbk("x京A12345y")}, Gbk("京A12345"), true},
                    MembershipCase{
                        "LaterEntry", {"", Gbk("京B1"), Gbk("京A12345")}, Gbk("京A12345"), true},
                    MembershipCase{"CaseSensitive", {Gbk("京a12345")}, Gbk("京A12345"), false},
                    MembershipCase{"NotFromSecondByte",
                                   {Gbk("京A")},
                                   "\xA9"
                                   "A",
                                   false},
                    MembershipCase{"EmptyPlateNonEmptyEntry", {"", "x"}, "", true},
                    MembershipCase{"EmptyPlateOnlyEmptyEntries", {"", ""}, "", false},
                    MembershipCase{"EmptySet", {}, "", false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(OverdueSetTest, ClearLoadAppendKeepOrderAndDuplicates) {
  OverdueSet set;
  set.Append("a");
  set.Append(std::vector<Text>{"b", "a"});
  EXPECT_EQ(set.Entries(), (std::vector<Text>{"a", "b", "a"}));
  set.Clear();
  EXPECT_TRUE(set.Empty());
  set.Load({"c"});
  std::size_t seen = 0;
  set.Read([&](const std::vector<Text>& entries) { seen = entries.size(); });
  EXPECT_EQ(seen, 1u);
}

TEST(OverdueSetConcurrencyTest, ReadersSeeEntriesAsTheyArrive) {
  OverdueSet set;
  std::jthread writer([&] {
    for (int i = 0; i < 2000; ++i) set.Append("n" + std::to_string(i));
  });
  std::jthread reader([&] {
    while (!set.InOverdueSet("n1999")) {
    }
  });
  writer.join();
  reader.join();
  EXPECT_EQ(set.Size(), 2000u);
}

}  // namespace
}  // namespace cheyu
