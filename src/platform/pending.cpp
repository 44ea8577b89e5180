// The pending-file table, then the file primitives it needs: one section for
// Windows and one for POSIX, living in this file beside the table they serve,
// as the rest of the platform layer keeps its two sections in platform.cpp.
//
// Every change to the table is made with interrupts deferred
// (PlatformDeferInterrupts), so the interrupt handler never sees half an
// entry. Names live in fixed buffers within the platform's path limit.
#include "platform/pending.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/widepath.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

/* === The table === */

namespace {

struct Entry {
  char name[kPlatformPathCap] = {};  // the temporary name; empty: the entry is free
  FILE* stream = nullptr;            // open while the file is written
  bool leave = false;                // a finished file to leave in place, named in a message
#if defined(_WIN32)
  HANDLE handle = INVALID_HANDLE_VALUE;  // the stream's handle, for the interrupt handler
  WidePath widename;                     // the name, converted for the interrupt handler
#endif
};
Entry table[kPendingFiles];

// Defined in the platform sections below.
uint32_t ProcessId();
FILE* OpenExclusive(const char* name, const char* target, Entry* entry, int* err);
int TargetWritable(const char* target);  // 0, or the errno of opening it for writing
const char* MoveOver(const char* from, const char* to);
int RemoveFile(const char* name);  // 0, or the errno of the failure

bool IsFree(const Entry& e) { return e.name[0] == '\0'; }

// Frees `e`, in place: on Windows an entry holds 96 KiB of names.
void Forget(Entry* e) {
  e->name[0] = '\0';
  e->stream = nullptr;
  e->leave = false;
#if defined(_WIN32)
  e->handle = INVALID_HANDLE_VALUE;
#endif
}

// Writes the temporary name of try `n` for `target` into `name`.
void TempName(char* name, const char* target, int n) {
  std::snprintf(name, kPlatformPathCap, "%s.tmp-%lu-%d", target,
                static_cast<unsigned long>(ProcessId()), n);
}

}  // namespace

namespace {

// Creates the file of a free entry under the first temporary name not
// taken. Returns the entry, or -1 and sets *err: the errno of the failure,
// or EEXIST when every name tried was taken.
int CreateEntry(const char* target, FILE** stream, int* err) {
  int entry = 0;
  while (entry < kPendingFiles && !IsFree(table[entry])) ++entry;
  if (entry == kPendingFiles) {
    *err = EMFILE;
    return -1;
  }
  if (std::strlen(target) > static_cast<size_t>(kPendingTargetMax)) {
    *err = ENAMETOOLONG;
    return -1;
  }
  static char name[kPlatformPathCap];
  FILE* file = nullptr;
  PlatformDeferInterrupts();
  for (int n = 1; n <= kPendingTries && file == nullptr; ++n) {
    TempName(name, target, n);
    file = OpenExclusive(name, target, &table[entry], err);
    if (file == nullptr && *err != EEXIST) break;
  }
  if (file != nullptr) {
    std::memcpy(table[entry].name, name, sizeof name);
    table[entry].stream = file;
  }
  PlatformAllowInterrupts();
  if (file == nullptr) return -1;
  *stream = file;
  return entry;
}

// Closes the stream of `entry`; the file stays pending. Returns 0, or the
// errno of a failed close or an earlier failed write on the stream.
int CloseEntry(int entry) {
  Entry& e = table[entry];
  PlatformDeferInterrupts();  // closed before the handler could look at it
  const bool failed = std::ferror(e.stream) != 0;
  int err = std::fclose(e.stream) != 0 ? errno : 0;
  e.stream = nullptr;
#if defined(_WIN32)
  e.handle = INVALID_HANDLE_VALUE;
#endif
  PlatformAllowInterrupts();
  if (err == 0 && failed) err = EIO;
  return err;
}

// Moves the closed file of `entry` over `target` in one rename and forgets
// it. Returns nullptr, or the system's text for the failure; the file then
// stays pending.
const char* CommitEntry(int entry, const char* target) {
  Entry& e = table[entry];
  PlatformDeferInterrupts();
  const char* why = MoveOver(e.name, target);
  if (why == nullptr) Forget(&e);
  PlatformAllowInterrupts();
  return why;
}

// Marks the finished file of `entry` to be left in place, under its
// temporary name, when the run ends; the name stays valid until then.
void LeaveEntry(int entry) {
  PlatformDeferInterrupts();
  table[entry].leave = true;
  PlatformAllowInterrupts();
}

// The failure "<target>: <verb> <label>" with the errno `err` (0: none). The
// message lives in a buffer of its own until the next failure.
Failure Worded(const PendingFile& file, const char* verb, int err) {
  static char message[96];
  std::snprintf(message, sizeof message, "%s %s", verb, file.label);
  return FileFailure(file.target, message, err);
}

}  // namespace

bool PendingMayReplace(const PendingFile& file, Failure* failure) {
  const int err = TargetWritable(file.target);
  if (err == 0) return true;
  *failure = Worded(file, "cannot write", err);
  return false;
}

