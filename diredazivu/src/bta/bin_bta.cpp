// runBINBTA and runBINBTAMapas: the BTA sets of one drawing file or of several.
#include "bta/bin_bta.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bd/registro_por_defecto.h"
#include "bta/bta.h"
#include "bta/fichero_dbf.h"
#include "bta/fichero_shp.h"
#include "diredazivu/informe_bta.h"
#include "mdt/lector_mdt.h"
#include "texto/texto_entrada.h"
#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/atomic_set.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr int32_t kTipoPunto = 1, kTipoLinea = 2, kTipoRecinto = 3, kTipoTexto = 4;
constexpr int32_t kClaseMdt = 1, kClaseCalculada = 2;
// The result of a run whose outputs were not all written.
constexpr int kSalidaNoEscrita = 13;
// The result of a run whose outputs were written, where a set a killed run
// left could not be put back whole: the log names the files left to the user.
constexpr int kJuegoAnteriorEnConflicto = 20;

int32_t tipo_fichero_shp(int32_t tipo_shp) {
  switch (tipo_shp) {
    case kTipoLinea: return shp::kPolyLineZ;
    case kTipoRecinto: return shp::kPolygonZ;
    default: return shp::kPointZ;
  }
}

// A parked output of a map that another run of the map rewrote meanwhile.
std::string texto_salida_reescrita(const std::string& ruta) {
  return "ERROR: Otro proceso reescribi\xC3\xB3 el fichero " + ruta +
         " mientras esperaba el final de la traducci\xC3\xB3n: no se ha escrito";
}

bool interruptor(const char* campo) { return vfs::c_atof(campo) != 0.0; }

// The folder by its device and inode, so that two spellings of one folder
// name one set; its path when it cannot be read.
std::string clave_de_carpeta(const std::string& carpeta) {
  struct stat st;
  const std::string c = carpeta.empty() ? "." : carpeta;
  return ::stat(c.c_str(), &st) == 0 ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : carpeta;
}

}  // namespace

void (*bta_tras_renombrar_juego)() = nullptr;

// The table names of two maps name one set when they name one file: the
// files are found ignoring case.
CJuegosBTA::Juego* CJuegosBTA::Busca(const std::string& carpeta, const std::string& tabla) {
  const std::string clave = clave_de_carpeta(carpeta);
  for (const auto& j : juegos) {
    if (j->carpeta == clave && vfs::same_name_ignoring_case(j->tabla, tabla)) return j.get();
  }
  return nullptr;
}

CJuegosBTA::Juego& CJuegosBTA::Anade(const std::string& carpeta, const std::string& tabla,
                                     std::shared_ptr<CFicheroSHP> shp, std::shared_ptr<CFicheroDBF> dbf) {
  auto juego = std::make_unique<Juego>();
  juego->carpeta = clave_de_carpeta(carpeta);
  juego->tabla = tabla;
  juego->base = carpeta + tabla;
  juego->shp = std::move(shp);
  juego->dbf = std::move(dbf);
  juegos.push_back(std::move(juego));
  return *juegos.back();
}

void CJuegosBTA::QuitaSinMapas() {
  std::erase_if(juegos, [](const std::unique_ptr<Juego>& j) { return j->mapas.empty(); });
}

void CJuegosBTA::Recupera(const std::string& carpeta) {
  if (recuperadas_.insert(clave_de_carpeta(carpeta)).second) vfs::recover_sets(carpeta, avisos);
}

void CJuegosBTA::Confirma() {
  // A set that could not be committed is named by its journal's line, which
  // says the cause and the way out; its files were written whole.
  auto falla = [](Juego& j, const std::string& linea) {
    j.fallido = true;
    j.aviso = !linea.empty() ? linea : vfs::cformat("ERROR: No se pudo escribir el fichero %s.dbf\n", j.base.c_str());
  };
  std::vector<Juego*> listos;
  for (const auto& j : juegos) {
    if (j->shp->registros() == 0) continue;
    if (!j->fallido && j->shp->Asegura() && j->dbf->Asegura()) {
      listos.push_back(j.get());
      continue;
    }
    falla(*j, "");
  }
  for (Juego* j : listos) {
    // The four files of a set are renamed as one: a kill leaves the old set
    // or the new one, or a journal the next run settles first.
    std::vector<vfs::AtomicFile*> ficheros = j->shp->Ficheros();
    for (vfs::AtomicFile* f : j->dbf->Ficheros()) ficheros.push_back(f);
    // Its lines go to the log of each of its maps; a folder said to offer no
    // locks was said in the run's.
    j->avisos.without_locks = avisos.without_locks;
    if (const vfs::SetCommit hecho = vfs::commit_set(ficheros, j->avisos); hecho.status != vfs::SetStatus::committed)
      falla(*j, vfs::commit_failure_line(hecho));
    if (bta_tras_renombrar_juego != nullptr) bta_tras_renombrar_juego();
  }
}

