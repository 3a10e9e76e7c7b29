// CEntidad: one record of a drawing file in memory (header, points, links),
// with its reader and writers and the operations on its codes, links and
// text. Records are encoded and decoded by the drawing-file codec.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexo/almacen_puntos.h"
#include "vexo/codec.h"
#include "vexo/enlace.h"
#include "vexo/fila_codigo.h"

// Results of Graba, Borra, Anade and the replacing writers.
enum ResultadoGrabacion : int {
  kGrabado = 0,
  kRegistroIlegible = 1,     // the stored record's first 12 bytes could not be read
  kOtroNumeroDePuntos = 2,   // stored point count differs: not rewritten in place
  kOtroNumeroDeEnlaces = 3,  // stored link count differs
  kNiLineaNiTexto = 4,       // stored record is neither 'C' nor 'T'
  kFueraDeFormato = 5,       // the entity does not fit the format: nothing written
  kFalloDeEscritura = 8,     // the system refused the write
};

class CEntidad {
 public:
  // Status '=', no point, no link, offset -1.
  CEntidad();
  // The same, its points held through this allocator (a loaded file's store).
  explicit CEntidad(const AsignadorPuntos<vexo::Point>& asignador);
  // Header copied with status '='; links copied whole (the header's link
  // count is kept); a line keeps each point that differs from the last kept
  // one, a text the header's point count of points, other kinds no point.
  // Then Actualiza with the date stamp.
  CEntidad(const vexo::Header& cabecera, std::span<const vexo::Point> puntos,
           std::span<const CEnlace> enlaces);
  virtual ~CEntidad();
  CEntidad(CEntidad&&) = default;
  CEntidad& operator=(CEntidad&&) = default;
  CEntidad& operator=(const CEntidad&) = delete;

  // Deep copy (children included) with offset -1.
  std::unique_ptr<CEntidad> Clona() const;

  // ---- reading and writing ----
  // Reads the record at the descriptor's position (results of vexo::ReadResult).
  int Lee(int fd);
  // The same on a file loaded in memory; `info` (when given) tells where it ends.
  int LeeDe(std::span<const unsigned char> datos, std::size_t offset,
            vexo::ReadInfo* info = nullptr);
  // Recomputes the extents and, for texts, trims the text and sets the point
  // count; with `sello` also date-stamps a line.
  virtual void Actualiza(bool sello);
  // Rewrites the stored record in place (same kind and counts) or appends the
  // entity when its offset is -1, recording the new offset. Without
  // `actualiza` nothing is recomputed first (Actualiza): for an edit of the
  // codes alone, which leaves every other byte as it was loaded.
  int Graba(int fd, bool actualiza = true);
  // The steps of an in-place Graba for a writer that gathers its writes:
  // the entity made ready (Actualiza, CabeEnFormato: kGrabado or
  // kFueraDeFormato); the stored record's kind and counts as this entity
  // last loaded or wrote them at its offset (false when not known); the
  // check of the entity against them (kGrabado or the refusal); the record's
  // bytes appended to `salida`, now known to be the stored ones.
  int PreparaGrabacion(bool actualiza = true);
  bool GuardadoConocido(vexo::Header& guardado) const;
  int ComparaConGuardado(const vexo::Header& guardado) const;
  void CodificaComoGuardado(std::vector<unsigned char>& salida);
  // The stored record at the offset now has this entity's kind and counts
  // (it was just loaded or written).
  void AnotaGuardado();
  // Appends the whole record at the end of the file; the offset is kept.
  int Anade(int fd);
  // Marks the stored record deleted (its first 12 bytes only); offset -1.
  int Borra(int fd);
  // Rebuilds the codes from the rows (PonCodigos), then appends.
  int AnadeConCodigos(int fd, const std::vector<CFilaCodigo>& filas);
  // The delete-and-append edit: checks that the changed entity can be
  // written and that the stored record is a line or a text, appends the
  // entity live and marks the stored record deleted with Borra (its first 12
  // bytes only). A refusal writes nothing and changes nothing.
  int Reemplaza(int fd);
  // The same, the codes rebuilt from the rows first (AnadeConCodigos).
  int ReemplazaConCodigos(int fd, const std::vector<CFilaCodigo>& filas);
  // The steps of a delete-and-append edit for a writer that gathers its
  // writes: Actualiza and the check that the changed entity (live, with the
  // rows' codes when given) can be written (kGrabado or kFueraDeFormato,
  // nothing else changed); then the entity made live, its codes rebuilt,
  // and its record appended to `salida`. The offset is kept.
  int CompruebaReemplazo(const std::vector<CFilaCodigo>* filas);
  void CodificaReemplazo(const std::vector<CFilaCodigo>* filas, std::vector<unsigned char>& salida);
  // The entity can be written as a record that the reader accepts: kind
  // 'A', 'C' or 'T', 1-15000 points, links and points held as counted.
  bool CabeEnFormato() const;