bool PendingCreate(PendingFile* file, Failure* failure) {
  int err = 0;
  file->entry = CreateEntry(file->target, &file->stream, &err);
  if (file->entry >= 0) return true;
  *failure = Worded(*file, "cannot create", err);
  if (err != EEXIST) return false;  // only our own names are tried
  static char text[kPlatformPathCap + 64];
  static char first[kPlatformPathCap];
  TempName(first, file->target, 1);
  std::snprintf(text, sizeof text, "its temporary names %s to -%d are all taken", first,
                kPendingTries);
  failure->syserr = 0;
  failure->systext = text;
  return false;
}

Failure PendingWriteFailure(const PendingFile& file, int err) {
  Failure f = Worded(file, "cannot write", err);
  f.note = "nothing was changed";
  return f;
}

bool PendingClose(PendingFile* file, int writeerr, Failure* failure) {
  const int closeerr = CloseEntry(file->entry);
  file->stream = nullptr;
  if (writeerr == 0 && closeerr == 0) return true;
  *failure = PendingWriteFailure(*file, writeerr != 0 ? writeerr : closeerr);
  return false;
}

bool PendingCommit(PendingFile* file, Failure* failure) {
  const char* why = CommitEntry(file->entry, file->target);
  if (why == nullptr) return true;
  *failure = Worded(*file, "cannot replace", 0);
  failure->systext = why;
  failure->resultfile = table[file->entry].name;
  LeaveEntry(file->entry);
  return false;
}

bool PendingFinish(PendingFile* file, int writeerr, Failure* failure) {
  return PendingClose(file, writeerr, failure) && PendingCommit(file, failure);
}

int PendingRemoveTarget(const PendingFile& file) { return RemoveFile(file.target); }

void PendingDiscardAll() {
  PlatformDeferInterrupts();
  for (Entry& e : table) {
    if (IsFree(e)) continue;
    if (e.stream != nullptr) std::fclose(e.stream);
    if (!e.leave) RemoveFile(e.name);
    Forget(&e);
  }
  PlatformAllowInterrupts();
}

#if defined(_WIN32)
/* === Windows === */
namespace {

uint32_t ProcessId() { return GetCurrentProcessId(); }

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

// CREATE_NEW fails on any existing name, a link included: nothing is
// followed. Windows keeps no permission bits beyond the read-only attribute,
// which a writable target does not have: there is nothing to copy. The wide
// name is kept in the entry for the interrupt handler.
FILE* OpenExclusive(const char* name, const char*, Entry* entry, int* err) {
  if (!WidePathOf(name, &entry->widename)) {
    *err = ErrnoOf(GetLastError());
    return nullptr;
  }
  const wchar_t* wide = entry->widename.text;
  HANDLE h = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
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
    DeleteFileW(wide);
    return nullptr;
  }
  entry->handle = h;
  return file;
}

// Each call converts its names into buffers of its own: 64 KiB each, so static.
const char* MoveOver(const char* from, const char* to) {
  static WidePath widefrom, wideto;
  if (WidePathOf(from, &widefrom) && WidePathOf(to, &wideto) &&
      MoveFileExW(widefrom.text, wideto.text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return nullptr;
  return WindowsErrorText(GetLastError());
}

int RemoveFile(const char* name) {
  static WidePath widename;
  if (!WidePathOf(name, &widename)) return ErrnoOf(GetLastError());
  return DeleteFileW(widename.text) ? 0 : ErrnoOf(GetLastError());
}

int TargetWritable(const char* target) {
  static WidePath widetarget;
  if (!WidePathOf(target, &widetarget)) return 0;  // creating its temporary name will say why
  const DWORD attributes = GetFileAttributesW(widetarget.text);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
}

}  // namespace

// Runs on the console handler's thread, which holds the table's lock: Windows
// deletes no file that is still open, so each handle is closed first.
void PendingRemoveOnInterrupt() {
  for (Entry& e : table) {
    if (IsFree(e) || e.leave) continue;
    if (e.handle != INVALID_HANDLE_VALUE) CloseHandle(e.handle);
    DeleteFileW(e.widename.text);
  }
}

#else
/* === POSIX === */
namespace {

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

// O_EXCL fails on any existing name, a dangling link included; O_NOFOLLOW
// says the same once more. A regular target's permission bits carry over, so
// replacing a file does not widen or narrow who may read it.
FILE* OpenExclusive(const char* name, const char* target, Entry*, int* err) {
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = errno;
    return nullptr;
  }
  struct stat old {};
  if (stat(target, &old) == 0 && S_ISREG(old.st_mode)) (void)fchmod(fd, old.st_mode & 0777);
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

int RemoveFile(const char* name) { return unlink(name) == 0 ? 0 : errno; }

int TargetWritable(const char* target) {
  if (access(target, W_OK) == 0) return 0;
  return errno == EACCES || errno == EROFS ? errno : 0;  // ENOENT: none yet
}

}  // namespace

// Runs in a signal handler, with the other interrupts deferred.
void PendingRemoveOnInterrupt() {
  for (const Entry& e : table)
    if (!IsFree(e) && !e.leave) unlink(e.name);
}
#endif
