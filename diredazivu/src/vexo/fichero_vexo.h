// CFicheroVexo: every record of one open drawing file, in file order,
// deleted records included.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexo/codec.h"
#include "vexo/entidad.h"

class CFicheroVexo {
 public:
  CFicheroVexo() = default;
  ~CFicheroVexo();
  CFicheroVexo(const CFicheroVexo&) = delete;
  CFicheroVexo& operator=(const CFicheroVexo&) = delete;

  // Opens the file for reading and writing (never creating it) and loads
  // every record from offset 0 until one is refused or the file ends. False
  // only when the file cannot be opened; Danado tells whether loading
  // stopped short of a clean end.
  bool Abre(const std::string& ruta);
  // Frees the entities and closes the file.
  void Cierra();
  // Index of the first entity with this offset, -1 when none.
  int BuscaOffset(int32_t offset) const;
  // Opens the source as Abre does (kept open until Cierra) and writes every
  // live record of it that loads, as Anade writes it, to a new target file.
  // False when either file cannot be opened or written, or both name the
  // same file.
  bool CopiaActivas(const std::string& origen, const std::string& destino);

  // The last load stopped at a record it refused before the end of the file,
  // or the file ended inside a record. Anything appended to such a file
  // would not be found by a reader (or read as the cut record's missing
  // part), so editors refuse to write into it.
  bool Danado() const { return fin_.damaged(); }
  // Where and why the last load stopped.
  const vexo::LoadEnd& FinDeCarga() const { return fin_; }

  std::vector<std::unique_ptr<CEntidad>> entidades;
  std::string ruta;
  int descriptor = -1;

 private:
  bool AbreDescriptor(const std::string& ruta_dada);
  // Reads the file in large blocks and decodes it record by record; each
  // loaded entity goes to `usa`.
  template <typename Usa>
  void Carga(Usa&& usa);

  vexo::LoadEnd fin_;
  std::vector<int32_t> offsets_de_carga_;  // offsets as loaded, ascending
};
