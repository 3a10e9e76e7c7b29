// The test side of ficheros_prueba.cpp, preloaded into a test's own child
// process (precarga.h with FICHEROS_PRUEBA_SO): what the folder lacks, and
// the numbered file call at which the process is killed or stopped.
#pragma once
#include <dlfcn.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

enum FicherosPrueba {
  kConTodo = 0,
  kSinEnlaces = 1,    // link/linkat: EPERM
  kSinTmpfile = 2,    // O_TMPFILE: EOPNOTSUPP
  kSinRenameat2 = 4,  // renameat2: EINVAL
  kSinModos = 8,      // chmod/fchmod/fchmodat: ENOSYS
};

enum CortePrueba {
  kMataAntes = 0,    // SIGKILL before the call
  kMataDespues = 1,  // SIGKILL once the call is made
  kParaAntes = 2,    // SIGSTOP before the call, which is made once continued
};

// From now on the calls that change a file whose path holds `ruta` (any
// file when null) count from 1, and at call `cortar_en` (0: never) the
// process is cut as `como` says.
inline void ficheros_prueba_arma(int sin_rasgos, long cortar_en, CortePrueba como = kMataAntes,
                                 const char* ruta = nullptr) {
  using Arma = void (*)(int, long, int, const char*);
  reinterpret_cast<Arma>(dlsym(RTLD_DEFAULT, "ficheros_prueba_arma"))(sin_rasgos, cortar_en, como, ruta);
}

// The calls counted since the last ficheros_prueba_arma.
inline long ficheros_prueba_cuenta() {
  using Cuenta = long (*)();
  return reinterpret_cast<Cuenta>(dlsym(RTLD_DEFAULT, "ficheros_prueba_cuenta"))();
}

// The folders whose path holds the armed part opened for listing (opendir,
// fdopendir) since the last ficheros_prueba_arma.
inline long ficheros_prueba_listados() {
  using Listados = long (*)();
  return reinterpret_cast<Listados>(dlsym(RTLD_DEFAULT, "ficheros_prueba_listados"))();
}

// The calls counted since the last ficheros_prueba_arma, a line each, in
// order: on a descriptor "<call> @<inode> <path>" ("write", "ftruncate",
// and "fsync", "fdatasync", "syncfs" of a file or a folder); "rename
// @<inode> <from> <to>" (the inode of the file renamed); "crea <path>",
// "link <from> <to>", "unlink <path>".
inline std::string ficheros_prueba_registro() {
  using Registro = const char* (*)();
  return reinterpret_cast<Registro>(dlsym(RTLD_DEFAULT, "ficheros_prueba_registro"))();
}

// What a power loss could undo, from the record of a run's file calls
// (ficheros_prueba_registro) since it was armed: every rename into a
// target (a name without the leading dot of temporaries, asides and
// journals) whose file
// was not synced on its own after its last write (or, when the record
// shows no write of it, after it was armed), or whose folder is not synced
// after it.
inline std::string deshecho_por_un_corte(const std::string& record) {
  std::vector<std::vector<std::string>> calls;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    calls.emplace_back();
    for (std::string w; words >> w;) calls.back().push_back(w);
  }
  const auto is_sync = [](const std::vector<std::string>& c) { return c[0] == "fsync" || c[0] == "fdatasync"; };
  std::string undone;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto& c = calls[i];
    if (c.size() != 4 || c[0] != "rename" || std::filesystem::path(c[3]).filename().string()[0] == '.') continue;
    // The renamed file by its inode: its last write, then a sync of it.
    bool synced = false;
    for (std::size_t j = i; j-- > 0;) {
      if (calls[j].size() < 3 || calls[j][1] != c[1]) continue;
      if (is_sync(calls[j])) synced = true;
      if (calls[j][0] == "write" || calls[j][0] == "ftruncate") break;
    }
    bool named = false;
    for (std::size_t j = i + 1; j < calls.size() && !named; ++j) {
      named = calls[j].size() == 3 && is_sync(calls[j]) &&
              calls[j][2] == std::filesystem::path(c[3]).parent_path().string();
    }
    if (!synced) undone += "written after its sync: " + c[3] + "\n";
    if (!named) undone += "renamed in an unsynced folder: " + c[3] + "\n";
  }
  return undone;
}

}  // namespace testsupport
