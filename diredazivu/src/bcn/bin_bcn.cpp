// BinBCN: the BCN text set of one drawing file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bcn/bcn.h"
#include "bcn/bin_bcn.h"
#include "bd/filas_por_mslink.h"
#include "bd/tablas_bta.h"
#include "texto/texto_entrada.h"
#include "topologia/topologia.h"
#include "ulmeda/codec.h"
#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "utilidades/run_de_mapas.h"
#include "vexo/fichero_vexo.h"
#include "vfs/atomic_file.h"
#include "vfs/atomic_set.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

constexpr std::size_t kBloque = 24;
constexpr int32_t kCodigoTramoTipo2 = 100104;
constexpr int32_t kCodigoTextoRecinto = 110503;
constexpr int kFalloInterno = 9;
constexpr int kTramoNoEncontrado = 10;
constexpr int kValorFueraDeColumna = 11;
constexpr int kTablaSinConsulta = 12;
// The sheet was written, but a set a killed run left could not be put back
// whole: the log names the files left to the user.
constexpr int kJuegoAnteriorEnConflicto = 20;

enum class FormaHoja { mil_antiguo, mil_nuevo, cinco_mil };

// 0 with the sheet's form, or 901, 902, 903.
int comprueba_hoja(const std::string& nombre, FormaHoja& forma) {
  auto es = [&](std::size_t i, char c) { return i < nombre.size() && nombre[i] == c; };
  if (!es(0, 'E')) return 901;
  if (es(1, '1')) {
    forma = es(2, '-') && es(8, '-') && es(14, '-') ? FormaHoja::mil_antiguo : FormaHoja::mil_nuevo;
    return 0;
  }
  if (!es(1, '5')) return 902;
  if (!es(2, '-') || !es(7, '-') || !es(9, '-')) return 903;
  forma = FormaHoja::cinco_mil;
  return 0;
}

// The header's line 2 with the sheet number copied in; only characters that
// the name has are copied.
void pon_numero_hoja(std::string& linea, const std::string& nombre, FormaHoja forma) {
  auto copia = [&](std::size_t destino, std::size_t origen, std::size_t n) {
    for (std::size_t i = 0; i < n && origen + i < nombre.size(); ++i) linea[destino + i] = nombre[origen + i];
  };
  switch (forma) {
    case FormaHoja::cinco_mil: copia(0, 3, 4); copia(4, 7, 4); break;
    case FormaHoja::mil_nuevo: copia(0, 3, 4); copia(4, 8, 2); copia(6, 11, 2); break;
    case FormaHoja::mil_antiguo: copia(4, 15, 2); break;
  }
}

std::string a_24(std::string linea) {
  linea.resize(kBloque, ' ');
  return linea;
}

// A header-file line (UTF-8 when valid, else Windows-1252) in the set's
// code page, Windows-1252, cut or padded to 24 characters.
std::string linea_cabecera(std::string_view leida) {
  return a_24(vfs::utf8_to_cp1252(vfs::text_to_utf8(leida)));
}

// The text in blocks of 24 characters, the last one blank-padded, each with
// CR LF; an empty text is a bare CR LF.
std::string bloques(std::string_view texto) {
  if (texto.empty()) return "\r\n";
  std::string salida;
  for (std::size_t i = 0; i < texto.size(); i += kBloque) {
    salida += a_24(std::string(texto.substr(i, kBloque)));
    salida += "\r\n";
  }
  return salida;
}

// The entity carries the code as its main code or in any link record's code.
bool lleva_codigo(const CEntidad& e, int32_t codigo) {
  if (vexo::code_number(e.cabecera) == codigo) return true;
  return std::ranges::any_of(e.Enlaces(), [&](const CEnlace& l) {
    return !vexo::link_code_empty(l) && vexo::code_number(l) == codigo;
  });
}

std::size_t numero_bloques(std::string_view texto) { return (texto.size() + kBloque - 1) / kBloque; }

// An attribute value in blocks: a block that the value continues after
// holds 23 characters and '#'.
std::string bloques_continuados(std::string_view texto) {
  std::string salida;
  while (texto.size() > kBloque) {
    salida += std::string(texto.substr(0, kBloque - 1)) + "#\r\n";
    texto.remove_prefix(kBloque - 1);
  }
  return salida + bloques(texto);
}

