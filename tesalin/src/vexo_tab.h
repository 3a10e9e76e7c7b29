// Code table: entries identified by kind and code, each with a mnemonic,
// colour, width, style and visibility; and the built-in catalogues.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tipo_dat.h"

namespace Nodera {

class TESALIN_API CElementoVexoTab : public CTipoDat {
 public:
  // kind, code, red, green, blue, width, style, mnemonic, visible
  CElementoVexoTab(CTipoDat::CTipoEntidad tipo = CTipoDat::Grafico,
                   const std::string& codigo = "nuevo", int rojo = 70, int verde = 70,
                   int azul = 70, int grosor = 0, int estilo = 0,
                   const std::string& nemotecnico = "", int visible = 1);
  // Kind, status and code copied unchanged from the CTipoDat.
  CElementoVexoTab(const CTipoDat& dat, int rojo, int verde, int azul, int grosor, int estilo,
                   const std::string& nemotecnico, int visible);
  CElementoVexoTab(const CElementoVexoTab&) = default;
  CElementoVexoTab& operator=(const CElementoVexoTab&) = default;
  ~CElementoVexoTab() override;

  void SetColor(int rojo, int verde, int azul);
  void SetColor(unsigned long color) { color_ = static_cast<std::uint32_t>(color); }
  unsigned long GetColor() const { return color_; }
  // colour, style, width (the style before the width)
  void Modifica(unsigned long color, int estilo, int grosor);
  void Modifica(const CElementoVexoTab& otro) { *this = otro; }
  void SetNemotecnico(const std::string& nemotecnico) { nemotecnico_ = nemotecnico; }
  std::string GetNemotecnico() const { return nemotecnico_; }
  void SetEstilo(int estilo) { estilo_ = estilo < 0 ? 0 : estilo; }
  int GetEstilo() const { return estilo_; }
  void SetGrosor(int grosor) { grosor_ = grosor; }
  int GetGrosor() const { return grosor_; }
  void SetVisible(int visible) { visible_ = visible; }
  int EsVisible() const { return visible_; }

  // The 12-byte record prefix with no links and no points.
  void Write(CFile* file) const;

 private:
  std::string nemotecnico_;
  std::uint32_t color_;
  int grosor_;
  int estilo_;
  int visible_;
  bool reserva_ = false;  // spare flag, carried by copies only
};

class TESALIN_API CVexoTab {
 public:
  CVexoTab() = default;
  CVexoTab(const CVexoTab&) = default;
  ~CVexoTab();
  // Copies the other's entries and ordered flag; assigning a table to itself
  // keeps it unchanged.
  CVexoTab& operator=(const CVexoTab& otra);

  // Adds a live copy unless a live entry of the same code and kind stands in
  // the table; with ordenar the table is sorted afterwards.
  bool Inserta(const CElementoVexoTab& elemento, bool ordenar);
  // Appends a live copy; for a caller that already knows the table holds no
  // live entry of that code and kind.
  void Anade(const CElementoVexoTab& elemento);
  CElementoVexoTab& operator[](unsigned int i) { return elementos_[i]; }
  CElementoVexoTab operator[](unsigned int i) const { return elementos_[i]; }
  bool ModificaElemento(unsigned int i, unsigned long color, int estilo, int grosor, bool ordenar);
  bool ModificaElemento(unsigned int i, const CElementoVexoTab& elemento, bool ordenar);
  bool GetElemento(const std::string& codigo, CTipoDat::CTipoEntidad tipo,
                   CElementoVexoTab& salida) const;
  bool GetElemento(const CTipoDat& dat, CElementoVexoTab& salida) const;
  // First entry matching the code (patterns allowed) and kind; -1 when none.
  int Busca(const std::string& codigo, CTipoDat::CTipoEntidad tipo) const;
  // First entry with exactly the same code, kind and status; -1 when none.
  int Busca(const CElementoVexoTab& elemento) const;
  bool Borra(unsigned int primero, unsigned int ultimo);
  bool Borra(const std::string& codigo);
  void swap(CVexoTab& otra);
  void clear() { elementos_.clear(); }
  // Keeps the live entries, first of each code and kind, sorted.
  void Comprimir();
  void BorraTextos();
  void BorraLineas();
  unsigned int Cantidad() const { return static_cast<unsigned int>(elementos_.size()); }
  void Ordenar();
  bool HayOrden() const { return ordenado_; }

  void CargaCodigosPorDefecto();
  void CargaEcoPorDefecto();
  void CargaClasificacionesPorDefecto();

 private:
  void Ordena();

  bool ordenado_ = true;
  std::vector<CElementoVexoTab> elementos_;
};

}  // namespace Nodera
