// Preloaded (LD_PRELOAD) into a test's own child process, in place of the C
// library's calls that change files: open/openat that create, write, pwrite,
// fsync, fdatasync, syncfs, ftruncate, rename/renameat/renameat2, link/linkat and
// unlink/unlinkat. The test reaches it through dlsym
// (testsupport/ficheros_prueba.h):
//  - features: a folder without hard links (link/linkat fail with EPERM, as
//    on FAT), without unnamed files (O_TMPFILE fails with EOPNOTSUPP),
//    without renameat2 (EINVAL) or without modes (chmod, fchmod, fchmodat
//    fail with ENOSYS, as on FAT through FUSE); a folder without locks is
//    flock_prueba's;
//  - numbering: once armed, every call above that changes a file whose path
//    holds the armed part (any file when none; never descriptors 0 to 2)
//    counts from 1, and at call `operacion` the process kills itself
//    (SIGKILL) right before the call, right after it, or stops itself
//    (SIGSTOP) before it and makes the call once continued. Syncs counted
//    are not made: the cases are kills, not power losses, and the disk's
//    syncs would make the tables slow;
//  - listings: once armed, every folder opened for listing (opendir,
//    fdopendir) whose path holds the armed part is counted apart;
//  - record: once armed, every call counted is written down in order, one
//    line each ("<call> <path>", a rename "<call> <from> <to>"), so that a
//    test can tell what a power loss after any of them would leave.
// Disarmed (the default) every call is the C library's.
#include <dlfcn.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <string>
#include <sys/stat.h>

#include "interposicion.h"