void CJuegosBTA::Informa(SalidaBTA& mapa) const {
  for (const auto& j : juegos) {
    if (std::find(j->mapas.begin(), j->mapas.end(), &mapa) == j->mapas.end()) continue;
    mapa.Avisa(j->avisos);
    if (j->aviso.empty()) continue;
    mapa.log.write(j->aviso);
    mapa.fallida = true;
  }
}

void SalidaBTA::Aparca() {
  aparcado_ = log.is_open();
  log.park();
  tareas.Aparca();
}

void SalidaBTA::DescartaTareas() {
  tareas.Descarta();
  sin_tareas_ = true;
}

bool SalidaBTA::Reanuda() {
  const bool registro = log.resume() || !aparcado_;
  if (!sin_tareas_ && !tareas.Reanuda() && registro) log.write(texto_salida_reescrita(cambia_extension(dibujo, ".BTA.task.xml")) + "\n");
  return registro;
}

void SalidaBTA::Completa() {
  tareas.Completa();
  Aparca();
}

void SalidaBTA::Avisa(const vfs::Notices& avisos) { en_conflicto = AvisaEnRegistro(avisos, log) || en_conflicto; }

void SalidaBTA::EntregaTareas() {
  tareas_hechas_ = tareas.Entrega(&tareas_completas_);
  if (tareas_hechas_) tareas_hechas_->park();
  log.park();
}

void SalidaBTA::EntregaRegistro(int error, bool informa) {
  tareas_escritas_ = tareas_completas_ && error == 0;
  tareas_hechas_.reset();
  // The log cannot report its own failure, nor the task file's after it.
  if (log.resume() && informa && !tareas_escritas_)
    log.printf("ERROR: No se pudo escribir el fichero %s\n", cambia_extension(dibujo, ".BTA.task.xml").c_str());
  registro_hecho_ = log.finish();
  if (registro_hecho_) registro_hecho_->park();
}

// What a kill after each step leaves (each file is renamed whole over its
// old one, so each is its old file or its new one; see vfs::commit_files):
//
//  step                                   left by a kill                  next run
//  -------------------------------------  ------------------------------  ---------------------------
//  the task files ended, parked           the old task files and logs     the temporaries are swept
//                                                                          by the next rewrite of each
//  the task files synced, renamed one     the task files up to it new,    the rest's temporaries swept
//   after another                          every log old
//  their folders synced                   every task file new, on the     the logs' temporaries swept
//                                          disk; every log old
//  the logs ended (a task file's          the same                        the same
//   failure said), synced, renamed         and the logs up to it new
//  their folders synced                   every output new, on the disk   nothing
void cierra_salidas(std::span<SalidaBTA* const> mapas, std::span<int> resultados) {
  auto renombra = [&](auto fichero) {
    std::vector<vfs::AtomicFile*> ficheros;
    std::vector<std::size_t> de;  // each file's map
    for (std::size_t i = 0; i < mapas.size(); ++i) {
      if (vfs::AtomicFile* f = (mapas[i]->*fichero).get()) {
        ficheros.push_back(f);
        de.push_back(i);
      }
    }
    std::vector<int> errores(mapas.size(), EBADF);  // a file not ended is not written
    const std::vector<int> hechos = vfs::commit_files(ficheros);
    for (std::size_t k = 0; k < hechos.size(); ++k) errores[de[k]] = hechos[k];
    return errores;
  };
  const std::vector<int> tareas = renombra(&SalidaBTA::tareas_hechas_);
  for (std::size_t i = 0; i < mapas.size(); ++i) mapas[i]->EntregaRegistro(tareas[i], resultados[i] == 0);
  const std::vector<int> registros = renombra(&SalidaBTA::registro_hecho_);
  for (std::size_t i = 0; i < mapas.size(); ++i) {
    const SalidaBTA& mapa = *mapas[i];
    mapas[i]->registro_hecho_.reset();
    if (resultados[i] != 0) continue;
    resultados[i] = mapa.fallida || !mapa.tareas_escritas_ || registros[i] != 0 ? kSalidaNoEscrita
                    : mapa.en_conflicto                                         ? kJuegoAnteriorEnConflicto
                                                                                : 0;
  }
}

