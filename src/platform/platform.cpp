// Platform layer implementations: the pending-file table first, then the
// Windows and POSIX parts. Only this file includes operating-system headers.
//
// The table of pending files is the one record of what this run has created
// and not yet moved into place. The error path and the interrupt handler both
// work from it; every change to it is made with interrupts held off (signals
// blocked on POSIX, the table's lock on Windows, where the console handler
// runs on a thread of its own), so the handler never sees half an entry.
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <conio.h>
#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#endif

/* === Pending files === */

namespace {

// Names tried per file: only a planted or stale file can hold one of ours.
constexpr int kTempTries = 16;

struct Pending {
  char* name = nullptr;    // the temporary name; nullptr: the slot is free
  FILE* stream = nullptr;  // open while the file is written
  bool kept = false;       // a finished file to leave in place, named in a message
#if defined(_WIN32)
  HANDLE handle = INVALID_HANDLE_VALUE;  // the stream's handle, for the handler
#endif
};
Pending pending[kPendingFiles];

// Defined in the platform parts below.
void LockPending();
void UnlockPending();
unsigned long ProcessId();
FILE* OpenExclusive(const char* name, Pending* entry, int* err);
const char* MoveOver(const char* from, const char* to);

}  // namespace

int PlatformCreatePending(const char* target, FILE** stream, int* err) {
  int slot = 0;
  while (slot < kPendingFiles && pending[slot].name != nullptr) ++slot;
  if (slot == kPendingFiles) {
    *err = EMFILE;
    return -1;
  }
  // The target, ".tmp-", the process id and the try number (at most 20
  // digits each, with the "-" between them) and the terminator.
  const size_t size = std::strlen(target) + 5 + 20 + 1 + 20 + 1;
  char* name = static_cast<char*>(std::malloc(size));
  if (name == nullptr) {
    *err = ENOMEM;
    return -1;
  }
  FILE* file = nullptr;
  LockPending();
  for (int n = 1; n <= kTempTries && file == nullptr; ++n) {
    std::snprintf(name, size, "%s.tmp-%lu-%d", target, ProcessId(), n);
    file = OpenExclusive(name, &pending[slot], err);
    if (file == nullptr && *err != EEXIST) break;
  }
  if (file != nullptr) {
    pending[slot].name = name;
    pending[slot].stream = file;
  }
  UnlockPending();
  if (file == nullptr) {
    std::free(name);
    return -1;
  }
  *stream = file;
  return slot;
}

const char* PlatformPendingName(int slot) { return pending[slot].name; }

int PlatformClosePending(int slot) {
  Pending& p = pending[slot];
  LockPending();  // closed before the handler could look at it
  const bool failed = std::ferror(p.stream) != 0;
  int err = std::fclose(p.stream) != 0 ? errno : 0;
  p.stream = nullptr;
#if defined(_WIN32)
  p.handle = INVALID_HANDLE_VALUE;
#endif
  UnlockPending();
  if (err == 0 && failed) err = EIO;
  return err;
}

const char* PlatformCommitPending(int slot, const char* target) {
  Pending& p = pending[slot];
  LockPending();
  const char* why = MoveOver(p.name, target);
  if (why == nullptr) {
    std::free(p.name);
    p = Pending{};
  }
  UnlockPending();
  return why;
}

void PlatformKeepPending(int slot) {
  LockPending();
  pending[slot].kept = true;
  UnlockPending();
}

void PlatformDiscardPending() {
  LockPending();
  for (Pending& p : pending) {
    if (p.name == nullptr) continue;
    if (p.stream != nullptr) std::fclose(p.stream);
    if (!p.kept) std::remove(p.name);
    std::free(p.name);
    p = Pending{};
  }
  UnlockPending();
}

/* === Keeping an error readable === */

bool PlatformConsoleHoldNeeded(unsigned long attached, bool stdinisconsole, bool stderrisconsole) {
  return attached == 1 && stdinisconsole && stderrisconsole;
}

