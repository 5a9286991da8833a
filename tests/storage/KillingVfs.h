// KillingVfs: an SQLite file layer for kill tests. It passes everything to the real one and, once
// armed, kills its own process with SIGKILL just before the N-th write, sync or truncate, so a
// test can stop a change at every point where it touches the disk: after some of its writes have
// reached the file and before the rest. Header-only; needs SQLite. Use it in a forked child only.
#pragma once

#include <sqlite3.h>

#include <csignal>
#include <cstring>

namespace killingvfs {

struct State {
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
  sqlite3_io_methods methods{};
  int armedAt = 0;  // 0: not armed; otherwise the disk operation that dies (1 = the first)
  int seen = 0;     // disk operations since arming
};

inline State& S() {
  static State state;
  return state;
}

// Our file: the real file's state follows this header in the same allocation.
struct File {
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }

// Counts one disk operation; dies on the armed one.
inline void Touch() {
  State& s = S();
  if (s.armedAt > 0 && ++s.seen >= s.armedAt) ::raise(SIGKILL);
}

inline int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
inline int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  Touch();
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Touch();
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
inline int Sync(sqlite3_file* f, int flags) {
  Touch();
  return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
inline int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
inline int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
inline int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
inline int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
inline int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
inline void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
// No memory-mapped reads: every page goes through Read.
inline int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
inline int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  State& s = S();
  File* file = reinterpret_cast<File*>(f);
  file->base.pMethods = nullptr;
  int rc = s.real->xOpen(s.real, name, file->real(), flags, outFlags);
  if (file->real()->pMethods) file->base.pMethods = &s.methods;
  return rc;
}

// Makes the killing layer SQLite's default for every database opened from now on.
inline void Install() {
  State& s = S();
  if (s.real) return;
  s.real = sqlite3_vfs_find(nullptr);
  s.vfs = *s.real;
  s.vfs.iVersion = s.real->iVersion;
  s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
  s.vfs.zName = "killing";
  s.vfs.pNext = nullptr;
  s.vfs.xOpen = Open;
  s.methods = sqlite3_io_methods{3,
                                 Close,
                                 Read,
                                 Write,
                                 Truncate,
                                 Sync,
                                 FileSize,
                                 Lock,
                                 Unlock,
                                 CheckReservedLock,
                                 FileControl,
                                 SectorSize,
                                 DeviceCharacteristics,
                                 ShmMap,
                                 ShmLock,
                                 ShmBarrier,
                                 ShmUnmap,
                                 Fetch,
                                 Unfetch};
  sqlite3_vfs_register(&s.vfs, 1);
}

// From now on, die just before the n-th disk operation (n >= 1).
inline void Arm(int n) {
  S().seen = 0;
  S().armedAt = n;
}
inline void Disarm() { S().armedAt = 0; }

}  // namespace killingvfs