CBINBTA::~CBINBTA() {
  CierraTablas();
  Libera();
}

void CBINBTA::Libera() {
  libera_mdt(terreno_);
  if (lectura_ && lectura_->active()) lectura_->commit();
  lectura_.reset();
  atributos.Cierra();
  modelo.Cierra();
  topologia_.Libera();
  dibujo_.Cierra();
  // The sets hold the table writers; the map's tables go.
  CierraTablas();
  VaciaTablas();
  marcas_ = {};
  juego_de_tabla_ = {};
}

void CBINBTA::Deshaz() {
  for (const Marca& m : marcas_) {
    if (!m.juego->shp->VuelveA(m.shp) || !m.juego->dbf->VuelveA(m.dbf)) m.juego->fallido = true;
    auto& mapas = m.juego->mapas;
    mapas.erase(std::remove(mapas.begin(), mapas.end(), &salida_), mapas.end());
  }
  marcas_.clear();
  // A set no other map writes into holds nothing: it goes, with its
  // temporary files, and the next map that writes the table makes it anew
  // with its own columns.
  CierraTablas();
  juego_de_tabla_.clear();
  juegos_.QuitaSinMapas();
}

void CBINBTA::FallaTabla(int32_t tabla) {
  tablas_fallidas_.insert(tabla);
  salida_.fallida = true;
}

void CBINBTA::CierraTablas() {
  for (CFilaMscatalog& fila : mscatalog) {
    fila.shp.reset();
    fila.dbf.reset();
  }
}

void CBINBTA::EscribeTarea(const CEntidad& entidad, int indice, const std::string& mensaje) {
  if (salida_.tareas.EstaAbierto()) {
    const vexo::Point p = entidad.puntos.empty() ? vexo::Point{} : entidad.puntos.front();
    ItemTarea item;
    item.modulo = "BINBTA";
    item.titulo = mensaje;
    salida_.tareas.GotoPoint(item, punto_tarea_por_unidades(p.x, p.y, p.z, unidades_, desplazamiento_),
                      {DibujoTarea{ruta_dibujo_, {indice}}});
  }
  Log().write(mensaje);
}

int CBINBTA::Ejecuta(const char* control) {
  if (const int r = Traduce(control); r != 0) return r;
  juegos_.Confirma();
  juegos_.Informa(salida_);
  CierraTablas();
  salida_.EntregaTareas();
  SalidaBTA* salida[] = {&salida_};
  int resultado[] = {0};
  cierra_salidas(salida, resultado);
  return resultado[0];
}

int CBINBTA::Traduce(const char* control_ruta) {
  dibujo_.AvisaEn(&juegos_.avisos);
  const int r = TraduceMapa(control_ruta);
  // What the run had for a log while it translated the map goes to the
  // map's.
  salida_.Avisa(juegos_.avisos);
  juegos_.avisos.take();
  return r;
}

