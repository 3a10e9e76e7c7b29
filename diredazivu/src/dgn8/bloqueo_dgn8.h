// CBloqueoDGN8: a map's DGN files held by one translation from the moment
// it opens their seeds until it has saved them, so that two translations of
// one map at once never both write them: a lock file beside the map's main
// DGN file (".<name>.bloqueo"), created holding its lock and removed when
// released. One a killed translation left (no live process holds its lock)
// is taken over. On a folder without a lock service the file records the
// process that holds it, and is held for as long as that process runs (or
// runs on another host): the rule of set journals (vfs::take_over_lock_file).
#pragma once
#include <string>

class CBloqueoDGN8 {
 public:
  enum class Resultado {
    tomado,   // held until Suelta
    en_uso,   // another live translation holds it
    fallido,  // it could not be created or locked (errno says why)
  };
  CBloqueoDGN8() = default;
  ~CBloqueoDGN8() { Suelta(); }
  CBloqueoDGN8(const CBloqueoDGN8&) = delete;
  CBloqueoDGN8& operator=(const CBloqueoDGN8&) = delete;

  // The lock of the map whose main DGN file is `ruta_dgn`.
  Resultado Toma(const std::string& ruta_dgn);
  // Removes the lock file, then lets the lock go.
  void Suelta();
  // The lock file's path (set by Toma).
  const std::string& Ruta() const { return ruta_; }
  // After en_uso on a folder without a lock service: who holds it and the
  // way out.
  const std::string& Quien() const { return quien_; }

 private:
  std::string ruta_;
  std::string quien_;
  int fd_ = -1;
};
