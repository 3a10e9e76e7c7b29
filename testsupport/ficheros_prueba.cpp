// Preloaded (LD_PRELOAD) into a test's own child process, in place of the C
// library's calls that change files: open/openat that create, write, fsync,
// rename/renameat/renameat2, link/linkat, unlink/unlinkat, and flock. The
// test reaches it through dlsym (testsupport/ficheros_prueba.h):
//  - features: a folder without hard links (link/linkat fail with EPERM, as
//    on FAT), without unnamed files (O_TMPFILE fails with EOPNOTSUPP),
//    without renameat2 (EINVAL) or without locks (flock fails with
//    EOPNOTSUPP);
//  - numbering: once armed, every call above that changes a file (flock
//    aside) counts, and the process kills itself (SIGKILL) right before the
//    call numbered `mata_antes`, so that a copy killed between two of its
//    writes is one of the cases; syncs are counted but not made.
// Disarmed (the default) every call is the C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

int rasgos = 0;       // what the folder lacks: FicherosPrueba bits
long mata_antes = 0;  // 0: no kill
long cuenta = 0;
bool armado = false;

constexpr int kSinEnlaces = 1, kSinTmpfile = 2, kSinRenameat2 = 4, kSinBloqueos = 8;

template <typename Funcion>
Funcion real(const char* nombre) {
  return reinterpret_cast<Funcion>(dlsym(RTLD_NEXT, nombre));
}

void cuenta_una() {
  if (!armado) return;
  if (++cuenta == mata_antes) ::kill(::getpid(), SIGKILL);
}

bool crea(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

int modo_de(int flags, va_list& args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

bool sin(int rasgo, int error) {
  if ((rasgos & rasgo) == 0) return false;
  errno = error;
  return true;
}

// False (errno set) when an open must fail as the folder has it; counts
// one that creates.
bool puede_abrir(int flags) {
  if ((flags & O_TMPFILE) == O_TMPFILE && sin(kSinTmpfile, EOPNOTSUPP)) return false;
  if (crea(flags)) cuenta_una();
  return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ficheros_prueba_arma(int sin_rasgos, long antes_de) {
  rasgos = sin_rasgos;
  mata_antes = antes_de;
  cuenta = 0;
  armado = true;
}

__attribute__((visibility("default"))) long ficheros_prueba_cuenta() { return cuenta; }

using Abre = int (*)(const char*, int, ...);
using AbreEn = int (*)(int, const char*, int, ...);

__attribute__((visibility("default"))) int open(const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int modo = modo_de(flags, args);
  va_end(args);
  return puede_abrir(flags) ? real<Abre>("open")(ruta, flags, modo) : -1;
}

__attribute__((visibility("default"))) int open64(const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int modo = modo_de(flags, args);
  va_end(args);
  return puede_abrir(flags) ? real<Abre>("open64")(ruta, flags, modo) : -1;
}

__attribute__((visibility("default"))) int openat(int dir, const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int modo = modo_de(flags, args);
  va_end(args);
  return puede_abrir(flags) ? real<AbreEn>("openat")(dir, ruta, flags, modo) : -1;
}

__attribute__((visibility("default"))) int openat64(int dir, const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int modo = modo_de(flags, args);
  va_end(args);
  return puede_abrir(flags) ? real<AbreEn>("openat64")(dir, ruta, flags, modo) : -1;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* datos, size_t n) {
  if (fd > 2) cuenta_una();
  return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, datos, n);
}

// Once armed a sync is counted and not made: the cases are kills, not
// power losses, and the disk's syncs would make the table slow.
__attribute__((visibility("default"))) int fsync(int fd) {
  if (armado) {
    cuenta_una();
    return 0;
  }
  return real<int (*)(int)>("fsync")(fd);
}

__attribute__((visibility("default"))) int rename(const char* de, const char* a) {
  cuenta_una();
  return real<int (*)(const char*, const char*)>("rename")(de, a);
}

__attribute__((visibility("default"))) int renameat(int dir_de, const char* de, int dir_a, const char* a) {
  cuenta_una();
  return real<int (*)(int, const char*, int, const char*)>("renameat")(dir_de, de, dir_a, a);
}

__attribute__((visibility("default"))) int renameat2(int dir_de, const char* de, int dir_a, const char* a,
                                                     unsigned flags) {
  if (sin(kSinRenameat2, EINVAL)) return -1;
  cuenta_una();
  return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(dir_de, de, dir_a, a, flags);
}

__attribute__((visibility("default"))) int link(const char* de, const char* a) {
  if (sin(kSinEnlaces, EPERM)) return -1;
  cuenta_una();
  return real<int (*)(const char*, const char*)>("link")(de, a);
}

__attribute__((visibility("default"))) int linkat(int dir_de, const char* de, int dir_a, const char* a, int flags) {
  if (sin(kSinEnlaces, EPERM)) return -1;
  cuenta_una();
  return real<int (*)(int, const char*, int, const char*, int)>("linkat")(dir_de, de, dir_a, a, flags);
}

__attribute__((visibility("default"))) int unlink(const char* ruta) {
  cuenta_una();
  return real<int (*)(const char*)>("unlink")(ruta);
}

__attribute__((visibility("default"))) int unlinkat(int dir, const char* ruta, int flags) {
  cuenta_una();
  return real<int (*)(int, const char*, int)>("unlinkat")(dir, ruta, flags);
}

__attribute__((visibility("default"))) int flock(int fd, int operation) {
  if (sin(kSinBloqueos, EOPNOTSUPP)) return -1;
  return real<int (*)(int, int)>("flock")(fd, operation);
}

}  // extern "C"