int CBINBTA::TraduceMapa(const char* control_ruta) {
  EntradaTexto control;
  if (control_ruta == nullptr || !control.abre(control_ruta)) {
    std::printf("ERROR: No se puede abrir el fichero %s\n", control_ruta != nullptr ? control_ruta : "");
    return 4;
  }
  const Campos& campos = control.campos();
  if (control.siguiente()) {
    desplazamiento_ = vfs::c_atof(campos[0]);
    unidades_ = vfs::c_atof(campos[1]);
  }
  // Without its drawing line the control file names no folder for the log:
  // nothing is written (not even in the working folder).
  if (!control.siguiente() || campos[0][0] == '\0') {
    std::printf("ERROR: El fichero de control %s no nombra el dibujo\n", control_ruta);
    return kSinDibujo;
  }
  ruta_dibujo_ = cambia_extension(std::string_view(campos[0]), ".bin");
  salida_.dibujo = ruta_dibujo_;
  ruta_atributos_ = campos[1];
  ruta_modelo_ = campos[2];
  puntos_ = interruptor(campos[3]);
  lineas_ = interruptor(campos[4]);
  recintos_ = interruptor(campos[5]);
  textos_ = interruptor(campos[6]);
  while (control.siguiente()) {
    if (campos.size() > 1) bordes_.emplace_back(campos[1]);
  }
  control.cierra();
  carpeta_ = dame_directorio(ruta_dibujo_);
  juegos_.Recupera(carpeta_);

  // No output may be one of the files the run reads.
  std::vector<std::string> entradas = {control_ruta, ruta_dibujo_, ruta_atributos_, ruta_modelo_,
                                       cambia_extension(ruta_dibujo_, ".mdt")};
  entradas.insert(entradas.end(), bordes_.begin(), bordes_.end());
  const std::string ruta_log = cambia_extension(ruta_dibujo_, ".BTA.err");
  const std::string ruta_tareas = cambia_extension(ruta_dibujo_, ".BTA.task.xml");
  if (vfs::output_is_input({ruta_log, ruta_tareas}, entradas, &juegos_.carpetas)) return kSalidaEsEntrada;
  if (!log.open(ruta_log, vfs::CrlfWriter::Mode::Replace, &juegos_.carpetas)) {
    std::printf("ERROR: No se pudo crear el fichero %s: %s\n", ruta_log.c_str(), std::strerror(errno));
    return kSalidaNoEscrita;
  }
  log.write("VERSION 03-05-2010\n");
  salida_.Avisa(juegos_.avisos);
  juegos_.avisos.take();
  if (!salida_.tareas.Abre(ruta_tareas, vfs::CrlfWriter::Mode::Replace, &juegos_.carpetas)) {
    log.printf("ERROR: No se pudo crear el fichero %s\n", ruta_tareas.c_str());
    return kSalidaNoEscrita;
  }
  // Every coordinate is divided by the units.
  if (!(unidades_ > 0)) {
    log.printf("Unidades BIN=%lf no v\xC3\xA1lidas: deben ser mayores que 0\n", unidades_);
    return kUnidadesNoValidas;
  }

  nombre_dibujo = nombre_fichero_dibujo(ruta_dibujo_.c_str());
  if (!dibujo_.AbreParaLeer(ruta_dibujo_)) {
    if (dibujo_.Danado()) {
      log.write(aviso_dibujo_danado(ruta_dibujo_, dibujo_.FinDeCarga(), Rehuso::kNoSeTraduce));
    } else {
      log.printf("ERRO: No se puede abrir el archivo... %s\n", ruta_dibujo_.c_str());
    }
    // A drawing not read whole reports nothing to the operator: the earlier
    // task file stays as it was; the log says why.
    salida_.DescartaTareas();
    return kSinDibujo;
  }
  log.printf("Fichero VEXO=%s\n", ruta_dibujo_.c_str());
  log.printf("Base de Datos Atributos=%s\n", ruta_atributos_.c_str());
  log.printf("Base de Datos Modelo=%s\n", ruta_modelo_.c_str());
  log.printf("Fichero Errores=%s\n", ruta_tareas.c_str());
  log.printf("Desplazamiento=%lf\n", desplazamiento_);
  log.printf("Unidades BIN=%lf\n", unidades_);

  if (!atributos.Abre(ruta_atributos_.c_str(), "Admin", "")) {
    log.printf("ERROR: No se pudo abrir la Base de Datos=%s\n", ruta_atributos_.c_str());
    return 6;
  }
  // Rows are read entity by entity; outside a transaction every query would
  // lock the file and check its journal again.
  lectura_.emplace(atributos.Conexion());
  if (!CargaMscatalog()) return 9;
  std::vector<std::string> tablas;
  for (const CFilaMscatalog& fila : mscatalog) {
    for (const char* extension : {".dbf", ".shp", ".shx", ".cpg"})
      tablas.push_back(carpeta_ + fila.tablename + extension);
  }
  if (vfs::output_is_input(tablas, entradas, &juegos_.carpetas)) {
    log.write("ERROR: Un fichero de salida es uno de los ficheros de entrada\n");
    return kSalidaEsEntrada;
  }
  if (!modelo.Abre(ruta_modelo_.c_str(), "Admin", "")) {
    log.printf("ERRO: No se pudo abrir la Base de Datos=%s\n", ruta_modelo_.c_str());
    return 7;
  }
  CargaCatalogo();
  CargaRecinto();
  CargaMdt();

  log.write("Escribiendo los recintos en BTA\n");
  if (recintos_) {
    if (const int r = EscribeRecintos(); r != 0) return r;
  }
  if (const int r = EscribeEntidades(); r != 0) return r;
  VaciaBloques();
  return TablasConsultadas();
}