// One output file written as raw bytes under a temporary name, which takes
// the output's name only when the set is renamed; a failed write is
// remembered.
struct Salida {
  static constexpr std::size_t kVolcado = 64 * 1024;
  std::unique_ptr<vfs::AtomicFile> f;
  std::string pendiente;
  bool fallo = false;
  bool Crea(const std::string& ruta, vfs::FolderNames& carpetas) {
    f = std::make_unique<vfs::AtomicFile>(ruta, &carpetas);
    return f->ok();
  }
  void Escribe(const std::string& bytes) {
    pendiente += bytes;
    if (pendiente.size() >= kVolcado) Vuelca();
  }
  void Vuelca() {
    if (!pendiente.empty() && !f->write(pendiente)) fallo = true;
    pendiente.clear();
  }
  // Every byte written and on the disk; false when a write or the sync failed.
  bool Sincroniza() {
    Vuelca();
    if (!fallo && !f->sync()) fallo = true;
    return !fallo;
  }
};

struct EntradaIndice {
  long numero = 0;
  int tipo = 1;
};

class TraduccionBCN {
 public:
  // `run`: what the run's maps share (attribute tables, folder listings).
  explicit TraduccionBCN(RunDeMapas& run) : run_(run), filas_(run.filas) {}
  ~TraduccionBCN() {
    if (log_errores.is_open()) log_errores.close();
  }
  int Ejecuta(const char* control);

 private:
  int EjecutaMapa(const char* control);
  // Writes what the run has for a log into this map's (on the console
  // while it is not open).
  void Avisa();
  void EscribeCabeceras(FormaHoja forma, vfs::LineReader& cabecera);
  void EscribeEntidades();
  int EscribeRecintos(int32_t borde, std::string ruta_topologia);
  // The attribute values of the entity's links to attribute tables.
  std::vector<std::string> Atributos(const CEntidad& e);
  std::optional<std::string> NombreTabla(int32_t tabla);
  std::string LineasAtributos(const std::vector<std::string>& valores) const;
  std::vector<vexo::Point> Esquinas(FormaHoja forma);
  bool EsMarco(const CEntidad& e) const;
  // The ring's references to lines of .lin; one not there is logged.
  std::vector<std::string> Referencias(const std::vector<int32_t>& referencias, int32_t borde, long superficie,
                                       int anillo);
  // The number in `ancho` zero-padded columns (with its sign when `signo`);
  // the first value that needs more is kept for the log.
  std::string Columnas(long valor, int ancho, const char* que, bool signo = false);
  // An output text built left to right, each piece after the one before
  // (chained calls are sequenced), so that the first value found too wide
  // is the leftmost one.
  struct Renglon {
    TraduccionBCN& t;
    std::string texto;
    Renglon& operator()(std::string_view pieza) {
      texto += pieza;
      return *this;
    }
    Renglon& operator()(long valor, int ancho, const char* que, bool signo = false) {
      texto += t.Columnas(valor, ancho, que, signo);
      return *this;
    }
  };
  Renglon R() { return {*this, {}}; }
  std::string LineaPunto(const vexo::Point& p);
  std::string LineaAngulo(const CEntidad& e);
  std::string Codigo(const std::string& codigo);
  int Confirma();

  std::string ruta_dibujo_, ruta_bd_, ruta_cabecera_, ruta_tabla_;
  std::string nombre_hoja_;
  ulmeda::Tabla tabla_;  // the translation table Ulmeda.TAB
  CFicheroVexo dibujo_;
  Salida sup_, lin_, pun_, txt_;
  std::unordered_map<int32_t, EntradaIndice> indice_lineas_;  // offset + 1
  std::unordered_map<int32_t, std::optional<std::string>> nombres_tabla_;
  CConexionBD atributos_;  // the attribute database
  RunDeMapas& run_;
  CFilasPorMslink& filas_;  // each attribute table without an index on mslink is read once a run
  vfs::CrlfWriter log_errores;  // the run's log (.BCN.err)
  long num_linea_ = 1, num_punto_ = 1, num_texto_ = 1, num_superficie_ = 1;
  bool tramo_no_encontrado_ = false;
  std::optional<std::string> fuera_de_columna_;
  // Attribute tables whose rows could not be queried (missing from the
  // database or unreadable): the entities linked to them lack their values.
  std::set<std::string> tablas_sin_consulta_;
  // A recovery of sets killed runs left gave files to the user (said in
  // the log): the run then ends with kJuegoAnteriorEnConflicto.
  bool en_conflicto_ = false;
};

