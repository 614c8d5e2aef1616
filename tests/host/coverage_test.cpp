/*
 * Exercises the coverage registry in stats.coverages and the UnionCoverage wrapper, using
 * FixedCoverage, whose points come from a fixed byte vector. set_cover_feedback marks the
 * registered coverages whose name matches. get_cover_number and update_stats then act on the first
 * marked entry, while display_uncovered_points walks every entry. Each test registers pointers to
 * objects on its own stack, and the fixture empties the registry afterwards so no pointer outlives
 * its object. FixedCoverage writes each reset and accumulate call into `calls`, so a test can see
 * the forwarding and order.
 */
#include "common/coverage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A coverage of `n` points; point i is covered when covered[i] is set.
class FixedCoverage : public Coverage {
 public:
  // Each byte of covered must be 0 or 1, because get_acc_covered_points adds the bytes as a count
  // of covered points.
  FixedCoverage(const char* name, std::vector<uint8_t> covered)
      : name_(name), covered_(std::move(covered)) {}
  const char* get_name() override { return name_; }
  const char* get_cover_name(uint32_t point) override {
    names_.push_back(std::string(name_) + "_p" + std::to_string(point));
    return names_.back().c_str();
  }
  void reset() override { calls += "reset;"; }
  uint32_t get_total_points() override { return covered_.size(); }
  void accumulate() override { calls += "acc;"; }
  bool is_accumulated(uint32_t point) override { return covered_[point]; }
  uint32_t get_acc_covered_points() override {
    uint32_t n = 0;
    for (uint8_t c : covered_) n += c;
    return n;
  }
  void to_covered_bytes(uint8_t* data) override {
    memcpy(data, covered_.data(), covered_.size());
  }
  std::string calls;

 private:
  const char* name_;
  std::vector<uint8_t> covered_;
  std::vector<std::string> names_;  // keeps every answered name alive
};

class CoverageTest : public ::testing::Test {
 protected:
  // Clears the registry because it holds pointers to objects that were local to the finished test.
  void TearDown() override { stats.coverages.clear(); }
};

TEST_F(CoverageTest, EmptyRegistryAnswersNothing) {
  uint8_t data[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  testing::internal::CaptureStdout();
  // With nothing registered, the four calls print two failure lines between them, and update_stats
  // leaves every byte of data untouched.
  EXPECT_EQ(get_cover_number(), 0u);
  update_stats(data);
  display_uncovered_points();
  set_cover_feedback("anything");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Failed to find any feedback coverage.\n"
            "Failed to find any feedback coverage.\n");
  for (uint8_t b : data) EXPECT_EQ(b, 0xAA);
}

TEST_F(CoverageTest, QueriesUseFirstFeedbackCoverage) {
  FixedCoverage a("Alpha", {1, 0, 1});
  FixedCoverage b("beta", {0, 1});
  FixedCoverage c("BETA", {1, 1, 1, 1});
  stats.coverages = {&a, &b, &c};

  // The name match ignores case, so "Beta" marks both "beta" and "BETA", while "Alpha" stays
  // unmarked.
  set_cover_feedback("Beta");
  EXPECT_FALSE(a.is_feedback);
  EXPECT_TRUE(b.is_feedback);
  EXPECT_TRUE(c.is_feedback);
  EXPECT_EQ(get_cover_number(), 2u);  // b comes before c

  uint8_t data[3] = {9, 9, 9};
  // update_stats copies the first feedback coverage's bytes ({0, 1} from b) into data, which must
  // hold at least that many points. data[2] keeps its 9.
  update_stats(data);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[1], 1);
  EXPECT_EQ(data[2], 9);
}

TEST_F(CoverageTest, UncoveredPointsOfEveryCoverage) {
  FixedCoverage a("A", {1, 0, 1, 0});
  FixedCoverage b("B", {1});
  stats.coverages = {&a, &b};
  testing::internal::CaptureStdout();
  // A heading is printed for every coverage, even B, which has no uncovered point. Each uncovered
  // index is printed with the name get_cover_name gives for it.
  display_uncovered_points();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Uncovered A coverage points:\n"
            "  [1] A_p1\n"
            "  [3] A_p3\n"
            "Uncovered B coverage points:\n");
}

TEST_F(CoverageTest, DisplayLineAndBaseDefaults) {
  FixedCoverage a("A", {1, 0, 1});
  // Without an override, get_covered_points answers the accumulated count, here 1+0+1 = 2.
  EXPECT_EQ(a.get_covered_points(), 2u);  // the accumulated count
  testing::internal::CaptureStdout();
  // display prints the name, total, covered and accumulated counts between a green escape code and
  // a reset.
  a.display();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\33[32mCOVERAGE: A, 3, 2, 2\n\33[0m");
}

TEST_F(CoverageTest, UnionFeedbackName) {
  FixedCoverage a("A", {});
  FixedCoverage b("B", {});
  // The union's feedback name is "union:" followed by the member names joined by "+". The case is
  // ignored, but the order is kept and there is no trailing text, so "union:B+A", "union" and a
  // trailing space all fail to match.
  UnionCoverage u(&a, &b);
  struct Case {
    const char* name;
    bool feedback;
  } cases[] = {
      {"union:A+B", true}, {"UNION:a+b", true}, {"union", false},
      {"union:B+A", false}, {"union:A+B ", false}, {"A", false},
  };
  for (const Case& c : cases) {
    u.update_is_feedback(c.name);
    EXPECT_EQ(u.is_feedback, c.feedback) << c.name;
  }
  // The members keep their own flags.
  a.is_feedback = true;
  // update_is_feedback on the union sets only the union's own flag; a and b keep whatever they
  // had.
  u.update_is_feedback("union:A+B");
  EXPECT_TRUE(a.is_feedback);
  EXPECT_FALSE(b.is_feedback);
}

TEST_F(CoverageTest, UnionJoinsPointsAndBytes) {
  FixedCoverage ten("T", {1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  FixedCoverage five("F", {0, 1, 1, 0, 1});
  UnionCoverage u(&ten, &five);
  EXPECT_STREQ(u.get_name(), "union");
  // Counts add up: 10+5 = 15 points in total, and 2+3 = 5 points covered.
  EXPECT_EQ(u.get_total_points(), 15u);
  EXPECT_EQ(u.get_covered_points(), 5u);
  EXPECT_EQ(u.get_acc_covered_points(), 5u);

  uint8_t bytes[16];
  memset(bytes, 0xEE, sizeof(bytes));
  // The bytes of the first member go first and those of the second follow at offset 10. Only 15
  // bytes are written, so byte 15 keeps 0xEE.
  u.to_covered_bytes(bytes);
  const uint8_t expect[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                              0, 1, 1, 0, 1, 0xEE};
  EXPECT_EQ(memcmp(bytes, expect, 16), 0);

  // reset and accumulate are passed on to both members, which the `calls` logs show.
  u.reset();
  u.accumulate();
  EXPECT_EQ(ten.calls, "reset;acc;");
  EXPECT_EQ(five.calls, "reset;acc;");

  // Union through the registry: its name selects it for feedback.
  stats.coverages = {&u};
  // The registry matches the union through its own name rule, so get_cover_number gives the joined
  // 15 points.
  set_cover_feedback("Union:T+F");
  EXPECT_EQ(get_cover_number(), 15u);
}

}  // namespace