void CBINBTA::VaciaBloques() {
  for (const auto& [tabla, juego] : juego_de_tabla_) {
    if (juego->fallido) continue;
    const bool shp = juego->shp->Vacia();
    if (shp && juego->dbf->Vacia()) continue;
    const int t = BuscaMscatalog(tabla);
    log.printf("ERROR: No se pudo escribir el fichero %s%s%s\n", carpeta_.c_str(),
               t < 0 ? "" : mscatalog[static_cast<std::size_t>(t)].tablename.c_str(), shp ? ".dbf" : ".shp");
    FallaTabla(tabla);
    juego->fallido = true;
  }
}

int CBINBTA::TablasConsultadas() {
  for (const std::string& tabla : TablasSinConsulta()) {
    log.write("ERROR: " + texto_tabla_sin_consulta(atributos, tabla, ruta_atributos_) +
              ": faltan sus entidades y el mapa no se traduce\n");
  }
  return TablasSinConsulta().empty() ? 0 : kEsquemaIlegible;
}

void CBINBTA::CargaMdt() {
  libera_mdt(terreno_);
  const bool pedido = std::any_of(catalogo.begin(), catalogo.end(),
                                  [](const CFilaCatalogo& c) { return c.tipo_3d == kClaseMdt; });
  const std::string ruta = cambia_extension(ruta_dibujo_, ".mdt");
  if (!pedido || !vfs::exists(ruta, &juegos_.carpetas)) return;
  if (!lee_mdt(terreno_, ruta))
    log.printf("ERROR: No se pudo leer el modelo digital del terreno %s: se mantienen las cotas\n", ruta.c_str());
}

int CBINBTA::EscribeRecintos() {
  for (std::string& borde : bordes_) {
    if (const int r = topologia_.Carga(dibujo_, borde, 0); r != 0) {
      log.printf("ERROR: No se pudo cargar la topolog\xC3\xAD" "a %s: resultado %d, %s\n", borde.c_str(), r,
                 texto_carga_topologia(r));
      return 100 + r;
    }
    for (const CPoligono& poligono : topologia_.poligonos) {
      if (!poligono.TieneTextoCentroide()) continue;
      const CEntidad& centroide = *dibujo_.entidades[static_cast<std::size_t>(poligono.centroide)];
      const std::string texto = centroide.DameTexto().value_or("");
      if (!texto.empty() && texto[0] == '*') continue;
      std::vector<CFilaCodigo> filas;
      centroide.DameCodigos(filas);
      if (filas.empty()) continue;
      const int b = CompruebaAtributos(centroide, poligono.centroide, filas[0]);
      if (b < 0) continue;
      const int r = BuscaRecinto(vexo::code_number(filas[0].codigo));
      if (r < 0) {
        EscribeTarea(centroide, poligono.centroide,
                     vfs::cformat("ERROR: El c\xC3\xB3" "digo %s del centroide no est\xC3\xA1 en la tabla RECINTO del "
                                  "modelo de datos\n",
                                  filas[0].codigo.c_str()));
        continue;
      }
      const int d = BuscaCatalogo(recintos[static_cast<std::size_t>(r)].recinto);
      if (d < 0) {
        EscribeTarea(centroide, poligono.centroide,
                     vfs::cformat("ERROR: El recinto %d  no est\xC3\xA1 en la tabla CATALOGO del modelo de datos\n",
                                  recintos[static_cast<std::size_t>(r)].recinto));
        continue;
      }
      const int32_t cota = centroide.puntos.empty() ? 0 : centroide.puntos[0].z;
      CComplejoVexoConHuecos elemento;
      ConvierteCoordenadas(elemento, poligono.anillo, catalogo[static_cast<std::size_t>(d)].tipo_3d, cota);
      for (const CHueco& h : poligono.huecos) {
        auto anillo = std::make_unique<CLineaVexo>();
        ConvierteCoordenadas(*anillo, h.anillo, catalogo[static_cast<std::size_t>(b)].tipo_3d, cota);
        elemento.huecos.push_back(std::move(anillo));
      }
      if (!EscribeElemento(kTipoRecinto, catalogo[static_cast<std::size_t>(b)].tabla_dbf, filas[0].codigo, elemento)) {
        return kEsquemaIlegible;
      }
    }
  }
  return 0;
}

