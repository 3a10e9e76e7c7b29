// CFicheroVexo: every record of one open drawing file, in file order,
// deleted records included.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vexo/codec.h"
#include "vfs/paths.h"
#include "vexo/entidad.h"

class CFicheroVexo {
 public:
  CFicheroVexo() = default;
  ~CFicheroVexo();
  CFicheroVexo(const CFicheroVexo&) = delete;
  CFicheroVexo& operator=(const CFicheroVexo&) = delete;

  // Every opening below reads the drawing whole or refuses it: false when
  // the file cannot be opened (or is no regular file, or another editor
  // holds it: errno EWOULDBLOCK, see vfs::open_regular), and false when its
  // load stopped short of a clean end or the file changed while it was
  // read (Danado then holds, FinDeCarga says where and why, nothing stays
  // loaded or open). A caller can therefore never take part of a drawing
  // for the whole; only AbreParaReparar loads the part that reads.
  //
  // Opens the file for reading and writing (never creating it) and loads
  // every record from offset 0. The file stays locked against other editors
  // until Cierra.
  bool Abre(const std::string& ruta);
  // As Abre, read-only: for callers that never change the drawing, so that
  // a drawing the user may only read can be read. Every write then fails.
  // Readers share the file's lock: an editor holding it is waited for by
  // none of them, the open is refused (errno EWOULDBLOCK).
  bool AbreParaLeer(const std::string& ruta);
  // As AbreParaLeer, beside `editor`, which holds a drawing open for an edit
  // in the same call: when the path names that same drawing, it is read
  // under the editor's lock instead of being refused by it.
  bool AbreParaLeerJuntoA(const std::string& ruta, const CFicheroVexo& editor);
  // As AbreParaLeer under the editors' exclusive lock: for a caller that
  // replaces the drawing whole with a new file, which keeps this object open
  // until the new file has taken the drawing's name.
  bool AbreParaReemplazar(const std::string& ruta);
  // As AbreParaLeer, but a damaged drawing is kept open with every record
  // loaded up to where its load stopped (Danado and FinDeCarga tell): for a
  // caller that exists to salvage or repair a damaged drawing, and only for
  // it. False only when the file cannot be opened.
  bool AbreParaReparar(const std::string& ruta);
  // Writes what Graba gathered, frees the entities and closes the file.
  void Cierra();
  // Drops what Graba and Reemplaza gathered: the file keeps what it holds.
  void Descarta();
  // Index of the first entity with this offset, -1 when none.
  int BuscaOffset(int32_t offset) const;
  // Opens the source as AbreParaLeer does (kept open until Cierra) and
  // writes every live record of it, as Anade writes it, to a new target file
  // that replaces the target once whole. False when either file cannot be
  // opened or written, both name the same file, or the source is damaged
  // (Danado; the target then keeps what it held).
  bool CopiaActivas(const std::string& origen, const std::string& destino);

  // Rewrites an entity of this file in place as CEntidad::Graba does on the
  // descriptor, at the cost of a copy: while the file keeps the size and
  // modification time it had after the load (or after this object's own
  // writes), the stored record's kind and counts are those the load read,
  // and the rewritten records are gathered, neighbouring ones into one
  // write, until Vuelca (at the latest on Cierra). Anything else that writes
  // through the descriptor calls Vuelca before and AnotaEscritura after.
  // `actualiza` as for CEntidad::Graba.
  int Graba(CEntidad& entidad, bool actualiza = true);
  // The delete-and-append edit of CEntidad::Reemplaza (with the rows' codes
  // first, as ReemplazaConCodigos, when `filas` is given), gathered in the
  // same way: while the file is unchanged, the stored record's kind is the
  // one the load read; the changed records wait to be appended together at
  // the end of the file, and their stored records to be marked deleted,
  // until Vuelca.
  int Reemplaza(CEntidad& entidad, const std::vector<CFilaCodigo>* filas = nullptr);
  // The deletion of CEntidad::Borra, gathered in the same way: while the
  // file is unchanged, the stored record's kind is the one the load read and
  // its mark waits for Vuelca.
  int Borra(CEntidad& entidad);
  // Writes what Graba and Reemplaza gathered: the in-place rewrites, then
  // the appended records, then the deletion marks (so that a failed write
  // never loses an entity). False when a write failed (the rest is then
  // dropped).
  bool Vuelca();
  // From now on whatever Graba and Reemplaza gather waits for Vuelca, however
  // large it grows: for an edit whose report must be on the disk before the
  // drawing changes. A write that could not wait (the file changed under
  // this object, an entity whose stored record is not known) is refused as
  // a failed write.
  void RetieneEscrituras() { retiene_ = true; }
  // This object wrote through the descriptor: the file's size and
  // modification time are those it now has.
  void AnotaEscritura();

