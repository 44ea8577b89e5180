// Process and file helpers for the end-to-end tests (POSIX).
#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// mkdtemp fills in the six X's of the template in place, which is why it gets the string's own
// buffer; `path` then holds the name of the folder it made.
TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "phtest-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = tmpl;
}

// Owner permissions are added back first so that a folder a test made unreadable or unwritable can
// still be emptied. Errors go to `ec`, so the destructor never throws.
TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void WriteRun(const fs::path& folder, int kmax, const std::string& samples) {
  fs::create_directories(folder);
  // The leading "0" is n, so no reals follow before the fixed fields and kmax.
  WriteFile(folder / "Init.d", "0\n" + kFixed + "\n" + std::to_string(kmax) + "\n");
  WriteFile(folder / "1.Par", samples);
}

Snapshot Take(const fs::path& dir) {
  Snapshot s;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    // Keys are relative to `dir`, so snapshots of two different folders with the same layout
    // compare equal.
    const std::string name = e.path().lexically_relative(dir).string();  // links not followed
    // The link test comes first because is_directory follows a link, and a link to a folder must
    // be recorded as a link. A FIFO is named before the final branch because reading one could
    // block.
    if (e.is_symlink()) s[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) s[name] = "folder";
    else if (e.is_fifo()) s[name] = "fifo";
    else s[name] = "file: " + ReadFile(e.path());
  }
  return s;
}

namespace {

constexpr char kFilePrefix[] = "file: ";  // what Take puts before a file's bytes

bool IsFile(const std::string& entry) { return entry.starts_with(kFilePrefix); }

// What an entry is: "file of 1234 bytes", "folder", "fifo", "link to x".
std::string Kind(const std::string& entry) {
  if (!IsFile(entry)) return entry;
  // `sizeof kFilePrefix - 1` is the prefix's 6 characters without the terminator: "file: abc"
  // gives "file of 3 bytes".
  return "file of " + std::to_string(entry.size() - (sizeof kFilePrefix - 1)) + " bytes";
}

// Up to 24 bytes of `text` from `at`, printable, in quotes.
std::string Excerpt(const std::string& text, size_t at) {
  std::string out = "\"";
  for (size_t i = at; i < text.size() && i < at + 24; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Quote and backslash are escaped along with non-printing bytes, so every \xNN in the excerpt
    // stands for exactly one byte.
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    }
  }
  // The trailing "..." shows that bytes remain past the 24 shown.
  return out + (at + 24 < text.size() ? "\"..." : "\"");
}

// How the entry `was` became `now`.
std::string Change(const std::string& was, const std::string& now) {
  // Two entries that are not both files are reported by kind only, since there are no bytes to
  // compare.
  if (!IsFile(was) || !IsFile(now)) return "was " + Kind(was) + ", now " + Kind(now);
  const std::string a = was.substr(sizeof kFilePrefix - 1), b = now.substr(sizeof kFilePrefix - 1);
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::string text = a.size() == b.size() ? "size " + std::to_string(a.size())
                                          : "size " + std::to_string(a.size()) + ", now " + std::to_string(b.size());
  return text + "; first difference at byte " + std::to_string(at) + ": was " + Excerpt(a, at) + ", now " +
         Excerpt(b, at);
}

}  // namespace