#if defined(_WIN32)
/* === Windows === */
namespace {
CRITICAL_SECTION pendinglock;
bool lockready = false;

// Made ready by PlatformInit before the console handler can run, so the two
// threads never both find it unready.
void ReadyPendingLock() {
  if (lockready) return;
  InitializeCriticalSection(&pendinglock);
  lockready = true;
}

void LockPending() {
  ReadyPendingLock();
  EnterCriticalSection(&pendinglock);
}

void UnlockPending() { LeaveCriticalSection(&pendinglock); }

unsigned long ProcessId() { return GetCurrentProcessId(); }

int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

// The system's own text for an error code, without its closing period.
const char* SystemText(DWORD code) {
  static char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' ||
                   text[n - 1] == '.'))
    text[--n] = '\0';
  if (n == 0) std::snprintf(text, sizeof text, "Windows error %lu", static_cast<unsigned long>(code));
  return text;
}

// CREATE_NEW fails on any existing name, a link included: nothing is followed.
FILE* OpenExclusive(const char* name, Pending* entry, int* err) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *err = ErrnoOf(GetLastError());
    return nullptr;
  }
  // A text stream: every "\n" is written as CR LF.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_TEXT);
  FILE* file = fd >= 0 ? _fdopen(fd, "wt") : nullptr;
  if (file == nullptr) {
    *err = errno != 0 ? errno : EMFILE;
    if (fd >= 0) _close(fd);
    else CloseHandle(h);
    DeleteFileA(name);
    return nullptr;
  }
  entry->handle = h;
  return file;
}

const char* MoveOver(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return nullptr;
  return SystemText(GetLastError());
}

// Runs on a thread of its own. Windows deletes no file that is still open, so
// each pending file's handle is closed first. The lock is never given back:
// the process ends when the handler returns, and nothing may start a new file.
BOOL WINAPI OnConsoleBreak(DWORD) {
  LockPending();
  for (Pending& p : pending) {
    if (p.name == nullptr || p.kept) continue;
    if (p.handle != INVALID_HANDLE_VALUE) CloseHandle(p.handle);
    DeleteFileA(p.name);
  }
  return FALSE;  // let the default handler end the process
}

// A closed standard descriptor gets the NUL device, so that no file of the
// run is given its number.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
}

// A console, not a pipe, file or the NUL device: _isatty is true for every
// character device, NUL included, and _getch would then wait for a key.
bool StdinIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
}  // namespace

void PlatformInit() {
#if defined(__i386__)
  // The long double intermediates need the x87 unit's 64-bit significand.
  // Windows starts a process at 53 bits; whether the runtime's start-up code
  // widens it depends on the runtime, so set it here. Doubles use SSE2.
  (void)_control87(_PC_64, _MCW_PC);
#endif
  OpenClosedStandardDescriptors();
  ReadyPendingLock();
  SetConsoleCtrlHandler(OnConsoleBreak, TRUE);
}

void PlatformWaitKey() {
  if (StdinIsConsole()) {
    (void)_getch();
    return;
  }
  unsigned char key = 0;  // not "byte": the Windows headers declare that type
  (void)_read(_fileno(stdin), &key, 1);  // a byte, end of input or a failed read: all count
}

double PlatformClockMs() { return static_cast<double>(GetTickCount64()); }

static_assert(kPlatformPathCap == MAX_PATH);

long PlatformPathLength(const char* path) {
  DWORD size = GetFullPathNameA(path, 0, nullptr, nullptr);  // with the terminator
  return size == 0 ? -1 : static_cast<long>(size) - 1;
}

void PlatformHoldConsoleOnError() {
  DWORD processes[2];  // two are enough to tell "only us" from "shared"
  DWORD mode = 0;
  const bool errconsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  if (!PlatformConsoleHoldNeeded(GetConsoleProcessList(processes, 2), StdinIsConsole(), errconsole))
    return;
  std::fputs("Press any key to close\n", stdout);
  std::fflush(stdout);
  (void)_getch();
}

#else
/* === POSIX === */
namespace {
struct termios savedterm;  // the terminal as we found it
struct termios rawterm;    // one key, no echo
volatile sig_atomic_t termchanged = 0;

// The signals that end the run and remove its pending files.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
sigset_t heldmask;  // the mask to restore when the table is unlocked

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kInterrupts) sigaddset(&set, sig);
  return set;
}

void LockPending() {
  const sigset_t set = InterruptSet();
  sigprocmask(SIG_BLOCK, &set, &heldmask);
}

