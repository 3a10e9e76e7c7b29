// Drawing: an ordered container owning copies of polylines and texts, with
// its precision, extents, counts by kind and sort state; file output,
// selection, merging and sorting.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data_semilla.h"
#include "linea.h"
#include "mensajes.h"
#include "objeto_fichero.h"
#include "texto.h"
#include "vexo_tab.h"

namespace Nodera {

template <class T>
class TESALIN_API CDibujo : public CObjetoFichero {
 public:
  using Otro = GemeloDe<T>;

  // Comparison of Sort: key 1 plan length, 2 area, 3 heights, 4 first link,
  // any other the entities' own order (their boxes).
  class TESALIN_API COrdena {
   public:
    COrdena(int clave, bool ascendente) : clave_(clave), ascendente_(ascendente) {}
    virtual ~COrdena();
    bool operator()(const CEntidadVexo<T>* a, const CEntidadVexo<T>* b) const;

   private:
    int clave_;
    bool ascendente_;
  };

  // Without a precision object the drawing makes and owns one: 2 decimals
  // for the int twin, 0 for the double twin.
  explicit CDibujo(const CDataSemilla* semilla = nullptr);
  CDibujo(const CDibujo& otro);
  CDibujo(const CDibujo<Otro>& otro);
  ~CDibujo() override;
  CDibujo& operator=(const CDibujo& otro);
  CDibujo& operator=(const CDibujo<Otro>& otro);
  using CObjetoFichero::operator=;

  // ---- entities --------------------------------------------------------------
  // Appends a copy; false for a line without points or an empty text. An
  // entity of the other twin is scaled by Precision().
  bool Inserta(const CLinea<int>& linea);
  // Takes over an allocated line, stored as Inserta would store a copy of it.
  bool Inserta(std::unique_ptr<CLinea<T>> linea);
  bool Inserta(const CLinea<double>& linea);
  bool Inserta(const CTexto<int>& texto);
  bool Inserta(const CTexto<double>& texto);
  bool Inserta(const CEntidadVexo<int>* entidad);
  bool Inserta(const CEntidadVexo<double>* entidad);
  // Replaces the entity at the index by a copy; false when out of range.
  bool Modifica(unsigned int i, const CLinea<int>& linea);
  bool Modifica(unsigned int i, const CLinea<double>& linea);
  bool Modifica(unsigned int i, const CTexto<int>& texto);
  bool Modifica(unsigned int i, const CTexto<double>& texto);
  CEntidadVexo<T>* operator[](unsigned int i) { return entidades_[i]; }
  const CEntidadVexo<T>* operator[](unsigned int i) const { return entidades_[i]; }

  // ---- counts and state ------------------------------------------------------
  unsigned int Cantidad() const { return total_; }
  unsigned int CantidadTotal() const { return total_; }
  unsigned int CantidadLineas() const { return lineas_; }
  unsigned int CantidadTextos() const { return textos_; }
  unsigned int CantidadPuntos() const { return puntos_; }
  unsigned int CantidadBorrados() const { return borrados_; }
  unsigned int CantidadTotalPuntosDeLineas() const;
  unsigned int HayOrden() const { return orden_; }
  short TipoPuntos() const { return tipo_puntos_; }

  // ---- precision, origin, extents -------------------------------------------
  double Precision() const;
  const CDataSemilla* Semilla() const { return semilla_; }
  // Uses the given precision without owning it; the one already in use
  // changes nothing.
  void SetSemilla(const CDataSemilla* semilla);
  void SetOrigen(const CPunto<int>& p);
  void SetOrigen(const CPunto<double>& p);
  CCoor3D<T> GetOrigen() const { return origen_; }
  // The extents in drawing units (the double drawing's times Precision()).
  CMaximas<int> GetMaximasInt() const;
  CMaximas<double> GetMaximasDouble() const override;
  // Extents in real units: of the stored extents, or with recalcula of the
  // live entities' boxes. The table is not consulted.
  CMaximas<double> GetMaximasDouble(bool recalcula, const CVexoTab* tabla) const;
  // Recounts and recomputes the extents from the entities.
  void CalculaMaximas();