int CBINBTA::EscribeEntidades() {
  std::vector<CFilaCodigo> filas;
  for (std::size_t i = 0; i < dibujo_.entidades.size(); ++i) {
    const CEntidad& e = *dibujo_.entidades[i];
    if (!e.Viva()) continue;
    filas.clear();
    e.DameCodigos(filas);
    for (const CFilaCodigo& fila : filas) {
      const int c = CompruebaAtributos(e, static_cast<int>(i), fila);
      if (c < 0) continue;
      const CFilaCatalogo& cat = catalogo[static_cast<std::size_t>(c)];
      if ((cat.TipoSHP == kTipoPunto && !puntos_) || (cat.TipoSHP == kTipoLinea && !lineas_) ||
          (cat.TipoSHP == kTipoTexto && !textos_)) {
        continue;
      }
      std::unique_ptr<CElementoVexo> elemento;
      if (e.Tipo() == vexo::kKindLine) {
        elemento = std::make_unique<CLineaVexo>();
        ConvierteCoordenadas(*elemento, e.puntos, cat.tipo_3d, 0);
      } else if (e.Tipo() == vexo::kKindText) {
        auto texto = std::make_unique<CTextoVexo>();
        texto->texto = e.DameTexto().value_or("");
        ConvierteCoordenadas(*texto, {e.puntos.begin(), e.puntos.begin() + std::min<std::size_t>(1, e.puntos.size())},
                             cat.tipo_3d, 0);
        elemento = std::move(texto);
      } else {
        continue;
      }
      if (!EscribeElemento(cat.TipoSHP, cat.tabla_dbf, fila.codigo, *elemento)) return kEsquemaIlegible;
    }
  }
  return 0;
}

void CBINBTA::ConvierteCoordenadas(CElementoVexo& elemento, std::span<const vexo::Point> puntos,
                                   int32_t tipo_3d, int32_t cota) {
  elemento.puntos.clear();
  for (vexo::Point p : puntos) {
    if (tipo_3d == kClaseMdt) busca_triangulo(terreno_, p, 0);
    if (tipo_3d == kClaseCalculada) p.z = cota;
    elemento.puntos.push_back({p.x / unidades_, p.y / unidades_ + desplazamiento_, p.z / unidades_});
  }
  if (elemento.puntos.empty()) return;
  const CPuntoVexo& a = elemento.puntos.front();
  elemento.Xmin = elemento.Xmax = a.x;
  elemento.Ymin = elemento.Ymax = a.y;
  elemento.Zmin = elemento.Zmax = a.z;
  for (const CPuntoVexo& p : elemento.puntos) {
    elemento.Xmin = std::min(elemento.Xmin, p.x), elemento.Xmax = std::max(elemento.Xmax, p.x);
    elemento.Ymin = std::min(elemento.Ymin, p.y), elemento.Ymax = std::max(elemento.Ymax, p.y);
    elemento.Zmin = std::min(elemento.Zmin, p.z), elemento.Zmax = std::max(elemento.Zmax, p.z);
  }
}