void UnlockPending() {
  int savederrno = errno;
  sigprocmask(SIG_SETMASK, &heldmask, nullptr);
  errno = savederrno;
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

// O_EXCL fails on any existing name, a dangling link included; O_NOFOLLOW
// says the same once more.
FILE* OpenExclusive(const char* name, Pending*, int* err) {
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = errno;
    return nullptr;
  }
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    *err = errno;
    close(fd);
    unlink(name);
  }
  return file;
}

const char* MoveOver(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? nullptr : std::strerror(errno);
}

// Restores the terminal, removes the pending files, then dies of the same
// signal so the parent sees the usual status. The other interrupts are held
// off while it runs (its sigaction mask).
void OnInterrupt(int sig) {
  if (termchanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedterm);
  for (const Pending& p : pending)
    if (p.name != nullptr && !p.kept) unlink(p.name);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Installs `handler` for `sig` unless the signal was ignored when we started
// (nohup, a background job of a script): then it stays ignored.
void Catch(int sig, void (*handler)(int), struct sigaction* previous) {
  sigaction(sig, nullptr, previous);
  if (previous->sa_handler == SIG_IGN) return;
  struct sigaction act {};
  act.sa_handler = handler;
  act.sa_mask = InterruptSet();
  act.sa_flags = SA_RESTART;
  sigaction(sig, &act, nullptr);
}

// Ctrl-Z at the key prompt: give the terminal back as found while stopped.
// SIGTTOU is ignored during the wait, so this works even when the shell has
// already taken the terminal back.
void OnStop(int) {
  int savederrno = errno;
  if (termchanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedterm);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here until continued
  signal(SIGTSTP, OnStop);
  errno = savederrno;
}

// Continued (fg): take up the one-key mode again, but only in the
// foreground; in the background the read stops us until the next fg.
void OnContinue(int) {
  int savederrno = errno;
  if (termchanged && tcgetpgrp(STDIN_FILENO) == getpgrp())
    tcsetattr(STDIN_FILENO, TCSANOW, &rawterm);
  errno = savederrno;
}

// One byte of standard input. A byte, end of input and a read that fails
// (a closed descriptor) all count as the key: the run's work is done by now.
void ReadOneByte() {
  unsigned char key = 0;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

// A closed standard descriptor gets /dev/null, so that no file of the run is
// given its number. open takes the lowest free number: this one.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) _exit(1);  // nowhere to say more
  }
}
}  // namespace

void PlatformInit() {
  OpenClosedStandardDescriptors();
  struct sigaction previous {};
  for (int sig : kInterrupts) Catch(sig, OnInterrupt, &previous);
  // A reader of the console text that goes away must not end the run: the
  // write fails with EPIPE instead, and the run finishes its files. A file
  // size limit reached likewise fails the write (EFBIG), which the run
  // reports and cleans up after, rather than killing it mid-file.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void PlatformWaitKey() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedterm) != 0) return ReadOneByte();
  rawterm = savedterm;
  rawterm.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  rawterm.c_cc[VMIN] = 1;
  rawterm.c_cc[VTIME] = 0;
  termchanged = 1;
  struct sigaction ttou {}, tstp {}, cont {};
  sigaction(SIGTTOU, nullptr, &ttou);
  signal(SIGTTOU, SIG_IGN);
  Catch(SIGTSTP, OnStop, &tstp);
  Catch(SIGCONT, OnContinue, &cont);
  tcsetattr(STDIN_FILENO, TCSANOW, &rawterm);
  ReadOneByte();
  // TCSAFLUSH drops the rest of a key that sends several bytes (an arrow is
  // ESC [ A), which would otherwise reach the shell as typed text.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedterm);
  termchanged = 0;
  sigaction(SIGCONT, &cont, nullptr);
  sigaction(SIGTSTP, &tstp, nullptr);
  sigaction(SIGTTOU, &ttou, nullptr);
}

double PlatformClockMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec / 1000000);
}

#if defined(PATH_MAX)
static_assert(kPlatformPathCap == PATH_MAX);
#endif

long PlatformPathLength(const char* path) { return static_cast<long>(std::strlen(path)); }

void PlatformHoldConsoleOnError() {}  // a terminal outlives the program
#endif
