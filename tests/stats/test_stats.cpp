// The statistics room's parts, each against answers worked out by hand or
// known to many digits: the bars over the values (range, edges, counts),
// the sort and the normal scores, the order of two components and the
// relabelling, the platform-independent logarithm, and the diagnostics of
// an indicator across chains against the general ones on the same draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/bins.h"
#include "stats/diagnostics.h"
#include "stats/elementary.h"
#include "stats/labels.h"
#include "stats/ranks.h"
#include "stats/summary.h"

namespace {

// splitmix64, the same draws everywhere.
struct Draws {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

// The bars of `x` by the room's rule, counted.
struct Counted {
  Bars bars;
  BarCounts counts;
};
Counted BarsOf(std::vector<double> x, int32_t count) {
  Counted c;
  std::vector<double> sorted = x;
  std::sort(sorted.begin(), sorted.end());
  double lo = 0, hi = 0;
  BarRange(sorted.data(), static_cast<int64_t>(sorted.size()), &lo, &hi);
  c.bars = MakeBars(lo, hi, count);
  CountBars(x.data(), static_cast<int64_t>(x.size()), c.bars, &c.counts);
  return c;
}

// Every value in exactly one bar or overflow, as its edges say.
void ExpectEveryValueOnce(const std::vector<double>& x, const Counted& c) {
  const Bars& b = c.bars;
  for (int32_t i = 0; i < b.count; ++i) ASSERT_LT(b.edge[i], b.edge[i + 1]) << "edge " << i;
  int64_t total = c.counts.below + c.counts.above;
  for (int32_t i = 0; i < b.count; ++i) {
    const bool last = i + 1 == b.count;
    const auto in = std::count_if(x.begin(), x.end(), [&](double v) {
      return v >= b.edge[i] && (last ? v <= b.edge[i + 1] : v < b.edge[i + 1]);
    });
    EXPECT_EQ(c.counts.bar[i], in) << "bar " << i;
    total += c.counts.bar[i];
  }
  EXPECT_EQ(total, static_cast<int64_t>(x.size()));
  EXPECT_EQ(c.counts.below, std::count_if(x.begin(), x.end(), [&](double v) { return v < b.edge[0]; }));
  EXPECT_EQ(c.counts.above, std::count_if(x.begin(), x.end(), [&](double v) { return v > b.edge[b.count]; }));
}

TEST(Bars, EveryValueInOneBarWithTheRangeOfItsRule) {
  Draws d{1};
  std::vector<double> uniform, far, ties, huge, tiny, mode;
  for (int i = 0; i < 10000; ++i) uniform.push_back(d.Uniform());
  far = uniform;
  far[77] = 1e6;  // one far value: an overflow, not a squashed bulk
  std::vector<double> bothsides = far;
  bothsides[78] = -1e6;
  for (int i = 0; i < 3000; ++i) ties.push_back(i % 4 * 0.25);
  for (int i = 0; i < 1000; ++i) huge.push_back((d.Uniform() * 2 - 1) * DBL_MAX);
  for (int i = 0; i < 1000; ++i) tiny.push_back(1.0 + (i % 3) * DBL_EPSILON);  // three doubles
  for (int i = 0; i < 1000; ++i) mode.push_back(i < 900 ? d.Uniform() : 50 + d.Uniform());  // a mode of 10%
  struct Case {
    const char* name;
    std::vector<double> x;
    int32_t below, above;  // overflows
    bool decimal;
  } cases[] = {
      {"uniform on 0..1", uniform, 0, 0, true},
      {"one far value", far, 0, 1, true},
      {"far values on both sides", bothsides, 1, 1, true},
      {"ties on bar edges", ties, 0, 0, true},
      {"across the doubles' range", huge, 0, 0, false},
      {"three doubles apart", tiny, 0, 0, false},
      {"a second mode of 10% stays in view", mode, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Counted counted = BarsOf(c.x, 50);
    ExpectEveryValueOnce(c.x, counted);
    EXPECT_EQ(counted.counts.below, c.below);
    EXPECT_EQ(counted.counts.above, c.above);
    EXPECT_EQ(counted.bars.decimal, c.decimal);
    // Counted from the sorted draws by searching for the edges: the same.
    std::vector<double> sorted = c.x;
    std::sort(sorted.begin(), sorted.end());
    BarCounts bysearch;
    CountSortedBars(sorted.data(), static_cast<int64_t>(sorted.size()), counted.bars, &bysearch);
    EXPECT_EQ(bysearch.below, counted.counts.below);
    EXPECT_EQ(bysearch.above, counted.counts.above);
    for (int32_t i = 0; i < counted.bars.count; ++i) EXPECT_EQ(bysearch.bar[i], counted.counts.bar[i]) << "bar " << i;
  }
  // The far value does not set the bars: they span the bulk.
  EXPECT_LT(BarsOf(far, 50).bars.edge[50], 1.01);
  // Three doubles give two bars, not fifty of no width.
  EXPECT_EQ(BarsOf(tiny, 50).bars.count, 2);
}

// Bars of equal width within 0.1%, their edges short decimals: the text of
// an edge is the edge.
TEST(Bars, DecimalEdgesOfEqualWidth) {
  const Bars b = MakeBars(0.02035521, 1.0203552, 50);
  ASSERT_TRUE(b.decimal);
  ASSERT_EQ(b.count, 50);
  EXPECT_LE(b.edge[0], 0.02035521);
  EXPECT_GE(b.edge[50], 1.0203552);
  EXPECT_EQ(b.edge[0], 0.02035);  // multiples of 10^-5 for a width of 0.02
  double narrow = HUGE_VAL, wide = 0;
  for (int32_t i = 0; i < 50; ++i) {
    narrow = std::min(narrow, b.edge[i + 1] - b.edge[i]);
    wide = std::max(wide, b.edge[i + 1] - b.edge[i]);
    const double units = b.edge[i] * 1e5;
    EXPECT_EQ(b.edge[i], std::round(units) / 1e5) << "edge " << i;
  }
  EXPECT_LT(wide - narrow, 1e-3 * narrow);
}

// Summaries two at a time are each array's own, to the bit; among them the
// near-constant draws whose sd needs the corrected sum.
TEST(Summary, EachAsAlone) {
  Draws d{4};
  const int64_t n = 3095;
  std::vector<std::vector<double>> x(5, std::vector<double>(n));
  for (int64_t i = 0; i < n; ++i) {
    x[0][i] = (d.Uniform() - 0.5) * 1e6;
    x[1][i] = i < 5 ? 0.9999999999999999 : 1.0;
    x[2][i] = 1e-30 * d.Uniform();
    x[3][i] = static_cast<double>(i);
    x[4][i] = -2.5;
  }
  const double* arrays[5] = {x[0].data(), x[1].data(), x[2].data(), x[3].data(), x[4].data()};
  Summary each[5];
  SummariseEach(arrays, 5, n, each);
  for (int j = 0; j < 5; ++j) {
    SCOPED_TRACE(j);
    const Summary alone = Summarise(arrays[j], n);
    EXPECT_EQ(each[j].mean, alone.mean);
    EXPECT_EQ(each[j].sd, alone.sd);
    EXPECT_EQ(each[j].min, alone.min);
    EXPECT_EQ(each[j].max, alone.max);
    EXPECT_EQ(each[j].constant, alone.constant);
  }
  EXPECT_NEAR(each[1].sd, 4.459478e-18, 1e-24);
  EXPECT_TRUE(each[4].constant);
}

// The value of a rank, as a sort gives it, on values that defeat a simple
// quickselect: ties everywhere, one value, sorted and reversed runs.
TEST(Summary, ValueOfRankAsASortGivesIt) {
  Draws d{9};
  struct Case {
    const char* name;
    std::vector<double> x;
  };
  std::vector<Case> cases = {{"one", {3.5}}, {"two", {2, -1}}, {"all equal", std::vector<double>(4096, 0.25)}};
  std::vector<double> random, ties, sorted, reversed, zeros;
  for (int i = 0; i < 4096; ++i) {
    random.push_back(d.Uniform());
    ties.push_back(std::floor(d.Uniform() * 3));
    sorted.push_back(i * 0.5);
    reversed.push_back(-i);
    zeros.push_back(i % 50 == 0 ? d.Uniform() : 0.0);
  }
  cases.push_back({"random", random});
  cases.push_back({"three values", ties});
  cases.push_back({"sorted", sorted});
  cases.push_back({"reversed", reversed});
  cases.push_back({"mostly zero", zeros});
  cases.push_back({"33 random", std::vector<double>(random.begin(), random.begin() + 33)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> want = c.x;
    std::sort(want.begin(), want.end());
    const int64_t m = static_cast<int64_t>(c.x.size());
    for (int64_t r : {int64_t{0}, m / 2, m - 1, m / 7}) {
      std::vector<double> x = c.x;
      EXPECT_EQ(ValueOfRank(x.data(), m, r), want[static_cast<size_t>(r)]) << "rank " << r;
    }
  }
}

TEST(Ranks, SortAndNormalScores) {
  Draws d{2};
  std::vector<double> x;
  for (int i = 0; i < 5001; ++i) x.push_back(i % 7 == 0 ? std::floor(d.Uniform() * 5) - 2 : (d.Uniform() - 0.5) * 1e6);
  x[10] = -0.0;
  x[11] = 0.0;
  const double* chain = x.data();
  std::vector<SortedDraw> sorted(x.size()), work(x.size());
  SortDraws(&chain, 1, static_cast<int64_t>(x.size()), sorted.data(), work.data());
  std::vector<double> want = x;
  std::stable_sort(want.begin(), want.end());
  for (size_t i = 0; i < x.size(); ++i) {
    ASSERT_EQ(DrawValue(sorted[i].key), want[i]) << i;
    ASSERT_EQ(x[static_cast<size_t>(sorted[i].at)], want[i]) << i;
    if (i > 0 && want[i] == want[i - 1] && DrawKey(want[i]) == DrawKey(want[i - 1])) {
      ASSERT_LT(sorted[i - 1].at, sorted[i].at) << "ties keep their order";
    }
  }
  // Ranks of 1, 2, 2, 3, the third's middle draw of 5 taking no part: S = 4
  // ranks, the tie's average 2.5.
  const std::vector<double> small = {1, 2, 9, 2, 3};
  const double* s = small.data();
  std::vector<SortedDraw> ss(5), sw(5);
  SortDraws(&s, 1, 5, ss.data(), sw.data());
  std::vector<double> z(5, 42.0), table(6);
  int64_t tablefor = -1;
  RankNormalise(ss.data(), 1, 5, z.data(), table.data(), &tablefor);
  EXPECT_EQ(tablefor, 4);
  EXPECT_DOUBLE_EQ(z[0], NormalQuantile((1 - 0.375) / 4.25));
  EXPECT_DOUBLE_EQ(z[1], NormalQuantile((2.5 - 0.375) / 4.25));
  EXPECT_EQ(z[2], 42.0) << "the middle draw is left as it was";
  EXPECT_EQ(z[1], z[3]);
  EXPECT_DOUBLE_EQ(z[4], NormalQuantile((4 - 0.375) / 4.25));
  // -0 and +0 are one value, a tie, though their keys differ.
  const std::vector<double> zeros = {0.0, -0.0, 1, -1};
  s = zeros.data();
  SortDraws(&s, 1, 4, ss.data(), sw.data());
  RankNormalise(ss.data(), 1, 4, z.data(), table.data(), &tablefor);
  EXPECT_DOUBLE_EQ(z[0], NormalQuantile((2.5 - 0.375) / 4.25));
  EXPECT_EQ(z[0], z[1]);
  EXPECT_DOUBLE_EQ(z[3], NormalQuantile((1 - 0.375) / 4.25));
}

// The sort against a plain stable sort by key on inputs that stress it:
// ties (all, most, in pairs), both zeros, extremes, runs already in order
// or reversed, keys that share their upper halves (alone, in runs around
// the insertion sort's length, all of them), and several chains, whose
// positions run on from chain to chain.
TEST(Ranks, SortMatchesStableSortByKey) {
  struct Case {
    const char* name;
    int32_t count;
    int64_t length;
    double (*draw)(int64_t i, Draws& d);
  } cases[] = {
      {"none", 1, 0, [](int64_t, Draws&) { return 0.0; }},
      {"one", 1, 1, [](int64_t, Draws&) { return -3.0; }},
      {"two descending", 1, 2, [](int64_t i, Draws&) { return i == 0 ? 2.0 : 1.0; }},
      {"two equal", 1, 2, [](int64_t, Draws&) { return 5.0; }},
      {"16 spread", 1, 16, [](int64_t, Draws& d) { return d.Uniform() - 0.5; }},
      {"17 spread", 1, 17, [](int64_t, Draws& d) { return d.Uniform() - 0.5; }},
      {"63 spread", 1, 63, [](int64_t, Draws& d) { return (d.Uniform() - 0.5) * 1e3; }},
      {"64 in four values", 1, 64, [](int64_t, Draws& d) { return std::floor(d.Uniform() * 4); }},
      {"65 spread", 1, 65, [](int64_t, Draws& d) { return d.Uniform() * 1e-3; }},
      {"all equal", 1, 3000, [](int64_t, Draws&) { return 3.5; }},
      {"two values", 1, 3000, [](int64_t, Draws& d) { return d.Uniform() < 0.3 ? -1.0 : 1.0; }},
      {"plus and minus zero", 1, 500, [](int64_t, Draws& d) { return d.Uniform() < 0.5 ? -0.0 : 0.0; }},
      {"negatives", 1, 5000, [](int64_t, Draws& d) { return -d.Uniform() * 1e6; }},
      {"extremes", 1, 2000,
       [](int64_t, Draws& d) {
         const double pick[] = {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 0.0, -0.0,
                                HUGE_VAL, -HUGE_VAL, 1.0, -1.0, 4 * DBL_TRUE_MIN};
         return pick[d.Next() % (sizeof pick / sizeof pick[0])];
       }},
      {"in order", 1, 5000, [](int64_t i, Draws&) { return static_cast<double>(i) * 0.5 - 100; }},
      {"reversed", 1, 5000, [](int64_t i, Draws&) { return 1e4 - static_cast<double>(i) * 0.25; }},
      {"ten values", 1, 20000, [](int64_t, Draws& d) { return std::floor(d.Uniform() * 10); }},
      {"most equal", 1, 100000,
       [](int64_t i, Draws& d) { return i % 997 == 5 ? (d.Uniform() - 0.5) * 20 : 7.0; }},
      {"last bit apart", 1, 4000,
       [](int64_t, Draws& d) { return d.Uniform() < 0.5 ? 1.0 : std::nextafter(1.0, 2.0); }},
      {"narrow band", 1, 30000, [](int64_t, Draws& d) { return 1 + d.Uniform() * 1e-12; }},
      {"runs of about 16", 1, 20000,
       [](int64_t, Draws& d) { return std::floor(d.Uniform() * 1250) + d.Uniform() * 1e-9; }},
      {"runs of about 40", 1, 20000,
       [](int64_t, Draws& d) { return -std::floor(d.Uniform() * 500) - d.Uniform() * 1e-9; }},
      {"six decimals", 1, 50000, [](int64_t, Draws& d) { return std::round(d.Uniform() * 1e6) / 1e6; }},
      {"wide exponents", 1, 20000, [](int64_t, Draws& d) { return std::ldexp(d.Uniform(), -static_cast<int>(d.Next() % 200)); }},
      {"every 16th equal", 1, 5000, [](int64_t i, Draws& d) { return i % 16 == 0 ? 7.0 : d.Uniform() * 14; }},
      {"every 16th in the middle", 1, 5000,
       [](int64_t i, Draws& d) { return i % 16 == 0 ? 0.4 + 0.2 * d.Uniform() : d.Uniform(); }},
      {"rare outliers", 1, 20000,
       [](int64_t i, Draws& d) { return i % 1009 == 3 ? (i % 2 == 0 ? 1e300 : -1e300) : d.Uniform(); }},
      {"three short chains", 3, 5, [](int64_t i, Draws&) { return static_cast<double>(i % 4); }},
      {"four chains", 4, 9999, [](int64_t, Draws& d) { return std::round((d.Uniform() - 0.5) * 300) / 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draws d{11};
    const int64_t n = c.count * c.length;
    std::vector<std::vector<double>> chains(static_cast<size_t>(c.count));
    std::vector<const double*> chain;
    std::vector<SortedDraw> want;
    for (auto& x : chains) {
      for (int64_t i = 0; i < c.length; ++i) {
        x.push_back(c.draw(i, d));
        want.push_back({DrawKey(x.back()), static_cast<int32_t>(want.size())});
      }
      chain.push_back(x.data());
    }
    std::stable_sort(want.begin(), want.end(), [](const SortedDraw& a, const SortedDraw& b) { return a.key < b.key; });
    std::vector<SortedDraw> sorted(static_cast<size_t>(n) + 1, SortedDraw{42, -1}), work(static_cast<size_t>(n));
    SortDraws(chain.data(), c.count, c.length, sorted.data(), work.data());
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(sorted[i].key, want[i].key) << "entry " << i;
      ASSERT_EQ(sorted[i].at, want[i].at) << "entry " << i;
    }
    EXPECT_EQ(sorted[static_cast<size_t>(n)].at, -1) << "nothing written beyond the n entries";
  }
}

// Wichura's algorithm and the logarithm against values known to many digits.
TEST(Ranks, NormalQuantileAndLogarithm) {
  struct {
    double p, z;
  } quantiles[] = {{0.5, 0},
                   {0.975, 1.959963984540054},
                   {0.025, -1.959963984540054},
                   {0.999, 3.090232306167813},
                   {1e-10, -6.361340902404056},
                   {1e-300, -37.047096299361201}};  // as R's qnorm gives them
  for (const auto& q : quantiles) EXPECT_NEAR(NormalQuantile(q.p), q.z, 2e-15 * std::max(1.0, std::fabs(q.z))) << q.p;
  struct {
    double x, log;
  } logs[] = {{1, 0}, {2, 0.6931471805599453}, {10, 2.302585092994046}, {1e-300, -690.7755278982137},
              {0.7, -0.35667494393873245}};
  for (const auto& l : logs) EXPECT_NEAR(LogOf(l.x), l.log, 3e-16 * std::max(1.0, std::fabs(l.log))) << l.x;
}

TEST(Labels, SwitchedOverlappingAndOrderedPairs) {
  Draws d{3};
  const int n = 4000;
  std::vector<double> a(n), b(n), wa(n), wb(n), ta(n), tb(n), scratch(kPairSample);
  for (int i = 0; i < n; ++i) {
    const bool swapped = (i / 400) % 3 == 0;  // blocks 0, 3, 6 and 9 of 400 sweeps
    const double x = d.Uniform(), y = 5 + d.Uniform();
    a[i] = swapped ? y : x;
    b[i] = swapped ? x : y;
    wa[i] = d.Uniform();  // two weights drawn alike: they merely overlap
    wb[i] = d.Uniform();
    ta[i] = d.Uniform() * 2;  // ordered, touching in their tails only
    tb[i] = 1.98 + d.Uniform() * 2;
  }
  const PairOrder switched = ComparePair(a.data(), b.data(), n, scratch.data());
  EXPECT_TRUE(switched.switched);
  EXPECT_NEAR(switched.swapped, 0.4, 1e-12);  // 4 blocks of 10
  const PairOrder alike = ComparePair(wa.data(), wb.data(), n, scratch.data());
  EXPECT_FALSE(alike.switched);
  EXPECT_FALSE(alike.separated) << "close in about a quarter of the sweeps";
  const PairOrder tails = ComparePair(ta.data(), tb.data(), n, scratch.data());
  EXPECT_FALSE(tails.switched);
  EXPECT_LT(tails.swapped, kSwitchedShare);
}

TEST(Labels, RelabellingBySlotOrdersEverySweep) {
  // Two sweeps of three components, triples (weight, mean, variance).
  std::vector<std::vector<double>> param = {{},       {0.2, 0.5}, {30, 10}, {3, 1},   {0.3, 0.1},
                                            {10, 30}, {1, 3},     {0.5, 0.4}, {20, 20}, {2, 2}};
  double* rows[10];
  for (int j = 0; j < 10; ++j) rows[j] = param[static_cast<size_t>(j)].data();
  RelabelBySlot(rows, 3, 2, 2);
  // Sweep 0: means 30, 10, 20 -> 10, 20, 30, their triples with them.
  EXPECT_EQ(param[2][0], 10);
  EXPECT_EQ(param[1][0], 0.3);
  EXPECT_EQ(param[6][0], 2);
  EXPECT_EQ(param[8][0], 30);
  EXPECT_EQ(param[7][0], 0.2);
  // Sweep 1: means 10, 30, 20 -> 10, 20, 30.
  EXPECT_EQ(param[5][1], 20);
  EXPECT_EQ(param[4][1], 0.4);
  EXPECT_EQ(param[9][1], 3);
}

}  // namespace

// The closed forms of a 0/1 series across chains (R-hat, MCSE) against the
// general diagnostics of the same draws as doubles (rank-normalised and
// folded): the same numbers, and none exactly where those have none.
TEST(Diagnostics, IndicatorAcrossChainsAsTheGeneralDiagnostics) {
  const struct {
    const char* name;
    int32_t chains;
    int64_t length;
    double share[4];  // each chain's chance of a hit
  } cases[] = {
      {"four that agree", 4, 400, {0.3, 0.3, 0.3, 0.3}},
      {"one apart, odd length", 4, 301, {0.3, 0.3, 0.3, 0.7}},
      {"two chains, rare hits", 2, 1000, {0.02, 0.03}},
      {"one chain", 1, 500, {0.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Draws d{42};
    std::vector<std::vector<uint8_t>> bytes(c.chains, std::vector<uint8_t>(c.length));
    std::vector<std::vector<double>> values(c.chains, std::vector<double>(c.length));
    ByteChains chains;
    chains.count = c.chains;
    chains.length = c.length;
    const double* draws[kEssMaxChains] = {};
    for (int32_t k = 0; k < c.chains; ++k) {
      for (int64_t i = 0; i < c.length; ++i) {
        bytes[k][i] = d.Uniform() < c.share[k] ? 1 : 0;
        values[k][i] = bytes[k][i];
      }
      chains.draw[k] = bytes[k].data();
      draws[k] = values[k].data();
    }
    const int64_t n = c.chains * c.length;
    std::vector<SortedDraw> sorted(n), work(n);
    std::vector<double> sortedvalues(n), z(n), table(n + 1);
    std::vector<uint64_t> bits(BitWords(n));
    DrawScratch scratch{n, sorted.data(), work.data(), sortedvalues.data(), z.data(), table.data(), -1, bits.data()};
    const Diagnostics general = Diagnose(draws, c.chains, c.length, true, &scratch);
    EXPECT_NEAR(IndicatorRhat(chains, 1), general.rhat, 1e-12 * general.rhat);
    EXPECT_NEAR(IndicatorMcse(chains), general.mcsemean, 1e-12 * general.mcsemean);
    EXPECT_NEAR(EssOfChains(SplitChains(chains.draw, chains.count, chains.length)).ess, general.essbulk,
                1e-9 * general.essbulk);
    // A standard deviation the caller gives scales the MCSE of the mean alone.
    const double sd = Summarise(scratch.values, n).sd;
    const Diagnostics given = Diagnose(draws, c.chains, c.length, true, &scratch, 2 * sd);
    EXPECT_EQ(given.mcsemean, 2 * general.mcsemean);
    EXPECT_EQ(given.essbulk, general.essbulk);
    EXPECT_EQ(given.rhat, general.rhat);
  }
  // Constant draws, and hits in exactly half of them (the folded draws are
  // constant): no R-hat.
  const uint8_t none[6] = {0, 0, 0, 0, 0, 0}, half[6] = {1, 1, 1, 0, 0, 0};
  ByteChains one;
  one.count = 1;
  one.length = 6;
  one.draw[0] = none;
  EXPECT_TRUE(std::isnan(IndicatorRhat(one, 1)));
  EXPECT_TRUE(std::isnan(IndicatorMcse(one)));
  one.draw[0] = half;
  EXPECT_TRUE(std::isnan(IndicatorRhat(one, 1)));
  // R-hat of chains each constant at different values: infinite.
  const double means[2] = {0.0, 1.0}, variances[2] = {0.0, 0.0};
  EXPECT_TRUE(std::isinf(RhatOfMoments(means, variances, 2, 10)));
}

// posterior's constant test, absolute: draws whose range is below 2^-52
// have no ESS, MCSE or R-hat and are constant for the summary; a range of
// 2^-52 itself is data. Two chains of 20 draws, each draw one of two values.
TEST(Diagnostics, DrawsARoundingApartAreConstant) {
  const struct {
    const char* name;
    double low, high;
    bool constant;
  } cases[] = {
      {"equal", 1.0, 1.0, true},
      {"1 and the double below it", 0x1.fffffffffffffp-1, 1.0, true},
      {"a range of 2^-52 at 1", 1.0, 1.0 + 0x1p-52, false},
      {"tiny values: the test is absolute", 1e-20, 2e-20, true},
      {"a range of 2^-51 at 0", 0.0, 0x1p-51, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Draws d{11};
    std::vector<double> x(40);
    for (double& v : x) v = d.Uniform() < 0.5 ? c.low : c.high;
    x[0] = c.low;
    x[1] = c.high;
    const double* chains[2] = {x.data(), x.data() + 20};
    std::vector<SortedDraw> sorted(40), work(40);
    std::vector<double> values(40), z(40), table(41);
    std::vector<uint64_t> bits(BitWords(40));
    DrawScratch scratch{40, sorted.data(), work.data(), values.data(), z.data(), table.data(), -1, bits.data()};
    const Diagnostics g = Diagnose(chains, 2, 20, true, &scratch);
    EXPECT_EQ(Summarise(x.data(), 40).constant, c.constant);
    // (Two values have no tail ESS either way: the 95% quantile is the
    // larger value, which every draw is at or below.)
    const double numbers[] = {g.essbulk, g.mcsemean, g.rhat};
    for (double v : numbers) EXPECT_EQ(std::isnan(v), c.constant) << v;
    EXPECT_TRUE(std::isnan(g.esstail));
    EXPECT_EQ(g.bulk.state == EssState::Constant, c.constant);
  }
}

// Fewer than kPairMinSweeps sweeps say nothing of an order: four uniform
// sweeps that swap twice are not switched (they were "50% swapped"), while
// the same pattern over 40 sweeps of two clearly apart values is.
TEST(Labels, TooFewSweepsAreNeverSwitched) {
  const double a4[4] = {0.91, 0.12, 0.85, 0.07}, b4[4] = {0.10, 0.88, 0.15, 0.95};
  std::vector<double> a(40), b(40), scratch(kPairSample);
  for (int i = 0; i < 40; ++i) {
    const bool swapped = i % 4 < 2;
    a[i] = swapped ? 5.0 + i * 0.01 : 1.0 - i * 0.01;
    b[i] = swapped ? 1.0 - i * 0.01 : 5.0 + i * 0.01;
  }
  EXPECT_FALSE(ComparePair(a4, b4, 4, scratch.data()).switched);
  EXPECT_FALSE(ComparePair(a.data(), b.data(), kPairMinSweeps - 1, scratch.data()).switched);
  EXPECT_TRUE(ComparePair(a.data(), b.data(), kPairMinSweeps, scratch.data()).switched);
}

// The chains' orders of two or three components' means, each with its
// standard error: a difference in order counts only beyond three standard
// errors of the difference, and a slot separates only where every two
// components are that far apart in every chain.
TEST(Labels, ChainOrdersBeyondMonteCarloError) {
  const double none = std::nan("");
  const struct {
    const char* name;
    int32_t chains, k;
    std::vector<double> mean, error;  // chain by chain, component by component
    bool differ, separates;
  } cases[] = {
      // The weights: 0.4956 against 0.5044 within one MCSE (0.019).
      {"weights within one MCSE", 4, 2,
       {0.4956, 0.5044, 0.5044, 0.4956, 0.501, 0.499, 0.498, 0.502}, {0.019, 0.019, 0.019, 0.019, 0.019, 0.019, 0.019, 0.019},
       false, false},
      {"one chain the other way, means far apart", 3, 2, {10, 20, 10.1, 19.9, 20, 10}, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, true, true},
      {"apart by 2.9 standard errors of the difference", 2, 2,
       {0, 2.9 * std::sqrt(2.0), 2.9 * std::sqrt(2.0), 0}, {1, 1, 1, 1}, false, false},
      {"apart by 3.1 standard errors of the difference", 2, 2,
       {0, 3.1 * std::sqrt(2.0), 3.1 * std::sqrt(2.0), 0}, {1, 1, 1, 1}, true, true},
      {"the same order everywhere", 2, 3, {1, 2, 3, 1.1, 2.1, 3.1}, {0.01, 0.01, 0.01, 0.01, 0.01, 0.01}, false, true},
      {"apart in one chain, overlapping in the other", 2, 2, {1, 2, 1.6, 1.5}, {0.01, 0.01, 0.2, 0.2}, false, false},
      {"two swap, the third overlaps the second in one chain", 2, 3,
       {1, 5, 9, 5, 1.05, 1.06}, {0.02, 0.02, 0.02, 0.02, 0.02, 0.02}, true, false},
      {"constant means have no error", 2, 2, {0.5, 0.6, 0.6, 0.5}, {0, 0, 0, 0}, true, true},
      {"an unknown error is never apart", 2, 2, {0, 10, 10, 0}, {none, 0.1, 0.1, 0.1}, false, false},
      {"a chain without sweeps takes no part", 3, 2, {1, 2, none, none, 1.1, 2.1}, {0.01, 0.01, none, none, 0.01, 0.01},
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChainOrders o = CompareChainOrders(c.mean.data(), c.error.data(), c.chains, c.k);
    EXPECT_EQ(o.differ, c.differ);
    EXPECT_EQ(o.separates, c.separates);
  }
}

// One chain's MCSE of the mean is the diagnostics' of that chain alone,
// and 0 for constant draws, whose mean has no Monte Carlo error.
TEST(Diagnostics, OneChainsMeanError) {
  Draws d{5};
  std::vector<double> x(300), still(300, 0.25);
  double ar = 0;
  for (double& v : x) v = ar = 0.7 * ar + d.Uniform();
  std::vector<SortedDraw> sorted(300), work(300);
  std::vector<double> values(300), z(300), table(301);
  std::vector<uint64_t> bits(BitWords(300));
  DrawScratch scratch{300, sorted.data(), work.data(), values.data(), z.data(), table.data(), -1, bits.data()};
  const double* chain = x.data();
  const double want = Diagnose(&chain, 1, 300, false, &scratch).mcsemean;
  EXPECT_NEAR(MeanError(x.data(), 300, Summarise(x.data(), 300)), want, 1e-12 * want);
  EXPECT_EQ(MeanError(still.data(), 300, Summarise(still.data(), 300)), 0.0);
  EXPECT_TRUE(std::isnan(MeanError(x.data(), 2, Summarise(x.data(), 2)))) << "too short for an estimate";
}

// R-hat of tiny chains against R's posterior 1.4 (each value "%.17g" of
//   x <- cbind(c(...), c(...), ...)   # one column per chain, as below
//   posterior:::.rhat(x)   # the chains as given: SplitRhat
//   posterior::rhat(x)     # split, rank-normalised and folded: Diagnose
// in Rscript), so that a wrong denominator of RhatOfMoments, a chain split
// wrongly or a fold about the wrong point shows at once.
TEST(Diagnostics, RhatOfTinyChainsAsPosteriorGives) {
  const struct {
    const char* name;
    std::vector<std::vector<double>> chains;
    double rhat, ranked;  // .rhat(x), rhat(x)
  } cases[] = {
      {"two chains of 6", {{1, 2, 3, 4, 5, 6}, {2, 4, 1, 6, 3, 5}}, 0.9128709291752769, 1.4015334198681331},
      {"four chains of 5: the middle draws in neither half",
       {{0.5, 1.5, 0.2, 2.2, 1.1}, {3.1, 2.9, 3.3, 2.7, 3.0}, {0.9, 1.0, 1.2, 0.8, 1.1}, {5, 1, 4, 2, 3}},
       1.5432161532121116, 1.1350301663313467},
      {"two chains far apart", {{1, 2, 3, 4}, {11, 12, 13, 14}}, 5.5452682532047088, 2.9994207791566865},
      {"three chains of 8 with ties",
       {{1, 1, 2, 2, 3, 3, 4, 4}, {2, 2, 2, 3, 3, 3, 1, 1}, {4, 3, 2, 1, 1, 2, 3, 4}},
       0.95633303002751502, 1.125341283850168},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t count = static_cast<int32_t>(c.chains.size());
    const int64_t length = static_cast<int64_t>(c.chains[0].size()), n = count * length;
    Chains given;
    const double* draws[kEssMaxChains] = {};
    for (int32_t k = 0; k < count; ++k) given.draw[k] = draws[k] = c.chains[k].data();
    given.count = count;
    given.length = length;
    EXPECT_NEAR(SplitRhat(given), c.rhat, 1e-14 * c.rhat);
    std::vector<SortedDraw> sorted(n), work(n);
    std::vector<double> values(n), z(n), table(n + 1);
    std::vector<uint64_t> bits(BitWords(n));
    DrawScratch scratch{n, sorted.data(), work.data(), values.data(), z.data(), table.data(), -1, bits.data()};
    EXPECT_NEAR(Diagnose(draws, count, length, true, &scratch).rhat, c.ranked, 1e-14 * c.ranked);
  }
}