bool CBINBTA::EscribeElemento(int32_t tipo_shp, int32_t tabla, const std::string& codigo,
                              const CElementoVexo& elemento) {
  if (tipo_shp <= 0 || tipo_shp > kTipoTexto) return true;
  const int t = BuscaMscatalog(tabla);
  if (t < 0 || tablas_fallidas_.count(tabla) != 0) return true;
  CFilaMscatalog& fila = mscatalog[static_cast<std::size_t>(t)];
  if (fila.TipoSHP != tipo_shp) {
    log.printf("ERROR: Cod = %s .Se intenta escribir un tipoSHP=%d en una tabla tipo=%d Tabla n\xC2\xBA=%d\n",
               codigo.c_str(), tipo_shp, fila.TipoSHP, tabla);
    return true;
  }
  const std::string ruta_dbf = carpeta_ + fila.tablename + ".dbf";
  if (!fila.dbf && !AbreTabla(fila, tipo_shp, ruta_dbf)) return !esquema_ilegible_;
  CJuegosBTA::Juego& juego = *juego_de_tabla_[tabla];
  if (juego.fallido) return true;
  // The row is made first, the shape written next: a row is written only
  // beside a record, so that the dBASE rows stay in step with the shapes.
  const std::string registro = fila.dbf->Registro(false, registro_actual, elemento);
  switch (fila.shp->EscribeElemento(elemento)) {
    case CFicheroSHP::Resultado::escrito: break;
    case CFicheroSHP::Resultado::sin_puntos:
      log.printf("ERROR: Cod = %s .Elemento sin puntos, no se escribe\n", codigo.c_str());
      return true;
    case CFicheroSHP::Resultado::anillo_corto:
      log.printf("ERROR: Cod = %s .Anillo de menos de 4 puntos, no se escribe\n", codigo.c_str());
      return true;
    case CFicheroSHP::Resultado::error_escritura:
      log.printf("ERROR: No se pudo escribir el fichero %s%s.shp\n", carpeta_.c_str(), fila.tablename.c_str());
      FallaTabla(tabla);
      juego.fallido = true;
      return true;
  }
  for (const std::string& nulo : fila.dbf->Nulos())
    log.printf("ERROR: Cod = %s .%s, se escribe nulo\n", codigo.c_str(), nulo.c_str());
  if (!fila.dbf->Escribe(registro)) {
    log.printf("ERROR: No se pudo escribir el fichero %s\n", ruta_dbf.c_str());
    FallaTabla(tabla);
    juego.fallido = true;
  }
  return true;
}

bool CBINBTA::AbreTabla(CFilaMscatalog& fila, int32_t tipo_shp, const std::string& ruta_dbf) {
  esquema_ilegible_ = false;
  CJuegosBTA::Juego* juego = juegos_.Busca(carpeta_, fila.tablename);
  if (juego == nullptr) {
    auto dbf = std::make_shared<CFicheroDBF>();
    if (!dbf->Crea(ruta_dbf, fila.tablename, atributos, registro_actual, &juegos_.carpetas)) {
      esquema_ilegible_ = dbf->EsquemaIlegible();
      if (esquema_ilegible_) return false;
      if (dbf->LargoFilaRechazado() != 0)
        log.printf("ERROR: La tabla %s tiene filas de %u bytes y un fichero dBASE admite 65535\n",
                   fila.tablename.c_str(), static_cast<unsigned>(dbf->LargoFilaRechazado()));
      log.printf("ERROR: No se pudo crear el fichero %s\n", ruta_dbf.c_str());
      FallaTabla(fila.entitynum);
      return false;
    }
    auto shp = std::make_shared<CFicheroSHP>();
    if (!shp->Abre(carpeta_, fila.tablename, tipo_fichero_shp(tipo_shp), &juegos_.carpetas)) {
      log.printf("ERROR: No se pudo abrir el fichero %s\n", ruta_dbf.c_str());
      FallaTabla(fila.entitynum);
      return false;
    }
    juego = &juegos_.Anade(carpeta_, fila.tablename, std::move(shp), std::move(dbf));
  } else if (juego->shp->tipo() != tipo_fichero_shp(tipo_shp) ||
             !juego->dbf->MismasColumnas(fila.tablename, atributos, registro_actual)) {
    // Another map of the run made the set from a table of other columns.
    esquema_ilegible_ = juego->dbf->EsquemaIlegible();
    if (esquema_ilegible_) return false;
    log.printf("ERROR: El fichero %s de otro mapa tiene otras columnas u otro tipo de forma: no se escribe la "
               "tabla %s de este mapa\n",
               ruta_dbf.c_str(), fila.tablename.c_str());
    FallaTabla(fila.entitynum);
    return false;
  }
  fila.shp = juego->shp;
  fila.dbf = juego->dbf;
  juego_de_tabla_[fila.entitynum] = juego;
  juego->mapas.push_back(&salida_);
  marcas_.push_back({juego, juego->shp->DameMarca(), juego->dbf->DameMarca()});
  return true;
}

int32_t runBINBTA(const char* control) {
  return protege(10, [&] {
    CJuegosBTA juegos;
    CFilasPorMslink filas;
    SalidaBTA salida;
    CBINBTA trabajo(juegos, filas, salida);
    return trabajo.Ejecuta(control);
  });
}

