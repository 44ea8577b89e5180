// The platform layer's calls of platform.h, each in a Windows and a POSIX
// section: console text, the key press, the clock, the interrupts that end
// a run, the standard descriptors, the program's arguments, the path limit,
// opening a file for reading, a file's size and time, and the console hold
// after an error. The layer's other files: pending.cpp (the pending files and
// their file calls), memory.cpp (large blocks), widepath.cpp (Windows file
// names), utf8.cpp (UTF-8 and UTF-16) and cmdline.cpp (the command line).
// Only this file, pending.cpp, memory.cpp and widepath.cpp include
// operating-system headers.
//
// The interrupts that end a run remove its pending files (pending.h). While
// the pending-file table changes they are deferred: signals blocked on POSIX,
// a lock on Windows, where the console handler runs on a thread of its own.
#include "platform/platform.h"

#include "platform/pending.h"
#include "platform/utf8.h"
#include "platform/widepath.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

#if defined(_WIN32)
#include <conio.h>
#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#endif

/* === Console text, formatted alike on both === */

void PlatformPrintText(FILE* stream, const char* format, ...) {
  static char text[kPlatformTextCap];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n > 0) PlatformWriteText(stream, text, n < kPlatformTextCap ? static_cast<size_t>(n) : sizeof text - 1);
}

#if defined(_WIN32)
/* === Windows === */
namespace {

// Writes the UTF-8 `text` to the console `console` as UTF-16, so every name
// reads right whatever the console's code page; "\n" as CR LF, as the text
// stream writes it. Returns the bytes written: fewer when the console
// refused the rest.
size_t WriteConsoleUtf8(HANDLE console, const char* text, size_t len) {
  static char16_t units[2048];
  size_t done = 0;
  while (done < len) {
    size_t used = 0;
    const size_t n = Utf16ForConsole(text + done, len - done, units, std::size(units), &used);
    size_t sent = 0;
    while (sent < n) {
      DWORD wrote = 0;
      if (!WriteConsoleW(console, units + sent, static_cast<DWORD>(n - sent), &wrote, nullptr) || wrote == 0)
        return done;
      sent += wrote;
    }
    done += used;
  }
  return done;
}

}  // namespace

void PlatformWriteText(FILE* stream, const char* text, size_t len) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    std::fflush(stream);  // nothing of an earlier text may come after this one
    const size_t done = WriteConsoleUtf8(h, text, len);
    text += done;
    len -= done;
  }
  // A file or a pipe takes the UTF-8 bytes as they are, CR LF from the text stream.
  if (len > 0) std::fwrite(text, 1, len, stream);
}

namespace {
CRITICAL_SECTION interruptlock;
bool lockready = false;

// Made ready by PlatformInit before the console handler can run, so the two
// threads never both find it unready.
void ReadyInterruptLock() {
  if (lockready) return;
  InitializeCriticalSection(&interruptlock);
  lockready = true;
}

// Runs on a thread of its own. The lock is never given back: the process
// ends when the handler returns, and nothing may start a new file.
BOOL WINAPI OnConsoleBreak(DWORD) {
  PlatformDeferInterrupts();
  PendingRemoveOnInterrupt();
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
  ReadyInterruptLock();
  SetConsoleCtrlHandler(OnConsoleBreak, TRUE);
}

void PlatformDeferInterrupts() {
  ReadyInterruptLock();
  EnterCriticalSection(&interruptlock);
}

void PlatformAllowInterrupts() { LeaveCriticalSection(&interruptlock); }

void PlatformWaitKey() {
  if (StdinIsConsole()) {
    (void)_getch();
    return;
  }
  unsigned char key = 0;  // not "byte": the Windows headers declare that type
  (void)_read(_fileno(stdin), &key, 1);  // a byte, end of input or a failed read: all count
}

double PlatformClockMs() { return static_cast<double>(GetTickCount64()); }

// With its "\\?\UNC\" prefix (6 units more than the "\\" it replaces), the
// longest full path still fits the wide functions' limit of 32,767 units.
static_assert(kPlatformPathCap - 1 + 6 <= 32767 && kPlatformPathCap + 6 <= kWidePathCap);

long PlatformPathLength(const char* path) { return WideFullPathLength(path); }

// msvcrt's own parse of the UTF-16 command line, the one a wmain gets
// (exported by msvcrt.dll, declared by no public header).
struct StartupInfo {
  int newmode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob, StartupInfo* info);

namespace {
// The command line takes at most 32,767 units; each gives at most 3 bytes
// of UTF-8, and each argument, one unit at least with its separator, one
// terminator.
constexpr size_t kCommandLineUnits = 32768;
char argbytes[4 * kCommandLineUnits];
char* args[kCommandLineUnits + 1];  // + 1: the closing null pointer
}  // namespace

void PlatformArguments(int* argc, char*** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** env = nullptr;
  StartupInfo info{0};
  if (__wgetmainargs(&count, &wide, &env, 0, &info) < 0 || wide == nullptr) return;  // keep the ANSI ones
  size_t used = 0;
  int n = 0;
  // (The bounds above always hold; the loop keeps within the tables anyway.)
  for (; n < count && static_cast<size_t>(n) < kCommandLineUnits && wide[n] != nullptr &&
         used < sizeof argbytes;
       ++n) {
    const char16_t* units = reinterpret_cast<const char16_t*>(wide[n]);
    const size_t len = std::wcslen(wide[n]);
    args[n] = argbytes + used;
    used += Utf8FromUtf16(units, len, argbytes + used, sizeof argbytes - used - 1);
    argbytes[used++] = '\0';
  }
  args[n] = nullptr;
  *argc = n;
  *argv = args;
}

FILE* PlatformOpenRead(const char* path) {
  static WidePath name;
  if (!WidePathOf(path, &name)) {
    errno = GetLastError() == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : ENOENT;
    return nullptr;
  }
  return _wfopen(name.text, L"rb");
}

int PlatformFileFacts(const char* path, int64_t* size, int64_t* mtime) {
  static WidePath name;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!WidePathOf(path, &name) || !GetFileAttributesExW(name.text, GetFileExInfoStandard, &data)) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
  }
  *size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  // FILETIME counts 100 ns from 1601-01-01, 11644473600 s before 1970.
  const int64_t ticks = static_cast<int64_t>(
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
  *mtime = ticks / 10000000 - INT64_C(11644473600);
  return 0;
}