namespace {

using interposicion::real;

constexpr int kSinEnlaces = 1, kSinTmpfile = 2, kSinRenameat2 = 4, kSinModos = 8;
constexpr int kMataAntes = 0, kMataDespues = 1, kParaAntes = 2;

bool armado = false;
int rasgos = 0;       // what the folder lacks: FicherosPrueba bits
long operacion = 0;   // 0: no cut
int modo = kMataAntes;
std::string parte;    // empty: every file
long cuenta = 0;
long listados = 0;  // folders opened for listing since armed
std::string registro;  // the calls counted since armed, a line each

bool sin(int rasgo, int error) {
  if ((rasgos & rasgo) == 0) return false;
  errno = error;
  return true;
}

bool tiene_parte(const std::string& ruta) { return ruta.find(parte) != std::string::npos; }

// The whole path of `ruta` as openat(dir, ruta) takes it.
std::string ruta_en(int dir, const char* ruta) {
  if (ruta == nullptr || ruta[0] == '/') return ruta == nullptr ? std::string() : std::string(ruta);
  char actual[4096];
  const std::string base =
      dir != AT_FDCWD ? interposicion::ruta_de(dir) : ::getcwd(actual, sizeof actual) ? actual : "";
  return base + "/" + ruta;
}

// "@<inode>" of the file a descriptor or a path names: a file made unnamed
// has no path of its own to tell it by.
std::string nodo_de(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? "@" + std::to_string(st.st_ino) : "@?";
}

std::string nodo_en(int dir, const char* ruta) {
  struct stat st;
  return ::fstatat(dir, ruta, &st, AT_SYMLINK_NOFOLLOW) == 0 ? "@" + std::to_string(st.st_ino) : "@?";
}

// The record's line of a call on a descriptor.
std::string linea_de(const char* que, int fd) {
  return std::string(que) + " " + nodo_de(fd) + " " + interposicion::ruta_de(fd);
}

bool cuenta_descriptor(int fd) {
  return armado && fd > 2 && (parte.empty() || tiene_parte(interposicion::ruta_de(fd)));
}

bool cuenta_ruta(int dir, const char* ruta) { return armado && (parte.empty() || tiene_parte(ruta_en(dir, ruta))); }

bool cuenta_rutas(int dir_de, const char* de, int dir_a, const char* a) {
  return armado && (parte.empty() || tiene_parte(ruta_en(dir_de, de)) || tiene_parte(ruta_en(dir_a, a)));
}

// Numbers a call that counts, writes it down and makes it, with the kill or
// stop due at it.
// `linea` gives the call's line of the record (only asked for when counted).
template <typename Llamada, typename Linea>
auto corta(bool cuenta_esta, Llamada llamada, Linea linea) {
  if (cuenta_esta) registro += linea() + "\n";
  const bool cortar = cuenta_esta && ++cuenta == operacion;
  if (cortar && modo != kMataDespues) ::raise(modo == kParaAntes ? SIGSTOP : SIGKILL);
  const auto resultado = llamada();
  if (cortar && modo == kMataDespues) ::raise(SIGKILL);
  return resultado;
}

bool crea(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

int modo_de(int flags, va_list& args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

using AbreEn = int (*)(int, const char*, int, ...);

// open/openat: fails as the folder has it, and counts one that creates.
int abre(AbreEn abre_real, int dir, const char* ruta, int flags, int permisos) {
  if ((flags & O_TMPFILE) == O_TMPFILE && sin(kSinTmpfile, EOPNOTSUPP)) return -1;
  return corta(crea(flags) && cuenta_ruta(dir, ruta), [&] { return abre_real(dir, ruta, flags, permisos); },
               [&] { return "crea " + ruta_en(dir, ruta); });
}

// A sync counted is not made.
int sincroniza(const char* nombre, int fd) {
  if (cuenta_descriptor(fd)) return corta(true, [] { return 0; }, [&] { return linea_de(nombre, fd); });
  return real<int (*)(int)>(nombre)(fd);
}

}  // namespace

#define VISIBLE extern "C" __attribute__((visibility("default")))

VISIBLE void ficheros_prueba_arma(int sin_rasgos, long cortar_en, int como, const char* ruta) {
  rasgos = sin_rasgos;
  operacion = cortar_en;
  modo = como;
  parte = ruta != nullptr ? ruta : "";
  cuenta = 0;
  listados = 0;
  registro.clear();
  armado = true;
}

VISIBLE long ficheros_prueba_cuenta() { return cuenta; }

VISIBLE long ficheros_prueba_listados() { return listados; }

VISIBLE const char* ficheros_prueba_registro() { return registro.c_str(); }

VISIBLE int fchmod(int fd, mode_t modo) {
  if (sin(kSinModos, ENOSYS)) return -1;
  return real<int (*)(int, mode_t)>("fchmod")(fd, modo);
}

VISIBLE int fchmodat(int dir, const char* ruta, mode_t modo, int flags) {
  if (sin(kSinModos, ENOSYS)) return -1;
  return real<int (*)(int, const char*, mode_t, int)>("fchmodat")(dir, ruta, modo, flags);
}

VISIBLE int chmod(const char* ruta, mode_t modo) {
  if (sin(kSinModos, ENOSYS)) return -1;
  return real<int (*)(const char*, mode_t)>("chmod")(ruta, modo);
}

VISIBLE DIR* opendir(const char* ruta) {
  if (armado && tiene_parte(ruta_en(AT_FDCWD, ruta))) ++listados;
  return real<DIR* (*)(const char*)>("opendir")(ruta);
}

VISIBLE DIR* fdopendir(int fd) {
  if (armado && tiene_parte(interposicion::ruta_de(fd))) ++listados;
  return real<DIR* (*)(int)>("fdopendir")(fd);
}

VISIBLE int open(const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int permisos = modo_de(flags, args);
  va_end(args);
  return abre(real<AbreEn>("openat"), AT_FDCWD, ruta, flags, permisos);
}

VISIBLE int open64(const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int permisos = modo_de(flags, args);
  va_end(args);
  return abre(real<AbreEn>("openat64"), AT_FDCWD, ruta, flags, permisos);
}

VISIBLE int openat(int dir, const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int permisos = modo_de(flags, args);
  va_end(args);
  return abre(real<AbreEn>("openat"), dir, ruta, flags, permisos);
}

VISIBLE int openat64(int dir, const char* ruta, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int permisos = modo_de(flags, args);
  va_end(args);
  return abre(real<AbreEn>("openat64"), dir, ruta, flags, permisos);
}

VISIBLE ssize_t write(int fd, const void* datos, size_t n) {
  return corta(
      cuenta_descriptor(fd), [&] { return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, datos, n); },
      [&] { return linea_de("write", fd); });
}

VISIBLE ssize_t pwrite(int fd, const void* datos, size_t n, off_t posicion) {
  return corta(
      cuenta_descriptor(fd),
      [&] { return real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, datos, n, posicion); }, 
      [&] { return linea_de("write", fd); });
}