int32_t traduce_mapas_bta(int32_t n, char** controles, const InformeBTA* salida, CFilasPorMslink& filas) {
  auto linea = [&](const std::string& texto) {
    if (salida != nullptr && salida->linea != nullptr) salida->linea(salida->contexto, texto.c_str());
  };
  CJuegosBTA juegos;
  // A map's job goes once the map is translated; what the end of the run
  // needs of it stays, its log and task file closed until then.
  std::vector<std::unique_ptr<SalidaBTA>> mapas;
  std::vector<int> resultados;
  for (int32_t i = 0; i < n; ++i) {
    mapas.push_back(std::make_unique<SalidaBTA>());
    CBINBTA trabajo(juegos, filas, *mapas.back());
    const int r = trabajo.Traduce(controles != nullptr ? controles[i] : nullptr);
    if (r != 0) trabajo.Deshaz();
    trabajo.Libera();
    mapas.back()->Aparca();
    resultados.push_back(r);
  }
  juegos.Confirma();
  std::vector<std::pair<const CJuegosBTA::Juego*, std::string>> escritos;
  for (const auto& j : juegos.juegos) {
    if (j->fallido || j->shp->registros() == 0) continue;
    std::string nombres;
    for (const SalidaBTA* mapa : j->mapas) nombres += (nombres.empty() ? "" : ", ") + mapa->dibujo;
    escritos.emplace_back(j.get(), "Juego BTA " + j->base + ".shp: " + nombres);
    linea(escritos.back().second);
  }
  // The maps' logs and task files take their names after the sets: every
  // task file, then every log, each kind with one sync of each folder
  // (cierra_salidas). What a kill after each write leaves (each file is
  // renamed whole over its old one, so it is the old file or the new one):
  //
  //  write                                  left by a kill                  next run
  //  -------------------------------------  ------------------------------  ---------------------------
  //  a map's features, log and task file    the old sets, logs and task     the temporaries are swept by
  //   under temporary names                  files                           the next rewrite of each
  //  the sets' commits (vfs::commit_set)    each set old or new, settled    recover_sets, before anything
  //                                          as atomic_set.cpp says          else
  //  a map's closing lines, parked again    the new sets, the old logs and  temporaries swept
  //                                          task files
  //  the task files, then the logs          as cierra_salidas says          as cierra_salidas says
  //   renamed (cierra_salidas)
  // Its log lost, the map's failure is worded in the report alone.
  auto sin_registro = [&](const SalidaBTA& mapa) {
    linea(mapa.dibujo + ": " + texto_salida_reescrita(cambia_extension(mapa.dibujo, ".BTA.err")));
  };
  std::vector<char> reanudada(mapas.size());
  for (std::size_t i = 0; i < mapas.size(); ++i) {
    SalidaBTA& mapa = *mapas[i];
    reanudada[i] = mapa.Reanuda();
    if (!reanudada[i]) sin_registro(mapa);
    if (resultados[i] == 0) {
      juegos.Informa(mapa);
      for (const auto& [j, texto] : escritos) {
        if (std::find(j->mapas.begin(), j->mapas.end(), &mapa) != j->mapas.end()) mapa.log.write(texto + "\n");
      }
    }
    mapa.Completa();
  }
  // A file whose sync fails is not renamed: its map fails (cierra_salidas).
  // Each map is opened again only to end its files, which wait parked.
  std::vector<SalidaBTA*> salidas;
  for (std::size_t i = 0; i < mapas.size(); ++i) {
    SalidaBTA& mapa = *mapas[i];
    if (!mapa.Reanuda() && reanudada[i]) sin_registro(mapa);
    mapa.EntregaTareas();
    salidas.push_back(&mapa);
  }
  cierra_salidas(salidas, resultados);
  int32_t resultado = 0;
  for (std::size_t i = 0; i < mapas.size(); ++i) {
    SalidaBTA& mapa = *mapas[i];
    if (resultados[i] != 0) {
      const std::string nombre =
          mapa.dibujo.empty() ? std::string(controles[i] != nullptr ? controles[i] : "") : mapa.dibujo;
      if (salida != nullptr && salida->mapa != nullptr) {
        salida->mapa(salida->contexto, nombre.c_str(), resultados[i]);
      } else {
        linea(nombre + " ret=" + std::to_string(resultados[i]));
      }
      if (resultado == 0) resultado = resultados[i];
    }
  }
  return resultado;
}

int32_t runBINBTAMapas(int32_t n, char** controles, void* informe) {
  return protege(10, [&] {
    CFilasPorMslink filas;
    return traduce_mapas_bta(n, controles, static_cast<const InformeBTA*>(informe), filas);
  });
}