std::string TraduccionBCN::Columnas(long valor, int ancho, const char* que, bool signo) {
  std::string texto = vfs::cformat(signo ? "%+0*ld" : "%0*ld", ancho, valor);
  if (texto.size() > static_cast<std::size_t>(ancho) && !fuera_de_columna_) {
    fuera_de_columna_ = vfs::cformat("Valor fuera de columna: %s = %ld no cabe en %d columnas\n", que, valor, ancho);
  }
  return texto;
}

// A code left-aligned in its 6 columns.
std::string TraduccionBCN::Codigo(const std::string& codigo) {
  if (codigo.size() > 6 && !fuera_de_columna_) {
    fuera_de_columna_ = vfs::cformat("Valor fuera de columna: codigo %s no cabe en 6 columnas\n", codigo.c_str());
  }
  return vfs::cformat("%-6s", codigo.c_str());
}

// Point line: " zzzzzzxxxxxxxxyyyyyyyyy" (z, x, y in drawing units).
std::string TraduccionBCN::LineaPunto(const vexo::Point& p) {
  return R()(" ")(p.z, 6, "z")(p.x, 8, "x")(p.y, 9, "y")("\r\n").texto;
}

std::string TraduccionBCN::LineaAngulo(const CEntidad& e) {
  return Columnas(static_cast<long>(e.cabecera.words[2] * 0.01), 3, "angulo") + "                     \r\n";
}

void TraduccionBCN::Avisa() {
  en_conflicto_ = AvisaEnRegistro(run_.avisos, log_errores) || en_conflicto_;
  run_.avisos.take();
}

int TraduccionBCN::Ejecuta(const char* control_ruta) {
  dibujo_.AvisaEn(&run_.avisos);
  const int r = EjecutaMapa(control_ruta);
  Avisa();
  return r;
}

