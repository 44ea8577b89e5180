// phbench: how long a run of parhistos50 takes against two floors of
// reading its sample file, on one synthetic run made by genrun.
//
// Usage: phbench [--report REPORT] PARHISTOS50 GENRUN WORKDIR [REPS [PARHISTOS50_32]]
// Makes WORKDIR/run (400,000 sweeps, kmax 12, seed 5) unless it is there,
// then, REPS times (default 5), one after the other:
//   run:      parhistos50 from its start to the line "Press key to finish";
//   run 32:   the same for PARHISTOS50_32, the 32-bit x86 build, when given
//             and run natively: the kernel runs it itself, not through an
//             interpreter such as qemu (its /proc/PID/exe is the program);
//             an emulated or unrunnable 32-bit build is named and not timed;
//   floor 12: twelve passes over 1.Par that only split it into tokens, plus
//             one pass that converts every token to a double (from_chars):
//             the floor of a design that scans the file once per count;
//   floor 1:  one splitting pass plus one converting pass: the cost of
//             reading the file once;
// each pass reading through one static 1 MiB buffer like the scanner.
//   report:   with --report, parhistos-report on the same run, whole, its
//             processor time and peak memory against parhistos50's up to
//             its prompt (user and system time from /proc/PID/stat then),
//             and the size of its page.
// Prints the processor, the medians, the run's ratio to each floor and its
// peak memory (max RSS), and the 32-bit run's ratio to the run. The ratios of the fastest times are printed too: on
// a busy machine they are the steadier figures.
// Linux only (fork, pipes, wait4, /proc/cpuinfo); a measuring tool, not a test.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kSweeps = 400000;
constexpr int kKmax = 12;
constexpr int kSeed = 5;
constexpr size_t kBufSize = size_t{1} << 20;  // the scanner's buffer size
constexpr char kDoneLine[] = "Press key to finish";

char buf[kBufSize];

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "phbench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Whitespace by table, as the scanner classifies bytes.
struct SpaceTable {
  bool of[256] = {};
  constexpr SpaceTable() { of[' '] = of['\n'] = of['\t'] = of['\r'] = of['\v'] = of['\f'] = true; }
};
constexpr SpaceTable kSpace;

bool IsSpace(char c) { return kSpace.of[static_cast<unsigned char>(c)]; }

// One pass over `path`: calls onToken(begin, end) for every whitespace-
// separated token. A token cut by the buffer's end is moved to its front and
// completed by the next read.
template <class OnToken>
void Split(const char* path, OnToken onToken) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) Die(path);
  size_t keep = 0;
  for (;;) {
    size_t got = std::fread(buf + keep, 1, kBufSize - keep, f);
    size_t end = keep + got;
    bool last = got == 0;
    size_t p = 0;
    for (;;) {
      while (p < end && IsSpace(buf[p])) ++p;
      size_t start = p;
      while (p < end && !IsSpace(buf[p])) ++p;
      if (p == end && !last) {  // maybe cut: keep it for the next read
        keep = end - start;
        std::memmove(buf, buf + start, keep);
        break;
      }
      if (start == p) break;
      onToken(buf + start, buf + p);
    }
    if (last) break;
  }
  std::fclose(f);
}

// A floor: `scans` splitting passes and one converting pass, in seconds.
double Floor(const char* path, int scans, long* checksum) {
  auto t0 = Clock::now();
  long tokens = 0;
  for (int pass = 1; pass <= scans; ++pass)
    Split(path, [&](const char* b, const char* e) { tokens += e - b > 0; });
  double sum = 0;
  Split(path, [&](const char* b, const char* e) {
    double v = 0;
    std::from_chars(b, e, v);
    sum += v;
  });
  auto t1 = Clock::now();
  *checksum = tokens + static_cast<long>(sum);  // keeps the work observable
  return Seconds(t0, t1);
}

struct RunResult {
  bool ok;           // ran and reached the line; else `seen` says what it wrote
  double seconds;
  long maxrsskib;
  std::string exe;   // what the kernel ran: the program, or its interpreter
  std::string seen;  // the program's output
  int status;
  double cpu;        // processor time (user and system) up to the line
};