  // ---- codes, links and text ----
  bool MismoCodigo(const CEntidad& otra) const;
  bool TieneCodigo(int32_t codigo) const;
  bool CumpleCodigo(const char* patron) const;
  int BuscaCodigoEnLista(const std::vector<int32_t>& codigos) const;
  bool TieneEnlace(int16_t tabla, int32_t mslink) const;
  bool TieneTabla(int tabla) const;
  // The text of a text entity; nothing for other kinds.
  std::optional<std::string> DameTexto() const;

  void OrdenaEnlaces();
  bool MismosEnlaces(CEntidad& otra);
  bool MismosAtributos(CEntidad& otra);
  bool MismosCodigosSecundarios(const CEntidad& otra) const;

  // False, nothing changed, when the entity already has the code, the code
  // has more than 6 characters or the entity already holds 255 links. A
  // code given as a number is written in the job's form (in a mixed
  // drawing, the form of the entity's main code).
  bool AnadeCodigoSecundario(int32_t codigo, vexo::CodeForm forma);
  bool AnadeCodigoSecundario(std::string_view codigo);
  bool AnadeEnlace(int16_t tabla, int32_t mslink);
  int DameCodigos(std::vector<CFilaCodigo>& filas) const;
  // Link count; -1 (nothing changed) when a kept row has a code of more than
  // 6 characters or a table outside 16 bits, or the links would pass 255.
  int PonCodigos(const std::vector<CFilaCodigo>& filas);
  // Only for texts; false (nothing changed) for a text that no record holds.
  bool PonTexto(std::string_view texto);

  // ---- geometry ----
  void Invierte();
  double Longitud() const;

  // ---- small accessors ----
  char Tipo() const { return cabecera.kind; }
  char Estado() const { return cabecera.status; }
  bool Viva() const { return cabecera.status == vexo::kStatusLive; }
  std::string Codigo() const { return vexo::code_text(cabecera); }
  int NumPuntos() const { return cabecera.point_count; }
  int NumEnlaces() const { return cabecera.link_count; }
  // The record's links: the first link-count entries.
  std::span<const CEnlace> Enlaces() const;

  vexo::Header cabecera;
  PuntosVexo puntos;
  std::vector<CEnlace> enlaces;
  int32_t offset = -1;
  std::vector<std::unique_ptr<CEntidad>> hijos;

 protected:
  CEntidad(const CEntidad& otra);  // deep, for Clona

 private:
  void CodificaEn(std::vector<unsigned char>& salida) const;
  int AnadeSinActualizar(int fd);
  int ReemplazaEn(int fd, const std::vector<CFilaCodigo>* filas);
  // kGrabado when there is no stored record or it can be marked deleted.
  int CompruebaGuardado(int fd) const;
  // Reads the stored record's first 12 bytes and checks that it is a line
  // or a text.
  int LeeBloqueEstado(int fd, unsigned char* guardado) const;
  bool AnadeEnlaceSiCabe(int16_t tabla, int32_t mslink, std::string_view codigo);

  // The stored record's kind and counts at guardado_offset_ as loaded or
  // last written by this entity (-1: none known).
  int32_t guardado_offset_ = -1;
  char guardado_tipo_ = 0;
  uint8_t guardado_enlaces_ = 0;
  uint16_t guardado_puntos_ = 0;
};