int TraduccionBCN::EjecutaMapa(const char* control_ruta) {
  EntradaTexto control;
  if (control_ruta == nullptr || !control.abre(control_ruta)) return 8;
  const Campos& campos = control.campos();
  for (int i = 1; i <= 5; ++i) {
    const std::string primero = control.siguiente() ? campos[0] : "";
    if (i == 1) ruta_dibujo_ = primero;
    if (i == 2) ruta_bd_ = primero;
    if (i == 4) ruta_cabecera_ = primero;
    if (i == 5) ruta_tabla_ = primero;
  }
  std::vector<std::pair<int32_t, std::string>> bordes;
  while (control.siguiente()) {
    if (campos.size() < 1) continue;
    bordes.emplace_back(static_cast<int32_t>(std::atol(campos[0])), campos.size() > 1 ? campos[1] : "");
  }
  // No output may be one of the files the run reads: refused with the
  // status of the first such output, before anything is created.
  std::vector<std::string> entradas = {control_ruta, ruta_dibujo_, ruta_bd_, ruta_cabecera_, ruta_tabla_};
  for (const auto& borde : bordes) entradas.push_back(borde.second);
  const std::pair<const char*, int> salidas[] = {{".BCN.err", 1}, {".sup", 1}, {".lin", 4}, {".pun", 2}, {".txt", 3}};
  for (const auto& [extension, fallo] : salidas) {
    if (vfs::output_is_input({cambia_extension(ruta_dibujo_, extension)}, entradas, &run_.carpetas)) return fallo;
  }
  if (const std::string carpeta(vfs::directory_of(ruta_dibujo_)); run_.recuperadas.insert(carpeta).second)
    vfs::recover_sets(carpeta, run_.avisos);
  // Until the log is open, what the run has for it goes to the console (Ejecuta).
  if (!atributos_.Abre(ruta_bd_.c_str(), "Admin", "")) return 6;

  if (!log_errores.open(cambia_extension(ruta_dibujo_, ".BCN.err"), vfs::CrlfWriter::Mode::Truncate, &run_.carpetas))
    return 1;
  Avisa();
  if (!tabla_.carga(ruta_tabla_)) return 1001;
  for (const std::string& fila : tabla_.malformadas()) {
    log_errores.printf("Fila mal formada en la tabla (menos de 12 campos): %s\n", vfs::text_to_utf8(fila).c_str());
  }

  nombre_hoja_ = std::string(vfs::file_name(ruta_dibujo_));
  FormaHoja forma = FormaHoja::mil_nuevo;
  if (const int r = comprueba_hoja(nombre_hoja_, forma); r != 0) return r;
  const char* lineas_forma[] = {"Fichero=%s  Mil antiguo\n", "Fichero=%s  Mil nuevo\n", "Fichero=%s  5Mil \n"};
  log_errores.printf(lineas_forma[static_cast<int>(forma)], nombre_hoja_.c_str());

  // The drawing and the header file are opened, and every output is known
  // to be creatable, before any output is touched: a call that fails on
  // them leaves the files of an earlier run as they were.
  if (!dibujo_.AbreParaLeer(ruta_dibujo_)) {
    if (dibujo_.Danado()) {
      log_errores.write(aviso_dibujo_danado(ruta_dibujo_, dibujo_.FinDeCarga(), Rehuso::kNoSeTraduce));
    }
    return 5;
  }
  vfs::LineReader cabecera;
  if (!cabecera.open(ruta_cabecera_)) return 7;
  for (const auto& [extension, fallo] : salidas) {
    if (!vfs::creatable(cambia_extension(ruta_dibujo_, extension), &run_.carpetas)) return fallo;
  }
  if (!sup_.Crea(cambia_extension(ruta_dibujo_, ".sup"), run_.carpetas)) return 1;
  if (!lin_.Crea(cambia_extension(ruta_dibujo_, ".lin"), run_.carpetas)) return 4;
  if (!pun_.Crea(cambia_extension(ruta_dibujo_, ".pun"), run_.carpetas)) return 2;
  if (!txt_.Crea(cambia_extension(ruta_dibujo_, ".txt"), run_.carpetas)) return 3;
  EscribeCabeceras(forma, cabecera);

  EscribeEntidades();
  for (const auto& [borde, topologia] : bordes) {
    if (const int r = EscribeRecintos(borde, topologia); r != 0) return 100 + r;
  }
  if (fuera_de_columna_) {
    log_errores.write(*fuera_de_columna_);
    return kValorFueraDeColumna;
  }
  if (!tablas_sin_consulta_.empty()) {
    for (const std::string& tabla : tablas_sin_consulta_) {
      log_errores.write(texto_tabla_sin_consulta(atributos_, tabla, ruta_bd_) +
                        ": faltan los atributos de sus entidades y la hoja no se traduce\n");
    }
    return kTablaSinConsulta;
  }
  if (const int r = Confirma(); r != 0) return r;
  if (!log_errores.close()) return 1;
  if (tramo_no_encontrado_) return kTramoNoEncontrado;
  return en_conflicto_ ? kJuegoAnteriorEnConflicto : 0;
}

// The set takes the outputs' names only when all four are on the disk,
// renamed as one: a failure before leaves the earlier set, and a kill the
// earlier or the new one, or a journal the next run settles first.
int TraduccionBCN::Confirma() {
  const std::pair<Salida*, int> salidas[] = {{&lin_, 4}, {&pun_, 2}, {&txt_, 3}, {&sup_, 1}};
  std::vector<vfs::AtomicFile*> ficheros;
  for (const auto& [salida, fallo] : salidas) {
    if (!salida->Sincroniza()) return fallo;
    ficheros.push_back(salida->f.get());
  }
  const vfs::SetCommit hecho = vfs::commit_set(ficheros, run_.avisos);
  Avisa();
  if (hecho.status == vfs::SetStatus::committed) return 0;
  log_errores.write(vfs::commit_failure_line(hecho));
  return 1;
}

bool TraduccionBCN::EsMarco(const CEntidad& e) const {
  if (!e.Viva() || e.Tipo() != vexo::kKindLine) return false;
  const auto tipo = tabla_.tipo_grafico(e.Codigo());
  return tipo && *tipo == 0;
}

