// The statistics of the component count: the prior on k and the Bayes
// factors with their Monte Carlo errors, the chi-square of chains' counts
// and its upper tail, the autocorrelations and the rank histograms, each
// against answers worked out by hand or by R (quoted to 17 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/diagnostics.h"
#include "stats/elementary.h"
#include "stats/ess.h"
#include "stats/homogeneity.h"
#include "stats/kprior.h"
#include "stats/ranks.h"

namespace {

TEST(Elementary, ExponentialWithinTwoUnitsInTheLastPlace) {
  struct Case {
    double x, e;  // R: sprintf("%.17g", exp(x))
  } const cases[] = {
      {0, 1}, {1, 2.7182818284590451}, {-1, 0.36787944117144233}, {0.5, 1.6487212707001282},
      {-20.25, 1.6052280551856116e-09}, {700, 1.0142320547350045e+304}, {-740, 4.1995579896505956e-322},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_LE(std::fabs(ExpOf(c.x) - c.e), 2 * (std::nextafter(c.e, HUGE_VAL) - c.e));
  }
  EXPECT_EQ(ExpOf(-800), 0.0);
}

TEST(KPrior, NormalisesEachKind) {
  double prior[7] = {};
  PriorSpec uniform;
  ASSERT_TRUE(PriorOfK(uniform, 4, 4, prior));
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(prior[k], 0.25);
  // Poisson(2.5) on 1..6, normalised (numpy: lambda^k / k! over their sum).
  PriorSpec poisson;
  poisson.kind = PriorKind::Poisson;
  poisson.lambda = 2.5;
  ASSERT_TRUE(PriorOfK(poisson, 6, 6, prior));
  const double expected[] = {0.22707337505543784, 0.2838417188192973,  0.23653476568274773,
                             0.14783422855171735, 0.07391711427585868, 0.030798797614941115};
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(prior[k], expected[k - 1], 4e-16) << "k " << k;
  // The same lambda on 1..200: the tail adds next to nothing, shown 1..3.
  ASSERT_TRUE(PriorOfK(poisson, 200, 3, prior));
  EXPECT_NEAR(prior[2], 0.27945465573078754, 1e-15);  // 2.5^2/2 / (e^2.5 - 1)
  PriorSpec weights;
  weights.kind = PriorKind::Weights;
  weights.count = 3;
  weights.weight[0] = 1;
  weights.weight[1] = 0;
  weights.weight[2] = 3;
  ASSERT_TRUE(PriorOfK(weights, 3, 3, prior));
  EXPECT_EQ(prior[1], 0.25);
  EXPECT_EQ(prior[2], 0.0);
  EXPECT_EQ(prior[3], 0.75);
}

TEST(KPrior, RefusesWhatMakesNoPrior) {
  double prior[5] = {};
  struct Case {
    const char* name;
    PriorKind kind;
    double lambda;
    std::vector<double> weights;
  };
  const Case cases[] = {
      {"lambda 0", PriorKind::Poisson, 0.0, {}},
      {"lambda negative", PriorKind::Poisson, -1.0, {}},
      {"lambda infinite", PriorKind::Poisson, HUGE_VAL, {}},
      {"too few weights", PriorKind::Weights, 0, {1, 2}},
      {"too many weights", PriorKind::Weights, 0, {1, 2, 3, 4}},
      {"no positive weight", PriorKind::Weights, 0, {0, 0, 0}},
      {"negative weight", PriorKind::Weights, 0, {1, -1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PriorSpec spec;
    spec.kind = c.kind;
    spec.lambda = c.lambda;
    spec.count = static_cast<int32_t>(c.weights.size());
    for (size_t i = 0; i < c.weights.size(); ++i) spec.weight[i] = c.weights[i];
    EXPECT_FALSE(PriorOfK(spec, 3, 3, prior));
  }
}

TEST(BayesFactors, AgainstTheBestSupportedCount) {
  const double share[] = {0, 0.1, 0.6, 0.3, 0.0};
  const double prior[] = {0, 0.5, 0.3, 0.1, 0.1};
  const int32_t best = BestSupported(share, prior, 4);
  EXPECT_EQ(best, 3);  // 0.3 / 0.1 = 3 beats 0.6 / 0.3
  EXPECT_EQ(BayesFactor(share, prior, 3, best), 1.0);
  EXPECT_DOUBLE_EQ(BayesFactor(share, prior, 1, best), 0.2 / 3);
  EXPECT_DOUBLE_EQ(BayesFactor(share, prior, 2, best), 2.0 / 3);
  EXPECT_EQ(BayesFactor(share, prior, 4, best), 0.0);
  const double zeroprior[] = {0, 1, 0, 0, 0};
  EXPECT_TRUE(std::isnan(BayesFactor(share, zeroprior, 2, BestSupported(share, zeroprior, 4))));
  const double none[] = {0, 0, 0, 0, 0};
  EXPECT_EQ(BestSupported(none, prior, 4), 0);
}

// A series of two counts: the share of either is 1, so the two shares
// move exactly against each other, and the delta method reduces to
// MCSE(BF) = BF MCSE(s1) (1 / s1 + 1 / s2).
TEST(BayesFactors, ErrorOfTwoCountsThatShareEverySweep) {
  std::vector<uint8_t> series;
  for (int i = 0; i < 4000; ++i) series.push_back((i / 7 + i / 13) % 3 == 0 ? 1 : 2);
  std::vector<uint8_t> indicator(series.size());
  ByteChains chains;
  chains.draw[0] = series.data();
  chains.count = 1;
  chains.length = static_cast<int64_t>(series.size());
  const double m1 = EitherMcse(chains, 1, 1, indicator.data());
  const double m2 = EitherMcse(chains, 2, 2, indicator.data());
  const double either = EitherMcse(chains, 1, 2, indicator.data());
  EXPECT_EQ(either, 0.0);
  EXPECT_NEAR(m1, m2, 1e-15);  // 1 - x has x's error
  double s1 = 0;
  for (uint8_t x : series) s1 += x == 1 ? 1 : 0;
  s1 /= static_cast<double>(series.size());
  const double s2 = 1 - s1, bf = 0.7;
  EXPECT_NEAR(ShareCovariance(m1, m2, either), -m1 * m1, 1e-18);
  EXPECT_NEAR(BayesFactorMcse(bf, false, s1, s2, m1, m2, either), bf * m1 * (1 / s1 + 1 / s2), 1e-15);
  EXPECT_EQ(BayesFactorMcse(1.0, true, s1, s1, m1, m1, m1), 0.0);
  EXPECT_TRUE(std::isnan(BayesFactorMcse(0.0, false, 0.0, s2, m1, m2, either)));
}

TEST(Homogeneity, SmallTableByHand) {
  // Two chains of 40 effective draws: shares (3/4, 1/4) and (1/2, 1/2).
  // Pooled shares 5/8 and 3/8, expected 25 and 15 in each chain:
  // X^2 = 2 (5^2 / 25 + 5^2 / 15) = 16/3 on 1 degree of freedom.
  const double counts[] = {30, 10, 20, 20};
  const Homogeneity h = HomogeneityOf(counts, 2, 2);
  EXPECT_NEAR(h.statistic, 16.0 / 3, 1e-14);
  EXPECT_EQ(h.df, 1);
  EXPECT_NEAR(h.p, 2.0921335337794066e-02, 1e-15);  // R: pchisq(16/3, 1, lower.tail = FALSE)
  // A category no chain has takes no part; one chain is no test.
  const double withempty[] = {30, 0, 10, 20, 0, 20};
  const Homogeneity e = HomogeneityOf(withempty, 2, 3);
  EXPECT_EQ(e.df, 1);
  EXPECT_NEAR(e.statistic, 16.0 / 3, 1e-14);
  EXPECT_TRUE(std::isnan(HomogeneityOf(counts, 1, 2).p));
  const double ess[] = {NAN, 120.5, 0, 80.25};
  EXPECT_EQ(EffectiveDraws(ess, 4, 1000), 80.25);
  EXPECT_EQ(EffectiveDraws(ess, 1, 1000), 1000);
}

TEST(Homogeneity, UpperTailAgainstR) {
  struct Case {
    double x;
    int32_t df;
    double p;  // R: pchisq(x, df, lower.tail = FALSE)
  } const cases[] = {
      {0.5, 3, 9.1889141165467592e-01},      // by the series
      {100, 60, 9.1682886145608015e-04},     // by the fraction
      {3.841458820694124, 1, 0.05},
      {5.0, 2, 0.0820849986238987952},       // exp(-5/2)
      {300, 7, 6.0496418565563194e-61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " df " << c.df);
    EXPECT_NEAR(ChiSquareUpper(c.x, c.df), c.p, 1e-13 * c.p + 1e-16);
  }
  EXPECT_EQ(ChiSquareUpper(0, 4), 1.0);
}

TEST(Autocorrelation, AsRsAcfAndNoneWhereConstant) {
  const double x[] = {1, 3, 2, 5, 4, 6, 8, 7};
  const double* chain = x;
  Chains c;
  c.draw[0] = chain;
  c.count = 1;
  c.length = 8;
  double acf[10];
  AutocorrelationOf(c, 10, acf);
  // R: acf(x, lag.max = 3)
  const double r[] = {1, 0.49404761904761907, 0.28571428571428570, -0.10119047619047619};
  for (int t = 0; t < 4; ++t) EXPECT_NEAR(acf[t], r[t], 1e-15) << "lag " << t;
  EXPECT_TRUE(std::isnan(acf[8]) && std::isnan(acf[9]));
  const double flat[] = {2, 2, 2, 2};
  c.draw[0] = flat;
  c.length = 4;
  AutocorrelationOf(c, 2, acf);
  EXPECT_TRUE(std::isnan(acf[0]) && std::isnan(acf[1]));
}

TEST(Autocorrelation, TransformGivesTheDirectSums) {
  std::vector<double> x(3000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.01 * static_cast<double>(i)) + 0.001 * static_cast<double>(i % 17);
  Chains c;
  c.draw[0] = x.data();
  c.count = 1;
  c.length = 3000;
  std::vector<double> shortacf(51), longacf(200);
  AutocorrelationOf(c, 51, shortacf.data());  // direct sums
  AutocorrelationOf(c, 200, longacf.data());  // the transform
  for (int t = 0; t < 51; ++t) EXPECT_NEAR(shortacf[t], longacf[t], 1e-12) << "lag " << t;
}

TEST(RankHistograms, ByHand) {
  struct Case {
    const char* name;
    std::vector<double> chain0, chain1;
    std::vector<int32_t> counts;  // chain 0's bars, then chain 1's
  } const cases[] = {
      {"apart", {1, 2, 3}, {4, 5, 6}, {3, 0, 0, 3}},
      {"mixed", {1, 4, 5}, {2, 3, 6}, {1, 2, 2, 1}},
      // four 1s share rank 2.5 (bar 0), two 2s rank 5.5 (bar 1)
      {"ties", {1, 1, 1}, {1, 2, 2}, {3, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double* chain[] = {c.chain0.data(), c.chain1.data()};
    SortedDraw sorted[6], work[6];
    SortDraws(chain, 2, 3, sorted, work);
    int32_t counts[4];
    RankHistograms(sorted, 2, 3, 2, counts);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), c.counts);
  }
}

}  // namespace