  // ---- whole drawing ---------------------------------------------------------
  // Same counts and extents (the entities are not compared).
  bool operator==(const CDibujo& o) const;
  // Exchanges entities, counts and sort state; this drawing takes a copy of
  // the other's extents.
  void swap(CDibujo& otro);
  void Clear() override;
  // Removes every entity not live; returns how many.
  unsigned int Comprimir();

  // ---- file output -------------------------------------------------------------
  // Flavour 0 writes every polyline as drawing-file records; 2, 3, 4 and 46
  // create an empty text file, 6 copies the template. keep (conserva) appends
  // to an existing file; otherwise the file is replaced only once written
  // whole. 1, or 15059 when the file cannot be made, opened, written or
  // closed (the old file then stays as it was).
  int Write(const std::string& ruta, int, CTipoFichero tipo, int divide,
            const std::string& plantilla, const std::string&, int, int conserva, int) const;
  // Writes at the file's position; only flavour 0 writes. Returns 1; file
  // errors propagate.
  int Write(CFile* file, int, CTipoFichero tipo, int divide, const std::string&, int, int,
            int) const;

  // ---- selection and merging -------------------------------------------------
  // Entities (deleted ones too) whose code matches the pattern, texts exactly
  // when the pattern's kind is text.
  unsigned int CantidadCodigo(const CTipoDat& dat) const;
  // Copies the entities of exactly this kind, status and code into destino
  // (and with quita keeps only the others here). Returns 1.
  int SeleccionaEntidades(const CTipoDat& dat, CDibujo& destino, bool quita);
  void BorraCodigo(const CTipoDat& dat, bool comprime);
  // Appends copies of the other's entities, then sorts by key 0 if asked.
  int Suma(const CDibujo& otro, bool ordena, int);
  void GetVexoTab(CVexoTab& tabla) const;
  // Every polyline drops its repeated points (x, y, z).
  void BorraPuntosDobles();

  // ---- sorting, search, duplicates ----------------------------------------------
  void Sort(int clave, bool ascendente);
  // Index of an entity equal to the given one (a stored line may be found
  // reversed, and then stays reversed), or -1.
  int Busca(const CEntidadVexo<T>& entidad, bool ordena);
  // Marks later duplicates of live entities deleted (with ambas the earlier
  // one too), then compresses. Returns 1.
  int BuscaDuplicadas(bool ambas);
  int BorraDuplicadas(bool ordena, bool ambas);
  // Appends the end points of live open lines that no other end shares.
  void DameExtremos(std::vector<CPunto<T>>& extremos) const;

  // ---- crossings and network clean-up ---------------------------------------------
  // Inserts the crossings of the live lines (rules 0 and 1 act as 3, each
  // line keeping its own height); with corta every live line is replaced by
  // its pieces between crossings. With listadas the crossings are found as
  // IntersectaEnOrden lists them. Returns 1.
  int BuscaCortes(ZCorteLineas z, bool corta, unsigned int, short marca, bool listadas = false);
  // Splits off the loops of self-crossing lines as new closed lines with the
  // line's code, links and status; true when a loop was split off.
  bool AutoIntersecciones(int);
  // Keeps only the live lines that have a duplicate, each pair in turn.
  int BorraLineasNoDuplicadas();
  // Marks deleted, repeatedly, every live open line with a free end.
  void BorraLineasNoConexas();

  // ---- joining ------------------------------------------------------------------
  // Joins the lines whose ends meet in plan and whose codes match; where three
  // or four ends meet, regla3 and regla4 choose the pairs (0 none). The
  // absorbed lines leave deleted empty placeholders. Returns 1. A join that
  // fails is reported to `mensajes` (standard error without one).
  int Junta(int, int, bool, bool ordena, bool comprime, int regla4, int regla3, CMensajes* mensajes = nullptr);
  // Grows the line at the index by the lines that alone continue its start
  // or end (only those after it unless todas), step by step, and merges the
  // chain into one line with every chained line's links. The absorbed lines
  // stay in place, emptied and deleted. Returns 1.
  int JuntaSoloLaLinea(unsigned int indice, bool todas);
  // Joins line b onto line a at their nearest ends and marks b deleted; 1,
  // or 15065 for an index out of range, the same index twice, or a line
  // that is closed, deleted, not a line or shorter than two points.
  int JuntaEntidades(unsigned int a, unsigned int b);
  // Connects pairs of line ends of matching codes closer than the distance
  // (0: any), nearest first, each end once, then joins the drawing.
  void JuntaProximas(T distancia);