// The four sheet corners: of the union of the frame lines' extents for an
// old-form 1:1000 sheet, else the first four points of the first frame line
// with more than three points. Empty when there is no such frame.
std::vector<vexo::Point> TraduccionBCN::Esquinas(FormaHoja forma) {
  if (forma == FormaHoja::mil_antiguo) {
    std::optional<vexo::Extents> caja;
    for (const auto& e : dibujo_.entidades) {
      if (!EsMarco(*e)) continue;
      const vexo::Extents x = vexo::point_extents(e->puntos);
      if (!caja) {
        caja = x;
        continue;
      }
      caja->min_x = std::min(caja->min_x, x.min_x), caja->min_y = std::min(caja->min_y, x.min_y);
      caja->max_x = std::max(caja->max_x, x.max_x), caja->max_y = std::max(caja->max_y, x.max_y);
    }
    if (!caja) return {};
    return {{caja->min_x, caja->max_y, 0}, {caja->max_x, caja->max_y, 0},
            {caja->max_x, caja->min_y, 0}, {caja->min_x, caja->min_y, 0}};
  }
  for (const auto& e : dibujo_.entidades) {
    if (EsMarco(*e) && e->puntos.size() > 3) return {e->puntos.begin(), e->puntos.begin() + 4};
  }
  return {};
}

void TraduccionBCN::EscribeCabeceras(FormaHoja forma, vfs::LineReader& cabecera) {
  std::string comun_antes, linea2, comun_despues, linea;
  for (int n = 1; cabecera.next(linea); ++n) {
    if (n == 1) comun_antes = linea_cabecera(linea) + "\r\n";
    else if (n == 2) linea2 = linea_cabecera(linea);
    else comun_despues += linea_cabecera(linea) + "\r\n";
  }
  const bool hay_linea2 = !linea2.empty();
  if (hay_linea2) pon_numero_hoja(linea2, nombre_hoja_, forma);

  std::vector<vexo::Point> esquinas = Esquinas(forma);
  if (esquinas.empty()) {
    log_errores.write("No hay linea de marco de hoja: esquinas escritas como 0\n");
    esquinas.assign(4, vexo::Point{});
  }
  std::string lineas_esquinas;
  for (const vexo::Point& p : esquinas) {
    lineas_esquinas += R()("       ")(p.x, 8, "x de esquina")(p.y, 8, "y de esquina")("\r\n").texto;
  }

  const std::pair<Salida*, char> salidas[] = {{&sup_, 'S'}, {&lin_, 'L'}, {&pun_, 'P'}, {&txt_, 'T'}};
  for (const auto& [salida, letra] : salidas) {
    std::string bloque = comun_antes;
    if (hay_linea2) {
      std::string l2 = linea2;
      l2[kBloque - 1] = letra;
      bloque += l2 + "\r\n";
    }
    salida->Escribe(bloque + comun_despues + lineas_esquinas);
  }
}

std::optional<std::string> TraduccionBCN::NombreTabla(int32_t tabla) {
  const auto it = nombres_tabla_.find(tabla);
  if (it != nombres_tabla_.end()) return it->second;
  std::optional<std::string> nombre;
  jet::Recordset rs;
  const std::string texto = vfs::cformat("SELECT tablename FROM mscatalog WHERE entitynum=%d", tabla);
  if (atributos_.AbreConsulta("SELECT tablename FROM mscatalog WHERE entitynum=?", {jet::Value(tabla)}, rs,
                              texto) &&
      !rs.eof()) {
    nombre = rs.field(0).value.to_text();
  }
  nombres_tabla_.emplace(tabla, nombre);
  return nombre;
}

std::vector<std::string> TraduccionBCN::Atributos(const CEntidad& e) {
  std::vector<std::string> valores;
  for (const CEnlace& enlace : e.Enlaces()) {
    if (enlace.table <= 1) continue;
    const auto tabla = NombreTabla(enlace.table);
    if (!tabla) continue;
    jet::Recordset rs;
    const std::string texto = vfs::cformat("SELECT * FROM [%s] WHERE mslink=%d", tabla->c_str(), enlace.mslink);
    if (!filas_.AbreFila(atributos_, *tabla, "*", enlace.mslink, rs, texto)) {
      log_errores.printf("No se puede realizar la consulta: %s\n", texto.c_str());
      tablas_sin_consulta_.insert(*tabla);
      continue;
    }
    if (rs.eof()) {
      log_errores.printf("No existe el registro %d en la tabla %s\n", enlace.mslink, tabla->c_str());
      continue;
    }
    for (int i = 1; i < rs.field_count(); ++i) valores.push_back(vfs::utf8_to_cp1252(texto_campo(rs.field(i))));
  }
  return valores;
}

