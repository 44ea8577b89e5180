// The mixture's parts of parhistos-report: the exponential, a normal added
// to a grid, the exact assignment and the relabelling by whole components
// (stats/mixture.h), and the program end to end with --mixture and
// --relabel: the bad values, the note on weights that do not sum to 1, and
// what the page and the JSON say of a relabelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "stats/elementary.h"
#include "stats/labels.h"
#include "stats/mixture.h"

namespace {

namespace fs = std::filesystem;

/* === Units === */

TEST(Mixture, ExpOfIsWithinTwoUlpOfTheLibrarysEverywhere) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> wide(-745.0, 709.0), near(-40.0, 1.0);
  for (int i = 0; i < 400000; ++i) {
    const double x = i % 2 == 0 ? wide(rng) : near(rng);
    const double want = std::exp(x);
    const double ulp = std::nextafter(want, HUGE_VAL) - want;
    ASSERT_LE(std::fabs(ExpOf(x) - want), 2 * ulp) << "x = " << x;
  }
  EXPECT_EQ(ExpOf(0.0), 1.0);
  EXPECT_EQ(ExpOf(-746.0), 0.0);
}

TEST(Mixture, AddNormalGivesTheDirectValuesWithinReach) {
  const struct {
    const char* name;
    double x0, h, weight, mean, sd;
  } cases[] = {
      {"wide: the recurrence over many runs", -10, 0.05, 0.3, 1.5, 2.0},
      {"narrow: a few points, each exact", -10, 0.5, 0.7, 0.1, 0.05},
      {"its left half beyond the grid", 0, 0.1, 1.0, 0.0, 1.0},
      {"all of it beyond the grid", 0, 0.1, 1.0, -100.0, 1.0},
      {"between two points", 0, 1.0, 1.0, 10.5, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> f(256, 0.0);
    AddNormal(f.data(), 256, c.x0, c.h, c.weight, c.mean, c.sd);
    const double peak = c.weight / (c.sd * std::sqrt(2 * M_PI));
    for (int i = 0; i < 256; ++i) {
      const double z = (c.x0 + i * c.h - c.mean) / c.sd;
      const double want = peak * std::exp(-0.5 * z * z);
      EXPECT_NEAR(f[static_cast<size_t>(i)], want, 1e-12 * want + 2e-14 * peak) << "point " << i;
    }
  }
}

TEST(Mixture, AssignLeastFindsTheLeastOfEveryPermutation) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(0.0, 10.0);
  for (int k = 1; k <= 7; ++k)
    for (int trial = 0; trial < 40; ++trial) {
      SCOPED_TRACE("k = " + std::to_string(k) + ", trial " + std::to_string(trial));
      std::vector<double> cost(static_cast<size_t>(k * k));
      for (double& c : cost) c = trial % 4 == 0 ? std::floor(u(rng) / 3) : u(rng);  // ties too
      std::vector<int32_t> perm(static_cast<size_t>(k));
      std::iota(perm.begin(), perm.end(), 0);
      double least = HUGE_VAL;
      do {
        double total = 0;
        for (int r = 0; r < k; ++r) total += cost[static_cast<size_t>(r * k + perm[static_cast<size_t>(r)])];
        least = std::min(least, total);
      } while (std::next_permutation(perm.begin(), perm.end()));
      int32_t slot[kAssignMax];
      AssignLeast(cost.data(), k, slot);
      std::vector<bool> used(static_cast<size_t>(k), false);
      double total = 0;
      for (int r = 0; r < k; ++r) {
        ASSERT_FALSE(used[static_cast<size_t>(slot[r])]);
        used[static_cast<size_t>(slot[r])] = true;
        total += cost[static_cast<size_t>(r * k + slot[r])];
      }
      EXPECT_NEAR(total, least, 1e-9);
    }
}