// Processor time of process `pid` so far: user and system time from
// /proc/PID/stat, in clock ticks converted to seconds.
double CpuOf(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  char text[1024];
  size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  const char* at = std::strrchr(text, ')');  // past the command's name
  unsigned long user = 0, system = 0;
  if (at == nullptr || std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
    return 0;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The file that process `pid` runs, as the kernel sees it: under an
// interpreter registered with binfmt_misc (qemu-user), the interpreter.
std::string ExeOf(pid_t pid) {
  char path[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0) return "";
  return std::string(path, static_cast<size_t>(n));
}

// Runs `program run` in `workdir` with stdin and stdout as pipes; the clock
// stops when the line "Press key to finish" arrives, and the file the kernel
// runs is noted then. Closing stdin then answers the key press, and the
// program ends on its own.
RunResult Run(const char* program, const char* workdir) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) Die("pipe");
  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    if (chdir(workdir) != 0) _exit(127);
    execl(program, program, "run", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  RunResult result{};
  std::string& seen = result.seen;
  char chunk[4096];
  Clock::time_point t1{};
  for (;;) {
    ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    seen.append(chunk, static_cast<size_t>(n));
    if (t1 == Clock::time_point{} && seen.find(kDoneLine) != std::string::npos) {
      t1 = Clock::now();
      result.cpu = CpuOf(pid);
      result.exe = ExeOf(pid);
      close(in[1]);  // the key press
      in[1] = -1;
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) Die("wait4");
  result.ok = t1 != Clock::time_point{} && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.status = status;
  result.seconds = Seconds(t0, t1);
  result.maxrsskib = usage.ru_maxrss;
  return result;
}

// Run, ending the benchmark when the program fails.
RunResult RunOrDie(const char* program, const char* workdir) {
  RunResult r = Run(program, workdir);
  if (!r.ok) {
    std::fprintf(stderr, "phbench: %s failed (status %d); its output:\n%s\n", program, r.status,
                 r.seen.c_str());
    std::exit(1);
  }
  return r;
}

// Whether `r`, a run of the 32-bit `program`, ran natively: the kernel ran
// the program itself. Says so, or why its timing is skipped.
bool RanNatively(const char* program, const RunResult& r) {
  if (!r.ok) {
    std::printf("32-bit build: %s did not run here (wait status %d): its timing is skipped\n",
                program, r.status);
    return false;
  }
  char real[PATH_MAX];
  if (realpath(program, real) != nullptr && r.exe == real) {
    std::printf("32-bit build: runs natively (the kernel runs %s itself)\n", real);
    return true;
  }
  std::printf("32-bit build: the kernel runs it through %s (emulation): its timing is skipped\n",
              r.exe.empty() ? "an unknown interpreter" : r.exe.c_str());
  return false;
}

// A whole run of `report run` in `workdir`: its processor time and peak
// memory from wait4.
struct ReportRun {
  double cpu;
  long maxrsskib;
};
ReportRun RunReport(const char* report, const char* workdir) {
  std::fflush(stdout);  // else the child's copy of the buffer is written twice
  pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    if (chdir(workdir) != 0 || freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execl(report, report, "run", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) Die("wait4");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "phbench: %s failed (status %d)\n", report, status);
    std::exit(1);
  }
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {secs(usage.ru_utime) + secs(usage.ru_stime), usage.ru_maxrss};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The processor's model name, as /proc/cpuinfo gives it.
std::string Processor() {
  FILE* f = std::fopen("/proc/cpuinfo", "r");
  if (f == nullptr) return "unknown";
  char line[512];
  std::string model = "unknown";
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "model name", 10) != 0) continue;
    const char* colon = std::strchr(line, ':');
    if (colon == nullptr) continue;
    model = colon + 1 + (colon[1] == ' ');
    while (!model.empty() && (model.back() == '\n' || model.back() == ' ')) model.pop_back();
    break;
  }
  std::fclose(f);
  return model;
}

// Prints times a against times b: both medians' ratio and the fastest times' ratio.
void Ratio(const char* aname, const std::vector<double>& a, const char* bname,
           const std::vector<double>& b, const char* target) {
  std::printf("ratio %s/%s: %.2f (of the medians; of the fastest of each: %.2f; target %s)\n", aname,
              bname, Median(a) / Median(b),
              *std::min_element(a.begin(), a.end()) / *std::min_element(b.begin(), b.end()), target);
}