  // The last load stopped at a record it refused before the end of the file,
  // the file ended inside a record, a read failed, or the file changed
  // between its open and the end of the load (vexo::changed_between: it was
  // rewritten meanwhile, or another file was renamed over its name).
  // Anything appended to such a file would not be found by a reader (or read
  // as the cut record's missing part), and what was read is not the drawing:
  // every opening but AbreParaReparar refuses it.
  bool Danado() const { return fin_.damaged(); }
  // Where and why the last load stopped.
  const vexo::LoadEnd& FinDeCarga() const { return fin_; }

  // What opening the drawing has for a log (see abre_dibujo) goes into
  // the run's `avisos` from now on (null: on the console).
  void AvisaEn(vfs::Notices* avisos) { avisos_ = avisos; }

  std::vector<std::unique_ptr<CEntidad>> entidades;
  std::string ruta;
  int descriptor = -1;

 private:
  bool AbreDescriptor(const std::string& ruta_dada, vfs::Access acceso);
  // Loads the drawing opened under `acceso`; a damaged one is refused
  // (closed, false) unless `parte` asks for the part that reads.
  bool AbreYCarga(const std::string& ruta_dada, vfs::Access acceso, bool parte = false);
  // Reads the file in large blocks and decodes it record by record, the
  // points held through `asignador`; each loaded entity goes to `usa`.
  template <typename Usa>
  void Carga(const AsignadorPuntos<vexo::Point>& asignador, Usa&& usa);

  // The file its name gives is still the one noted last, with the same size
  // and modification time (vexo::changed_between).
  bool SinCambios();
  // The stamp of the file the drawing's name gives now.
  vexo::FileStamp EstadoDelNombre() const;

  vexo::LoadEnd fin_;
  vfs::Notices* avisos_ = nullptr;
  std::vector<int32_t> offsets_de_carga_;  // offsets as loaded, ascending

  // What Graba knows of the file: its stamp as noted after the load or this
  // object's last write; whether it was checked since.
  bool conocido_ = false;
  bool comprobado_ = false;
  vexo::FileStamp anotado_;
  // Rewrites gathered by Graba: their bytes one after another, and the runs
  // of neighbouring records they form (file offset, length).
  std::vector<unsigned char> pendiente_;
  std::vector<std::pair<int64_t, std::size_t>> tramos_;
  // Records gathered by Reemplaza: to append, one after another; offsets of
  // the stored ones to mark deleted.
  std::vector<unsigned char> anexos_;
  std::vector<int64_t> borrados_;
  bool retiene_ = false;

  bool EscribeTramos();
  bool EscribeAnexos();
  bool MarcaBorrados();
  // Writes what is gathered once it passes this size.
  static constexpr std::size_t kBloque = std::size_t{4} << 20;
};

// Opens a drawing through vfs::open_regular under the lock `acceso` asks
// for, saying on the console when another editor holds it (the open is
// refused, errno EWOULDBLOCK). A drawing opened without its lock (a folder
// without locks) is said in the run's `avisos`, for its log; a caller
// without them (a tool whose log is the console) has it on the console.
int abre_dibujo(const std::string& ruta, vfs::Access acceso, vfs::Notices* avisos = nullptr);

// The code form of the drawing's job, read from the main codes of its live
// records.
vexo::CodeForm forma_de_codigos(const CFicheroVexo& fichero);
