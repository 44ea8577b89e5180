// parhistos-report's usage line and its help and version texts.
#include "report/usage.h"

#include <cstdio>
#include <cstring>

#include "common/version.h"
#include "platform/platform.h"

// The name that both the usage line and the version line begin with; the help text prints it
// twice, once before each of the two usage forms it shows.
const char kReportProgram[] = "parhistos-report";

// Two adjacent literals that join into one line: first the one-folder form with its options, then,
// after " | ", the comparison form that takes -o and two or more runs. It reaches the printing as
// an argument, not as the format, so the single percent sign in P% prints as it stands.
const char kReportUsage[] =
    "[--names FIRST,SECOND,THIRD] [--bins N] [--order-by SLOT] [--log SLOT] [--plot-bins] [--prior-k SPEC] "
    "[--burn-in N|P%] [--thin T] [--mixture ROLES] [--relabel] DATAFOLDER | [-o PAGE] RUN1 RUN2 ...";

// Only the exact string "--version" picks the version line; -h, --help and any other string get
// the help text, so the two texts need no other test here.
int ReportPrintInfo(const char* option) {
  if (std::strcmp(option, "--version") == 0) {
    // One line: the program's name, a space and kVersion, nothing else, so a script can read the
    // version from the second word.
    PlatformPrintText(stdout, "%s %s\n", kReportProgram, kVersion);
  } else {
    // The help is the format string itself, so each literal percent sign in it is written %% (P%%,
    // 95%%) to print one; its three %s take, in order, the name, the usage line, and the name
    // again for the -h | --help | --version line.
    PlatformPrintText(
        stdout,
        "usage: %s %s\n"
        "       %s -h | --help | --version\n"
        "\n"
        "Draws a sampling run's results as one page, DATAFOLDER/ParHistos.html, to\n"
        "open in a web browser, with every number of it in DATAFOLDER/ParHistos.json:\n"
        "the number of sweeps of each component count with the Monte Carlo error of\n"
        "its share, and for each count the summary, effective sample sizes, trace and\n"
        "histogram of every parameter's values (from DATAFOLDER/Init.d and\n"
        "DATAFOLDER/1.Par), and the plot file DATAFOLDER/ParHistos.d's histograms on\n"
        "request. The page needs nothing else, no network; its one small script only\n"
        "adds a link under each drawing that saves it alone as an SVG file. Without\n"
        "the plot file or the sample file it leaves that part out and says so. A data\n"
        "folder named like an option is given as ./--help.\n"
        "\n"
        "With two or more data folders, runs of one model (chains: the same kmax),\n"
        "it compares them on one page, ParHistos-chains.html in the working folder,\n"
        "with its numbers in ParHistos-chains.json beside it: whether the chains\n"
        "agree (R-hat below 1.01 and bulk ESS above 400 for every quantity), the\n"
        "shares of k of each chain, and each parameter's values chain by chain. It\n"
        "writes nothing in the chains' folders, and replaces no file it did not write.\n"
        "\n"
        "Options, before or after the folders:\n"
        "--names FIRST,SECOND,THIRD  names of the three parameter slots (the first,\n"
        "    second and third value of each component), for the page's headings and\n"
        "    axes, e.g. --names weight,mean,variance; each of 1 to 40 bytes. Without\n"
        "    it: \"first value\", \"second value\", \"third value\".\n"
        "--bins N  bars per histogram, 1 to 499; without it the plot file's bin count\n"
        "    (50 or 40), or 50.\n"
        "--order-by SLOT  relabel the components of every sweep in ascending order of\n"
        "    slot SLOT (1, 2, 3, or its name from --names), for the report only: for\n"
        "    runs whose components swap labels from sweep to sweep.\n"
        "--log SLOT  draw slot SLOT (1, 2, 3, or its name) on a log axis, its bars of\n"
        "    equal width in the logarithm; every value of it must be above 0.\n"
        "--plot-bins  draw the plot file's own histograms (its bins, as parhistos50\n"
        "    or parhistos40 wrote them) in place of the bars of the values; one folder\n"
        "    only.\n"
        "--prior-k SPEC  the prior on k, for each count's Bayes factor against the\n"
        "    best-supported count: uniform, poisson:LAMBDA (truncated to 1..kmax) or\n"
        "    weights P1,...,Pkmax, e.g. --prior-k poisson:3.\n"
        "--burn-in N  leave out the first N sweeps of each 1.Par, in file order;\n"
        "    --burn-in P%%: the first P percent of its sweeps, rounded down.\n"
        "--thin T  then keep every T-th sweep, from the first one kept. The page and\n"
        "    its numbers say what was left out; the trace of k shows the burn-in shaded.\n"
        "--mixture ROLES  the slots are a normal mixture's: ROLES names them in order,\n"
        "    weight, mean, and variance or sd, e.g. --mixture weight,mean,variance; the\n"
        "    page adds the posterior predictive density with its 95%% band, over all\n"
        "    sweeps and for each k (with chains, each chain's and the pooled one), and\n"
        "    the roles name the slots.\n"
        "--relabel  relabel each count's sweeps by whole components: each sweep's\n"
        "    components matched to a reference by the permutation of least distance,\n"
        "    the reference (one for every chain) re-estimated until it stays; for the\n"
        "    report only.\n"
        "-o PAGE  the comparison page of two or more folders (default\n"
        "    ParHistos-chains.html); its numbers go to PAGE with .json for .html.\n"
        "\n"
        "Exit status: 0 when the page is written; 1 when an input file holds bad data\n"
        "or cannot be read, when neither part can be drawn, or when the page cannot be\n"
        "written (an earlier page stays as it was); 2 for a bad command line, and for\n"
        "a value at or below 0 in the slot of --log.\n",
        kReportProgram, kReportUsage, kReportProgram);
  }
  // Standard output may be buffered, so a failed write can show up only when flushing; a failed
  // flush becomes exit status 1 and a good one 0, for the version line and the help alike.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