  // ---- clipping -------------------------------------------------------------------
  // Appends the pieces of the line inside (dentro) or outside every closed,
  // live line of the limits drawing; with borde, stretches on a ring's
  // boundary are kept. The pieces take the line's links and status.
  void CortaConLimite(const CDibujo& limites, const CLinea<T>& linea, bool dentro, bool borde);
  // Appends the text when its point is inside or on some ring (dentro), or
  // outside every ring (not dentro).
  void CortaConLimite(const CDibujo& limites, const CTexto<T>& texto, bool dentro);
  void CortaConLimite(const CLinea<T>& limite, const CLinea<T>& linea, bool dentro, bool borde);
  void CortaConLimite(const CLinea<T>& limite, const CTexto<T>& texto, bool dentro);
  // Clips every entity of the source drawing, deleted ones too. Returns 1.
  int CortaConLimite(const CLinea<T>& limite, const CDibujo& origen, bool dentro, bool borde);
  // Clips the live lines by the exterior ("LIMEXT") and interior ("LIMINT")
  // limit lines: inside keeps what is within an exterior limit and outside
  // the interior ones; outside keeps the rest.
  void CortaConCodigosDeLimite(const CDibujo& limites, const CDibujo& entidades, bool dentro);
  void CortaConCodigosDeLimite(const CDibujo& limites, const CLinea<T>& linea, bool dentro);
  void CortaConCodigosDeLimite(const CDibujo& limites, const CTexto<T>& texto, bool dentro);

 protected:
  bool Borra(unsigned int i);
  // Takes over an allocated entity and clears the pointer (kind counts are
  // the caller's). When the list cannot grow std::bad_alloc propagates, the
  // pointer stays and the caller still owns the entity.
  void InsertaPuntero(CEntidadVexo<T>*& entidad);
  CEntidadVexo<T>** begin() { return entidades_.data(); }
  bool EsDouble() const { return !std::is_same_v<T, int>; }

 private:
  // Takes the other's precision object (unless it is this one's), file
  // fields, entities, sort state, origin, second text and point type.
  template <class U>
  void CopiaDe(const CDibujo<U>& otro);
  // CopiaDe for a drawing being constructed: when it fails, what was copied
  // is released before the failure goes on.
  template <class U>
  void CopiaAlConstruir(const CDibujo<U>& otro);
  // Deletes the entities and the precision object the drawing owns.
  void Libera();
  void Cuenta(const CEntidadVexo<T>& e, int signo);
  template <class E>
  bool Guarda(std::unique_ptr<E> copia, bool inserta, unsigned int i);
  void TomaSemilla(const CDataSemilla* semilla, bool propia);
  // The point type after merging another drawing's, as Suma merges it.
  void MezclaTipoPuntos(short otro);
  int JuntaLineas(bool ordena, bool comprime, int regla4, int regla3, bool recupera, CMensajes* mensajes);

  const CDataSemilla* semilla_ = nullptr;
  CMaximas<T> maximas_;
  bool propia_ = false;
  CCoor3D<T> origen_;
  std::string texto2_;
  unsigned int orden_ = 0;
  std::vector<CEntidadVexo<T>*> entidades_;
  unsigned int lineas_ = 0;
  unsigned int textos_ = 0;
  unsigned int puntos_ = 0;
  unsigned int borrados_ = 0;
  unsigned int total_ = 0;
  short tipo_puntos_ = 0;

  template <class U>
  friend class CDibujo;
};

extern template class CDibujo<int>;
extern template class CDibujo<double>;

}  // namespace Nodera