VISIBLE ssize_t pwrite64(int fd, const void* datos, size_t n, off64_t posicion) {
  return corta(
      cuenta_descriptor(fd),
      [&] { return real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, datos, n, posicion); },
      [&] { return linea_de("write", fd); });
}

VISIBLE int fsync(int fd) { return sincroniza("fsync", fd); }

VISIBLE int fdatasync(int fd) { return sincroniza("fdatasync", fd); }

// Counted when the descriptor (a folder) lies in the armed part.
VISIBLE int syncfs(int fd) { return sincroniza("syncfs", fd); }

VISIBLE int ftruncate(int fd, off_t largo) {
  return corta(cuenta_descriptor(fd), [&] { return real<int (*)(int, off_t)>("ftruncate")(fd, largo); },
               [&] { return linea_de("ftruncate", fd); });
}

VISIBLE int ftruncate64(int fd, off64_t largo) {
  return corta(cuenta_descriptor(fd), [&] { return real<int (*)(int, off64_t)>("ftruncate64")(fd, largo); },
               [&] { return linea_de("ftruncate", fd); });
}

VISIBLE int rename(const char* de, const char* a) {
  return corta(cuenta_rutas(AT_FDCWD, de, AT_FDCWD, a),
               [&] { return real<int (*)(const char*, const char*)>("rename")(de, a); }, 
               [&] {
                 return "rename " + nodo_en(AT_FDCWD, de) + " " + ruta_en(AT_FDCWD, de) + " " + ruta_en(AT_FDCWD, a);
               });
}

VISIBLE int renameat(int dir_de, const char* de, int dir_a, const char* a) {
  return corta(
      cuenta_rutas(dir_de, de, dir_a, a),
      [&] { return real<int (*)(int, const char*, int, const char*)>("renameat")(dir_de, de, dir_a, a); }, 
      [&] { return "rename " + nodo_en(dir_de, de) + " " + ruta_en(dir_de, de) + " " + ruta_en(dir_a, a); });
}

VISIBLE int renameat2(int dir_de, const char* de, int dir_a, const char* a, unsigned flags) {
  if (sin(kSinRenameat2, EINVAL)) return -1;
  return corta(
      cuenta_rutas(dir_de, de, dir_a, a),
      [&] {
        return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(dir_de, de, dir_a, a, flags);
      },
      [&] { return "rename " + nodo_en(dir_de, de) + " " + ruta_en(dir_de, de) + " " + ruta_en(dir_a, a); });
}

VISIBLE int link(const char* de, const char* a) {
  if (sin(kSinEnlaces, EPERM)) return -1;
  return corta(cuenta_rutas(AT_FDCWD, de, AT_FDCWD, a),
               [&] { return real<int (*)(const char*, const char*)>("link")(de, a); },
               [&] { return "link " + ruta_en(AT_FDCWD, de) + " " + ruta_en(AT_FDCWD, a); });
}

VISIBLE int linkat(int dir_de, const char* de, int dir_a, const char* a, int flags) {
  if (sin(kSinEnlaces, EPERM)) return -1;
  return corta(
      cuenta_rutas(dir_de, de, dir_a, a),
      [&] { return real<int (*)(int, const char*, int, const char*, int)>("linkat")(dir_de, de, dir_a, a, flags); },
      [&] { return "link " + ruta_en(dir_de, de) + " " + ruta_en(dir_a, a); });
}

VISIBLE int unlink(const char* ruta) {
  return corta(cuenta_ruta(AT_FDCWD, ruta), [&] { return real<int (*)(const char*)>("unlink")(ruta); }, 
               [&] { return "unlink " + ruta_en(AT_FDCWD, ruta); });
}

VISIBLE int unlinkat(int dir, const char* ruta, int flags) {
  return corta(
      cuenta_ruta(dir, ruta), [&] { return real<int (*)(int, const char*, int)>("unlinkat")(dir, ruta, flags); },
      [&] { return "unlink " + ruta_en(dir, ruta); });
}