testing::AssertionResult SameSnapshot(const Snapshot& before, const Snapshot& now) {
  std::string diff;
  // Entries of `before` are checked for missing or changed ones, then those of `now` for added
  // ones. Both maps are ordered, so the report lists names in sorted order.
  for (const auto& [name, was] : before) {
    const auto it = now.find(name);
    if (it == now.end()) diff += "\n  missing: " + name + " (" + Kind(was) + ")";
    else if (it->second != was) diff += "\n  changed: " + name + ": " + Change(was, it->second);
  }
  for (const auto& [name, entry] : now)
    if (!before.contains(name)) diff += "\n  added: " + name + " (" + Kind(entry) + ")";
  if (diff.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the folder is not as it was:" << diff;
}

std::vector<std::string> TempFilesLeft(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(".tmp-") != std::string::npos)
      names.push_back(e.path().lexically_relative(dir).string());  // links not followed
  // Sorting makes the result comparable whatever order the directory walk returns.
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                     const fs::path& cwd, const std::string& input,
                     const std::vector<std::string>& env, long long fsizelimit) {
  // Input, output and error live in a private temporary folder that is removed on return, after
  // both output files have been read.
  TempDir io;
  WriteFile(io.path / "in", input);
  std::string outpath = (io.path / "out").string(), errpath = (io.path / "err").string();
  std::string inpath = (io.path / "in").string();
  // putenv keeps the pointer it is given and needs a mutable string, so the child gets its own
  // copy of `env`.
  std::vector<std::string> envcopy = env;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(inpath.c_str(), O_RDONLY);
    int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Exit codes 125, 126 and 127 tell a failed chdir, setrlimit or exec apart from the program's
    // own status.
    if (chdir(cwd.c_str()) != 0) _exit(125);
    if (fsizelimit >= 0) {
      signal(SIGXFSZ, SIG_DFL);  // as after ulimit -f: the program must not die of it
      // Soft and hard limits are both set, so the program cannot raise its cap.
      const rlimit limit{static_cast<rlim_t>(fsizelimit), static_cast<rlim_t>(fsizelimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    for (std::string& e : envcopy) putenv(e.data());
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  RunResult r;
  // A death by signal is reported as 128 plus the signal, as a shell does.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = ReadFile(outpath);
  r.err = ReadFile(errpath);
  return r;
}

void StartProgram(Child* child, const std::string& exe, const std::vector<std::string>& args,
                  const fs::path& cwd, const std::function<void()>& inchild) {
  // Close-on-exec: a second child started later must not hold this one's
  // pipes open (dup2 clears the flag on the child's own 0, 1 and 2).
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  // argv is built in the parent, before the fork.
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(cwd.c_str()) != 0) _exit(125);
    if (inchild) inchild();
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  // The parent closes the ends the child uses. Without closing out[1] and err[1], reads would
  // never see end of output after the child exits.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  child->pid = pid;
  child->in = in[1];
  child->out = out[0];
  child->err = err[0];
}

bool AwaitText(Child* child, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // `seen` accumulates across calls, so text split over two reads is still found, and text already
  // seen returns true at once.
  while (child->seen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{child->out, POLLIN, 0};
    // The 100 ms poll lets the deadline be checked even while the child prints nothing.
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[256];
    ssize_t n = read(child->out, chunk, sizeof chunk);
    // A read of 0 is end of output, meaning the child closed it or ended.
    if (n <= 0) return false;
    child->seen.append(chunk, static_cast<size_t>(n));
  }
  return true;
}

namespace {
std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
  close(fd);
  return text;
}
}  // namespace

RunResult FinishProgram(Child* child) {
  // Closing the input first gives the program its end of input, which it takes as the key. The
  // descriptors are then set to -1, so a second call does not close them again.
  if (child->in >= 0) close(child->in);
  child->in = -1;
  RunResult r;
  if (child->out >= 0) child->seen += ReadAll(child->out);
  child->out = -1;
  r.err = ReadAll(child->err);
  int wstatus = 0;
  waitpid(child->pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  // The output includes what AwaitText already read, followed by the rest.
  r.out = child->seen;
  return r;
}

bool StopProgram(Child* child) {
  kill(child->pid, SIGSTOP);
  int wstatus = 0;
  // WUNTRACED makes waitpid report a stop. If the child ended instead, it is reaped here and
  // WIFSTOPPED is false.
  return waitpid(child->pid, &wstatus, WUNTRACED) == child->pid && WIFSTOPPED(wstatus);
}

void SignalStoppedProgram(Child* child, int sig) {
  kill(child->pid, sig);  // held by the kernel until the child runs again
  kill(child->pid, SIGCONT);
}