void MakeRun(const char* genrun, const std::string& rundir) {
  struct stat st {};
  if (stat((rundir + "/1.Par").c_str(), &st) == 0 && stat((rundir + "/Init.d").c_str(), &st) == 0)
    return;
  std::string command = std::string(genrun) + " '" + rundir + "' " + std::to_string(kSweeps) + " " +
                        std::to_string(kKmax) + " " + std::to_string(kSeed);
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "phbench: %s failed\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* report = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "--report") == 0) {
    report = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: phbench [--report REPORT] PARHISTOS50 GENRUN WORKDIR [REPS [PARHISTOS50_32]]\n");
    return 2;
  }
  const char* program = argv[1];
  const char* genrun = argv[2];
  std::string workdir = argv[3];
  int reps = argc > 4 ? std::atoi(argv[4]) : 5;
  if (reps < 1) reps = 1;
  const char* program32 = argc > 5 ? argv[5] : nullptr;
  std::string rundir = workdir + "/run";
  std::string sample = rundir + "/1.Par";
  MakeRun(genrun, rundir);
  std::signal(SIGPIPE, SIG_IGN);

  struct stat st {};
  if (stat(sample.c_str(), &st) != 0) Die(sample);
  std::printf("processor: %s\n", Processor().c_str());
  std::printf("sample file: %s, %.1f MB, %ld sweeps, kmax %d\n", sample.c_str(),
              static_cast<double>(st.st_size) / 1e6, kSweeps, kKmax);

  // One untimed run of the 32-bit build tells how the kernel runs it.
  if (program32 == nullptr) std::printf("32-bit build: not given, not timed\n");
  else if (!RanNatively(program32, Run(program32, workdir.c_str()))) program32 = nullptr;
  std::vector<double> runs, runs32, floors12, floors1, cpus, reportcpus;
  long maxrss = 0, maxrss32 = 0, reportrss = 0;
  long checksum = 0;
  for (int r = 1; r <= reps; ++r) {
    RunResult run = RunOrDie(program, workdir.c_str());
    runs.push_back(run.seconds);
    cpus.push_back(run.cpu);
    maxrss = std::max(maxrss, run.maxrsskib);
    std::printf("rep %d: run %.3f s", r, run.seconds);
    if (report != nullptr) {
      const ReportRun rr = RunReport(report, workdir.c_str());
      reportcpus.push_back(rr.cpu);
      reportrss = std::max(reportrss, rr.maxrsskib);
      std::printf(", report %.2f s of processor time against %.2f s", rr.cpu, run.cpu);
    }
    if (program32 != nullptr) {
      RunResult run32 = RunOrDie(program32, workdir.c_str());
      runs32.push_back(run32.seconds);
      maxrss32 = std::max(maxrss32, run32.maxrsskib);
      std::printf(", run 32-bit %.3f s", run32.seconds);
    }
    double floor12 = Floor(sample.c_str(), kKmax, &checksum);
    double floor1 = Floor(sample.c_str(), 1, &checksum);
    floors12.push_back(floor12);
    floors1.push_back(floor1);
    std::printf(", floor 12 %.3f s, floor 1 %.3f s\n", floor12, floor1);
    std::fflush(stdout);
  }
  std::printf("median run:      %.3f s, fastest %.3f s (parhistos50 start to \"%s\")\n",
              Median(runs), *std::min_element(runs.begin(), runs.end()), kDoneLine);
  std::printf("median floor 12: %.3f s, fastest %.3f s (12 splitting passes + 1 converting pass)\n",
              Median(floors12), *std::min_element(floors12.begin(), floors12.end()));
  std::printf("median floor 1:  %.3f s, fastest %.3f s (1 splitting pass + 1 converting pass; check %ld)\n",
              Median(floors1), *std::min_element(floors1.begin(), floors1.end()), checksum);
  Ratio("run", runs, "floor 12", floors12, "at most 0.5");
  Ratio("run", runs, "floor 1", floors1, "at most 0.75");
  std::printf("peak memory of the run (max RSS): %.1f MiB\n", static_cast<double>(maxrss) / 1024.0);
  if (report != nullptr) {
    struct stat page {};
    if (stat((rundir + "/ParHistos.html").c_str(), &page) != 0) Die(rundir + "/ParHistos.html");
    std::printf("report: median processor time %.2f s, parhistos50's up to its prompt %.2f s\n",
                Median(reportcpus), Median(cpus));
    Ratio("report", reportcpus, "parhistos50", cpus, "at most 2 (processor time)");
    std::printf("peak memory of the report: %.1f MiB, %.2f times the run's (target at most 1.2)\n",
                static_cast<double>(reportrss) / 1024.0, static_cast<double>(reportrss) / static_cast<double>(maxrss));
    std::printf("the report's page: %lld bytes (target at most 4 MB)\n", static_cast<long long>(page.st_size));
  }
  if (!runs32.empty()) {
    std::printf("median run 32-bit: %.3f s, fastest %.3f s (the 32-bit x86 build, run natively)\n",
                Median(runs32), *std::min_element(runs32.begin(), runs32.end()));
    Ratio("run 32-bit", runs32, "run", runs, "at most 1.1");
    std::printf("peak memory of the 32-bit run (max RSS): %.1f MiB\n",
                static_cast<double>(maxrss32) / 1024.0);
  }
  return 0;
}