int PlatformFileIdentity(const char* path, FileIdentity* id) {
  static WidePath name;
  // No access asked: enough to read the identity, even of a file opened
  // elsewhere; backup semantics open a folder too. Links are followed.
  HANDLE handle = WidePathOf(path, &name)
                      ? CreateFileW(name.text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                      : INVALID_HANDLE_VALUE;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info);
  const DWORD code = GetLastError();
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!known) return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
  id->volume = info.dwVolumeSerialNumber;
  id->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}

void PlatformHoldConsoleOnError() {
  DWORD processes[2];
  DWORD mode = 0;
  const bool errconsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  // Two processes are enough to tell "only us" from "shared".
  if (GetConsoleProcessList(processes, 2) != 1 || !StdinIsConsole() || !errconsole) return;
  static const char kPrompt[] = "Press any key to close\n";
  PlatformWriteText(stdout, kPrompt, sizeof kPrompt - 1);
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
sigset_t savedmask;  // the mask to restore when interrupts are allowed again

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kInterrupts) sigaddset(&set, sig);
  return set;
}

// Restores the terminal, removes the pending files, then dies of the same
// signal so the parent sees the usual status. The other interrupts are
// deferred while it runs (its sigaction mask).
void OnInterrupt(int sig) {
  if (termchanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedterm);
  PendingRemoveOnInterrupt();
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

void PlatformDeferInterrupts() {
  const sigset_t set = InterruptSet();
  sigprocmask(SIG_BLOCK, &set, &savedmask);
}

void PlatformAllowInterrupts() {
  int savederrno = errno;
  sigprocmask(SIG_SETMASK, &savedmask, nullptr);
  errno = savederrno;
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

void PlatformWriteText(FILE* stream, const char* text, size_t len) { std::fwrite(text, 1, len, stream); }

void PlatformArguments(int*, char***) {}  // a name is bytes, and stays so

FILE* PlatformOpenRead(const char* path) { return std::fopen(path, "rb"); }

int PlatformFileFacts(const char* path, int64_t* size, int64_t* mtime) {
  struct stat st;
  if (stat(path, &st) != 0) return errno == ENOTDIR ? ENOENT : errno;
  *size = static_cast<int64_t>(st.st_size);
  *mtime = static_cast<int64_t>(st.st_mtime);
  return 0;
}

int PlatformFileIdentity(const char* path, FileIdentity* id) {
  struct stat st;
  if (stat(path, &st) != 0) return errno == ENOTDIR ? ENOENT : errno;
  id->volume = static_cast<uint64_t>(st.st_dev);
  id->index = static_cast<uint64_t>(st.st_ino);
  return 0;
}

void PlatformHoldConsoleOnError() {}  // a terminal outlives the program
#endif