// n sweeps of the components `truth` (weight, mean, variance each), each
// value moved by a little noise and the components shuffled in every sweep;
// which true component each label holds goes to `label`.
struct Shuffled {
  int32_t k = 0;
  int64_t n = 0;
  std::vector<std::vector<double>> values;  // parameter j at [j], j = 1..3k
  std::vector<std::vector<int32_t>> label;  // sweep i: label c holds true component label[i][c]
  double* param[3 * kAssignMax + 1] = {};
};

void Shuffle(const std::vector<std::array<double, 3>>& truth, int64_t n, uint64_t seed, Shuffled* s) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> noise(0.0, 0.02);
  s->k = static_cast<int32_t>(truth.size());
  s->n = n;
  s->values.assign(static_cast<size_t>(3 * s->k + 1), std::vector<double>(static_cast<size_t>(n)));
  s->label.assign(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(s->k)));
  for (int64_t i = 0; i < n; ++i) {
    auto& order = s->label[static_cast<size_t>(i)];
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    for (int32_t c = 0; c < s->k; ++c)
      for (int32_t slot = 0; slot < 3; ++slot)
        s->values[static_cast<size_t>(3 * c + slot + 1)][static_cast<size_t>(i)] =
            truth[static_cast<size_t>(order[static_cast<size_t>(c)])][static_cast<size_t>(slot)] + noise(rng);
  }
  for (int32_t j = 1; j <= 3 * s->k; ++j) s->param[j] = s->values[static_cast<size_t>(j)].data();
}

// Whether every label holds one true component in every sweep: each
// label's values stay within 0.2 of that component's.
bool EachLabelOneComponent(const std::vector<std::array<double, 3>>& truth, const Shuffled& s) {
  for (int32_t c = 0; c < s.k; ++c) {
    int32_t which = -1;
    for (int32_t t = 0; t < s.k; ++t) {
      bool all = true;
      for (int64_t i = 0; i < s.n && all; ++i)
        for (int32_t slot = 0; slot < 3; ++slot)
          all = all && std::fabs(s.param[3 * c + slot + 1][i] - truth[static_cast<size_t>(t)][static_cast<size_t>(slot)]) < 0.2;
      if (all) which = t;
    }
    if (which < 0) return false;
  }
  return true;
}