std::string TraduccionBCN::LineasAtributos(const std::vector<std::string>& valores) const {
  std::string salida;
  for (const std::string& v : valores) salida += bloques_continuados(v);
  return salida;
}

void TraduccionBCN::EscribeEntidades() {
  for (const auto& puntero : dibujo_.entidades) {
    const CEntidad& e = *puntero;
    if (!e.Viva()) continue;
    const std::string codigo = e.Codigo();
    const auto tipo = tabla_.tipo_grafico(codigo);
    if (!tipo) {
      log_errores.printf("Falta codigo %s en tabla\n", codigo.c_str());
      continue;
    }
    if (*tipo == 0 || e.puntos.empty()) continue;
    const std::string c = Codigo(codigo);
    if (e.Tipo() == vexo::kKindLine) {
      const auto valores = Atributos(e);
      const long k = static_cast<long>(valores.size());
      if (e.puntos.size() == 1) {
        pun_.Escribe(R()(c)(" ")(num_punto_++, 5, "numero de punto")("          ")(k, 2, "numero de atributos")(
                         "\r\n")(LineasAtributos(valores))(LineaPunto(e.puntos[0]))
                         .texto);
        continue;
      }
      Renglon registro = R()(c)(" ")(num_linea_, 5, "numero de linea")("001 ")(
          static_cast<long>(e.puntos.size()), 5, "numero de puntos")(" ")(k, 2, "numero de atributos")("\r\n")(
          LineasAtributos(valores));
      for (const vexo::Point& p : e.puntos) registro(LineaPunto(p));
      lin_.Escribe(registro.texto);
      indice_lineas_[e.offset + 1] = {num_linea_++, lleva_codigo(e, kCodigoTramoTipo2) ? 2 : 1};
    } else if (e.Tipo() == vexo::kKindText) {
      const std::string texto = e.DameTexto().value_or("");
      if (texto.empty()) continue;
      const auto valores = Atributos(e);
      const long k = static_cast<long>(valores.size());
      if (texto[0] == '@') {
        pun_.Escribe(R()(c)(" ")(num_punto_++, 5, "numero de punto")("          ")(k + 1, 2, "numero de atributos")(
                         "\r\n")(LineaAngulo(e))(LineasAtributos(valores))(LineaPunto(e.puntos[0]))
                         .texto);
      } else {
        txt_.Escribe(R()(c)(" ")(num_texto_++, 5, "numero de texto")("       ")(
                         static_cast<long>(numero_bloques(texto)), 2, "numero de bloques")(" ")(
                         k, 2, "numero de atributos")("\r\n")(bloques(texto))(LineaAngulo(e))(
                         LineasAtributos(valores))(LineaPunto(e.puntos[0]))
                         .texto);
      }
    }
  }
}

std::vector<std::string> TraduccionBCN::Referencias(const std::vector<int32_t>& referencias, int32_t borde,
                                                     long superficie, int anillo) {
  std::vector<std::string> lineas;
  for (const int32_t ref : referencias) {
    const auto it = indice_lineas_.find(ref < 0 ? -ref : ref);
    if (it == indice_lineas_.end()) {
      log_errores.printf("Tramo no encontrado OFF=%d: superficie %ld anillo %d del borde %d\n", ref, superficie,
                         anillo, borde);
      tramo_no_encontrado_ = true;
      continue;
    }
    lineas.push_back(R()(vfs::cformat("%d              ", it->second.tipo))(
                         ref < 0 ? -it->second.numero : it->second.numero, 6, "numero de linea", true)("001\r\n")
                         .texto);
  }
  return lineas;
}