TEST(Mixture, RelabellingByComponentsWhereNoSlotOrdersThem) {
  const struct {
    const char* name;
    std::vector<std::array<double, 3>> truth;
  } cases[] = {
      // A and B share weight and mean, A and C their variance.
      {"A, B, C", {{0.4, 0, 1}, {0.4, 0, 9}, {0.2, 6, 1}}},
      // Every slot has two pairs of ties.
      {"four in two ties per slot", {{0.3, 0, 1}, {0.3, 0, 9}, {0.2, 6, 1}, {0.2, 6, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t slot = 1; slot <= 3; ++slot) {  // ordering by one slot fails
      Shuffled s;
      Shuffle(c.truth, 400, 5, &s);
      RelabelBySlot(s.param, s.k, s.n, slot);
      EXPECT_FALSE(EachLabelOneComponent(c.truth, s)) << "slot " << slot;
    }
    Shuffled s;
    Shuffle(c.truth, 400, 5, &s);
    const ComponentRelabel r = RelabelByComponents(s.param, s.k, s.n);
    EXPECT_TRUE(EachLabelOneComponent(c.truth, s));
    EXPECT_TRUE(r.settled);
    EXPECT_GE(r.rounds, 2);
    EXPECT_LE(r.rounds, kRelabelRounds);
    EXPECT_GT(r.permuted, s.n / 2);  // shuffled: most sweeps came in another order
  }
}

// Components in order of their means, 10 apart, whose weights and sds are
// drawn anew in every sweep alike: the means alone tell them apart, and
// their spread over the components (about 11) is far wider than about
// each one (1): divided by the first, the weights' noise would decide.
TEST(Mixture, RelabellingScalesEachSlotByItsSpreadAboutTheReference) {
  const int32_t k = 6;
  const int64_t n = 2000;
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<std::vector<double>> values(3 * k + 1, std::vector<double>(n));
  double* param[3 * kAssignMax + 1] = {};
  for (int32_t j = 1; j <= 3 * k; ++j) param[j] = values[static_cast<size_t>(j)].data();
  for (int64_t i = 0; i < n; ++i)
    for (int32_t c = 0; c < k; ++c) {
      param[3 * c + 1][i] = u(rng);
      param[3 * c + 2][i] = 10.0 * c + noise(rng);
      param[3 * c + 3][i] = 0.5 + 4 * u(rng);
    }
  const ComponentRelabel r = RelabelByComponents(param, k, n);
  EXPECT_TRUE(r.settled);
  EXPECT_EQ(r.permuted, 0);
}

TEST(Mixture, RelabellingLeavesOrderedSweepsAlone) {
  Shuffled s;
  Shuffle({{0.5, 0, 1}, {0.5, 5, 1}}, 100, 9, &s);
  RelabelBySlot(s.param, s.k, s.n, 2);
  const ComponentRelabel r = RelabelByComponents(s.param, s.k, s.n);
  EXPECT_EQ(r.permuted, 0);
  EXPECT_TRUE(r.settled);
}

/* === End to end === */

// A run of kmax 2 whose sweeps are `samples`, with an earlier page that a
// failed run must leave.
void MixtureRun(const fs::path& dir, const std::string& samples) {
  WriteRun(dir / "d", 2, samples);
  WriteFile(dir / "d" / "ParHistos.html", "earlier page\n");
}

TEST(Mixture, BadValuesNameTheSweepAndComponentAndWriteNothing) {
  const struct {
    const char* name;
    const char* roles;
    std::string samples;
    std::string err;
  } cases[] = {
      {"a weight below 0", "weight,mean,variance", "3\n1\n1 0 1\n2\n0.5 0 1\n-0.5 3 1\n1\n1 0 1\n",
       "parhistos-report: d/1.Par: sweep 2 (k = 2), component 2: a weight below 0 near '-0.5'\n"},
      {"a variance of 0", "weight,mean,variance", "2\n1\n1 0 0\n1\n1 0 1\n",
       "parhistos-report: d/1.Par: sweep 1 (k = 1), component 1: a variance at or below 0 near '0'\n"},
      {"an sd below 0, its slot first", "sd,mean,weight", "2\n1\n1 0 1\n2\n1 0 0.5\n-2 3 0.5\n",
       "parhistos-report: d/1.Par: sweep 2 (k = 2), component 2: an sd at or below 0 near '-2'\n"},
      {"weights that sum to 0", "mean,variance,weight", "2\n2\n0 1 0\n3 1 0\n1\n0 1 1\n",
       "parhistos-report: d/1.Par: sweep 1 (k = 2): weights that sum to 0\n"},
      {"the first in file order, of another count", "weight,mean,variance",
       "4\n1\n1 0 1\n2\n0.5 0 1\n0.5 3 -1\n1\n-1 0 1\n1\n1 0 1\n",
       "parhistos-report: d/1.Par: sweep 2 (k = 2), component 2: a variance at or below 0 near '-1'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MixtureRun(dir.path, c.samples);
    const auto before = Take(dir.path);
    RunResult r = RunProgram(REPORT, {"--mixture", c.roles, "d"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(SameSnapshot(before, Take(dir.path)));
  }
}

TEST(Mixture, WeightsThatDoNotSumToOneAreNotedOnce) {
  TempDir dir;
  // Sweeps 2 and 3 sum to 0.5 and 1.2; sweep 4 to 1 within 1e-6.
  MixtureRun(dir.path, "4\n1\n1 0 1\n2\n0.25 0 1\n0.25 3 1\n1\n1.2 0 1\n2\n0.5 0 1\n0.5000005 3 1\n");
  RunResult r = RunProgram(REPORT, {"--mixture", "weight,mean,variance", "d"}, dir.path);
  EXPECT_EQ(r.status, 0);
  const std::string note =
      "weights of 2 sweeps of d/1.Par sum to other than 1 by more than 1e-6, the farthest to 0.5 (sweep 2)";
  EXPECT_EQ(r.err, "parhistos-report: warning: " + note +
                       "; the predictive density divides each sweep's weights by their sum.\n");
  const std::string json = ReadFile(dir.path / "d" / "ParHistos.json");
  EXPECT_NE(json.find("\"warnings\":[\"The " + note), std::string::npos);
  EXPECT_NE(json.find("\"mixture\":{\"weight\":1,\"mean\":2,\"variance\":3}"), std::string::npos);
  EXPECT_NE(json.find("\"predictive\":{\"x\":["), std::string::npos);
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_NE(page.find("<section id=\"predictive\">"), std::string::npos);
  EXPECT_NE(page.find("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"predictive\""), std::string::npos);
}

TEST(Mixture, RelabelSaysItsMethodPassesAndShareOnPageAndJson) {
  TempDir dir;
  // Two components that trade places in every other sweep.
  std::string samples = "40\n";
  for (int i = 0; i < 40; ++i) samples += i % 2 == 0 ? "2\n0.3 0 1\n0.7 5 2\n" : "2\n0.7 5 2\n0.3 0 1\n";
  MixtureRun(dir.path, samples);
  RunResult r = RunProgram(REPORT, {"--relabel", "d"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string json = ReadFile(dir.path / "d" / "ParHistos.json");
  EXPECT_NE(json.find("\"order_by\":null,\"relabel\":true,"), std::string::npos);
  EXPECT_NE(json.find("\"relabel\":{\"method\":\"whole components: "), std::string::npos);
  EXPECT_NE(json.find("\"rounds\":2,\"settled\":true,\"permuted\":20,\"permuted_share\":0.5}"), std::string::npos)
      << json.substr(json.find("\"relabel\":{"), 400);
  EXPECT_EQ(json.find("\"switched\":[{"), std::string::npos);  // noted after relabelling: nothing switched
  const std::string page = ReadFile(dir.path / "d" / "ParHistos.html");
  EXPECT_NE(page.find("relabelled by whole components</b> (--relabel)"), std::string::npos);
  EXPECT_NE(page.find("k = 2: 2 passes, 50.0% of its sweeps permuted;"), std::string::npos);
}

}  // namespace

namespace {

TEST(Mixture, RelabelGivesEveryChainOneReference) {
  TempDir dir;
  // Two chains of the same two components, the second in the other order.
  std::string first = "40\n", second = "40\n";
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> noise(0, 999);
  for (int i = 0; i < 40; ++i) {
    const std::string a = "0.3 0." + std::to_string(100 + noise(rng) % 900) + " 1\n";
    const std::string b = "0.7 5." + std::to_string(100 + noise(rng) % 900) + " 2\n";
    first += "2\n" + a + b;
    second += "2\n" + b + a;
  }
  WriteRun(dir.path / "c1", 2, first);
  WriteRun(dir.path / "c2", 2, second);
  RunResult r = RunProgram(REPORT, {"--relabel", "-o", "out.html", "c1", "c2"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string json = ReadFile(dir.path / "out.json");
  EXPECT_NE(json.find("\"order_by\":null,\"relabel\":true,"), std::string::npos);
  EXPECT_NE(json.find("\"rounds\":3,\"settled\":true,\"permuted\":40,\"permuted_share\":0.5}"), std::string::npos);
  EXPECT_EQ(json.find("\"labelling_differs\":[{"), std::string::npos);
  const std::string page = ReadFile(dir.path / "out.html");
  EXPECT_NE(page.find("against one reference for every chain"), std::string::npos);
  // Without it, the chains' labellings differ.
  r = RunProgram(REPORT, {"-o", "plain.html", "c1", "c2"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile(dir.path / "plain.json").find("\"labelling_differs\":[{"), std::string::npos);
}

}  // namespace