int TraduccionBCN::EscribeRecintos(int32_t borde, std::string ruta_topologia) {
  CTopologia topologia;
  if (const int r = topologia.Carga(dibujo_, ruta_topologia, 0); r != 0) return r;
  const bool con_texto = borde == 50151 || borde == 50153;
  // The first live 110503 text inside each polygon, found once for all.
  std::unordered_map<int, std::string> textos_recinto;
  if (con_texto) {
    for (const auto& e : dibujo_.entidades) {
      if (!e->Viva() || e->Tipo() != vexo::kKindText || e->puntos.empty() ||
          vexo::code_number(e->cabecera) != kCodigoTextoRecinto) {
        continue;
      }
      const int p = topologia.BuscaPoligono(e->puntos[0], false, nullptr);
      if (p >= 0) textos_recinto.emplace(p, e->DameTexto().value_or(""));
    }
  }
  for (std::size_t i = 0; i < topologia.poligonos.size(); ++i) {
    const CPoligono& poligono = topologia.poligonos[i];
    if (!poligono.TieneTextoCentroide()) continue;
    const CEntidad& centroide = *dibujo_.entidades[static_cast<std::size_t>(poligono.centroide)];
    const std::string texto_centroide = centroide.DameTexto().value_or("");
    if (!texto_centroide.empty() && texto_centroide[0] == '*') continue;
    const auto valores = Atributos(centroide);
    long cuenta = static_cast<long>(valores.size()) + 1;
    std::string texto;
    if (con_texto) {
      const auto it = textos_recinto.find(static_cast<int>(i));
      if (it != textos_recinto.end()) texto = it->second;
      cuenta += texto.empty() ? 1 : 2;
    }
    const long numero = num_superficie_++;
    // Ring line: border, surface, ring number, references written, 1 outer
    // or 2 hole, count of the lines after the references.
    auto anillo = [&](int n, const std::vector<int32_t>& refs, char clase, long lineas) {
      const std::vector<std::string> escritas = Referencias(refs, borde, numero, n);
      std::string salida = R()(borde, 6, "borde")(" ")(numero, 5, "numero de superficie")(n, 3, "numero de anillo")(
                               " ")(static_cast<long>(escritas.size()), 3, "numero de tramos")(" ")(
                               std::string(1, clase))(" ")(lineas, 2, "numero de lineas")("\r\n")
                               .texto;
      return std::make_pair(salida, escritas);
    };
    auto [exterior, tramos] = anillo(1, poligono.referencias, '1', cuenta);
    std::string registro = exterior;
    registro += LineaPunto(centroide.puntos.at(0));
    registro += LineasAtributos(valores);
    if (con_texto) {
      if (!texto.empty()) registro += bloques(texto);
      registro += bloques(texto_centroide);
    }
    for (const std::string& t : tramos) registro += t;
    int n = 2;
    for (const CHueco& hueco : poligono.huecos) {
      auto [cabeza, tramos_hueco] = anillo(n++, hueco.referencias, '2', 0);
      registro += cabeza;
      for (const std::string& t : tramos_hueco) registro += t;
    }
    sup_.Escribe(registro);
  }
  return 0;
}

}  // namespace

int32_t traduce_mapas_bcn(int32_t n, const char* const* controles, const InformeBTA* informe, CFilasPorMslink& filas) {
  RunDeMapas run(filas);
  int32_t resultado = 0;
  for (int32_t i = 0; i < n; ++i) {
    const char* control = controles != nullptr ? controles[i] : nullptr;
    // A map that fails, even by an exception, leaves the next ones to run.
    const int32_t r = protege(kFalloInterno, [&] {
      TraduccionBCN traduccion(run);
      return traduccion.Ejecuta(control);
    });
    if (informe != nullptr && informe->mapa != nullptr)
      informe->mapa(informe->contexto, control != nullptr ? control : "", r);
    if (resultado == 0) resultado = r;
  }
  return resultado;
}

int32_t BinBCN(const char* control) { return BinBCNMapas(1, const_cast<char**>(&control), nullptr); }

int32_t BinBCNMapas(int32_t n, char** controles, void* informe) {
  return protege(kFalloInterno, [&] {
    CFilasPorMslink filas;
    return traduce_mapas_bcn(n, controles, static_cast<const InformeBTA*>(informe), filas);
  });
}
