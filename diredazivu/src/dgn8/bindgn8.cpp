// The DGN V8 translation run: control file, resource list, the log and the
// error drawing, the databases, and the output files in their order.
#include "dgn8/bindgn8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bd/tablas_bta.h"
#include "dgn/arranque_kit.h"
#include "mdt/lector_mdt.h"
#include "texto/texto_entrada.h"
#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/codec.h"
#include "vfs/atomic_set.h"
#include "vfs/numbers.h"
#include "vfs/output_file.h"
#include "vfs/paths.h"

namespace {

int entero(const char* t) { return vexo::code_number(t); }

}  // namespace

CBINDGN8::~CBINDGN8() {
  Suelta();
  CierraSalidas();
}

bool CBINDGN8::LeeControl(const std::string& control, const std::string& lista) {
  EntradaTexto entrada;
  const Campos& campos = entrada.campos();
  if (!entrada.abre(lista)) {
    std::printf("No se puede abrir el fichero %s\n", lista.c_str());
    return false;
  }
  while (entrada.siguiente()) recursos.emplace_back(campos[0]);
  entrada.cierra();

  if (!entrada.abre(control)) {
    std::printf("No se puede abrir el fichero %s\n", control.c_str());
    return false;
  }
  for (int linea = 1; entrada.siguiente(); ++linea) {
    if (linea == 1) {
      desplazamiento = vfs::c_strtod(campos[1]);
      multicodificacion = entero(campos[2]) != 0;
      unidades = vfs::c_strtod(campos[3]);
      banderas = entero(campos[5]);
      digitos = entero(campos[6]);
    } else if (linea == 2) {
      ruta_dibujo = campos[0];
      ruta_atributos = campos[1];
      ruta_modelo = campos[2];
      if (campos.size() > 3) ruta_semilla = campos[3];
    } else if (linea == 3) {
      for (int i = 1; i < campos.size(); ++i) bordes_indice.push_back(entero(campos[i]));
    } else {
      recintos.push_back({entero(campos[0]), campos[1]});
    }
  }
  return true;
}

int CBINDGN8::Pasos(const std::string& control, const std::string& lista) {
  if (!LeeControl(control, lista)) return kDGN8SinControl;

  ruta_dibujo = cambia_extension(ruta_dibujo, ".bin");
  directorio = dame_directorio(ruta_dibujo);
  const std::string mapa = ruta_dibujo.substr(0, ruta_dibujo.rfind('.'));
  ruta_errores = mapa + ".err";
  ruta_err_bin = directorio + "UlmedaErr.bin";
  ruta_mdt = mapa + ".mdt";
  ruta_celulas = directorio + "cel.cel";
  // Read from the job's seed, a map's first main file takes the name the
  // translation dialog gives it (.DGN); an existing file keeps its own.
  ruta_dgn = vfs::resolve_for_create(mapa + (ruta_semilla.empty() ? ".dgn" : ".DGN"));
  ruta_dgn_mdt = mapa + "MDT.DGN";
  ruta_dgn_idx = mapa + "IDX.DGN";
  // No output (log, error drawing, DGN files) may be one of the files the
  // run reads.
  std::vector<std::string> entradas = {control, lista, ruta_dibujo, ruta_atributos, ruta_modelo, ruta_mdt, ruta_celulas};
  if (!ruta_semilla.empty()) entradas.push_back(ruta_semilla);
  entradas.insert(entradas.end(), recursos.begin(), recursos.end());
  for (const FilaRecinto& r : recintos) entradas.push_back(r.topologia);
  if (vfs::output_is_input({ruta_errores, ruta_err_bin, ruta_dgn, ruta_dgn_mdt, ruta_dgn_idx}, entradas, &run_.carpetas))
    return kDGN8SalidaEsEntrada;
  log_errores.close();
  if (!log_errores.open(ruta_errores, vfs::CrlfWriter::Mode::Truncate, &run_.carpetas)) return kDGN8SalidaNoEscrita;
  log_errores.write("VERSION 27-03-2012\n");
  // What an interrupted run left is settled before any output is made,
  // once a run for each folder; what it leaves to the user is logged.
  if (run_.recuperadas.insert(directorio).second) vfs::recover_sets(directorio, run_.avisos);
  Avisa();
  dibujo.AvisaEn(&run_.avisos);

  // Every coordinate is divided by the units: none can be written without them.
  if (!(unidades > 0)) {
    log_errores.printf("Unidades BIN=%lf no válidas: deben ser mayores que 0\n", unidades);
    return kDGN8UnidadesNoValidas;
  }
  if (!dibujo.AbreParaLeer(ruta_dibujo)) {
    if (dibujo.Danado()) {
      log_errores.write(aviso_dibujo_danado(ruta_dibujo, dibujo.FinDeCarga(), Rehuso::kNoSeTraduce));
    } else {
      log_errores.printf("No se puede abrir el archivo... %s\n", ruta_dibujo.c_str());
    }
    return kDGN8SinDibujo;
  }
  const int fd_err_bin = vfs::open_output(ruta_err_bin, false, &run_.carpetas);
  err_bin_ = fd_err_bin >= 0 ? ::fdopen(fd_err_bin, "wb") : nullptr;
  if (err_bin_ == nullptr) {
    if (fd_err_bin >= 0) ::close(fd_err_bin);
    log_errores.printf("No se puede crear el fichero... %s\n", ruta_err_bin.c_str());
    return kDGN8SalidaNoEscrita;
  }
  log_errores.printf("Fichero VEXO=%s\n", ruta_dibujo.c_str());
  log_errores.printf("Base de Datos Atributos=%s\n", ruta_atributos.c_str());
  log_errores.printf("Base de Datos Modelo=%s\n", ruta_modelo.c_str());
  log_errores.printf("Fichero Errores=%s\n", ruta_errores.c_str());
  log_errores.printf("Fichero ErrBin=%s\n", ruta_err_bin.c_str());
  log_errores.printf("Desplazamiento=%lf\n", desplazamiento);
  log_errores.printf("Unidades BIN=%lf\n", unidades);
  log_errores.printf("Fichero Relvo=%s\n", ruta_mdt.c_str());
  log_errores.printf("Fichero DGN=%s\n", ruta_dgn.c_str());
  log_errores.printf("Fichero CEL=%s\n", ruta_celulas.c_str());
  log_errores.printf("Fichero DGN MDT=%s\n", ruta_dgn_mdt.c_str());
  log_errores.printf("Fichero DGN IDX=%s\n", ruta_dgn_idx.c_str());

  if (!atributos.Abre(ruta_atributos.c_str(), "Admin", "")) {
    log_errores.printf("Error no se pudo abrir la Base de Datos=%s\n", ruta_atributos.c_str());
    return kDGN8SinAtributos;
  }
  // The map's reads go in one transaction, committed on return.
  transaccion_ = std::make_unique<jet::Transaction>(atributos.Conexion());
  if (!modelo.Abre(ruta_modelo.c_str(), "Admin", "")) {
    log_errores.printf("Error no se pudo abrir la Base de Datos=%s\n", ruta_modelo.c_str());
    return kDGN8SinModelo;
  }

  if ((banderas & (kBanderaMdt | kBanderaIndice | kBanderaEntidades | kBanderaRecintos)) != 0) {
    if (const int r = TomaFicheros(); r != kDGN8Hecho) return r;
  }
  // Triangles, and the heights of the "MDT" rows, come from the map's model.
  if ((banderas & (kBanderaMdt | kBanderaEntidades | kBanderaRecintos)) != 0 && !lee_mdt(terreno_, ruta_mdt))
    return kDGN8SinMdt;
  if (banderas & kBanderaMdt) EscribeMDT();

  if (banderas & kBanderaIndice) {
    indice.Abre(ruta_dgn_idx, ruta_semilla, "", true, recursos);
    EscribeCatalogo(indice);
    for (const FilaRecinto& r : recintos) {
      if (std::find(bordes_indice.begin(), bordes_indice.end(), r.borde) == bordes_indice.end()) continue;
      log_errores.printf("Escribiendo el fichero IDX=%s\n", ruta_dgn_idx.c_str());
      std::string ruta = r.topologia;
      const int n = topologia.Carga(dibujo, ruta, 0);
      if (n > 0) return kDGN8SinTopologia + n;
      EscribeRecintos(indice, true);
    }
  }
  if (banderas & (kBanderaEntidades | kBanderaRecintos)) {
    log_errores.printf("Escribiendo el fichero DGN=%s\n", ruta_dgn.c_str());
    principal.Abre(ruta_dgn, ruta_semilla, ruta_celulas, true, recursos);
    EscribeCatalogo(principal);
    if (banderas & kBanderaRecintos) {
      for (const FilaRecinto& r : recintos) {
        std::string ruta = r.topologia;
        const int n = topologia.Carga(dibujo, ruta, 0);
        if (n > 0) return kDGN8SinTopologia + n;
        log_errores.printf("Escribiendo el topologico=%s\n", r.topologia.c_str());
        EscribeRecintos(principal, false);
      }
    }
    if (banderas & kBanderaEntidades) EscribeEntidades(principal);
  }
  if (no_escritas_ > 0) log_errores.printf("Error: %d entidades no se escriben en el fichero DGN\n", no_escritas_);
  // A table that cannot be queried is no missing row: the map is not saved.
  for (const std::string& tabla : tablas_sin_consulta_) {
    log_errores.write("Error: " + texto_tabla_sin_consulta(atributos, tabla, ruta_atributos) +
                      ": faltan los textos de sus entidades y el mapa no se traduce\n");
  }
  return tablas_sin_consulta_.empty() ? kDGN8Hecho : kDGN8TablaSinConsulta;
}

int CBINDGN8::Traduce(const std::string& control, const std::string& lista) {
  int r;
  bool guardar = false;
  try {
    r = Pasos(control, lista);
    // A map that stops saves nothing: neither its DGN files nor its values.
    if (r == kDGN8Hecho || r > kDGN8SinTopologia) {
      Prepara();
      guardar = true;
    }
    if (r == kDGN8Hecho && rechazados_ > 0 && Elementos() == 0) r = kDGN8NadaEscrito;
    if (r == kDGN8Hecho) r = FicherosConElementos();
    if (r == kDGN8Hecho && no_escritas_ > 0) r = kDGN8EntidadesNoEscritas;
  } catch (const ParadaDGN8& p) {
    // A stopped run leaves the DGN files as they were.
    Suelta();
    guardar = false;
    r = p.estado;
  }
  Avisa();
  // A log or error drawing not written whole is a failure of the run.
  if (!CierraSalidas() && r == kDGN8Hecho) r = kDGN8SalidaNoEscrita;
  if (!guardar) Suelta();
  // Only a map that ran to here waits for its save (its log is closed).
  pendiente_ = guardar;
  estado_ = r;
  return r;
}

int CBINDGN8::Acaba(int guardado) {
  int r = guardado != kDGN8Hecho ? guardado : estado_;
  if (r == kDGN8Hecho && anotacion_fallida_) r = kDGN8SalidaNoEscrita;
  if (r == kDGN8Hecho && juego_en_conflicto_) r = kDGN8JuegoAnteriorEnConflicto;
  pendiente_ = false;
  Suelta();
  return r;
}

int CBINDGN8::TomaFicheros() {
  CBloqueoDGN8::Resultado r = bloqueo_.Toma(ruta_dgn);
  // A map of this run whose save waits (the same map named twice) holds
  // them until it is saved.
  if (r == CBloqueoDGN8::Resultado::en_uso && run_.guarda_pendientes && run_.guarda_pendientes())
    r = bloqueo_.Toma(ruta_dgn);
  if (r == CBloqueoDGN8::Resultado::tomado) return kDGN8Hecho;
  // Where the folder offers no locks, the lock file names its holder.
  if (r == CBloqueoDGN8::Resultado::en_uso)
    log_errores.printf("Error: Otra traducci\xC3\xB3n est\xC3\xA1 escribiendo los ficheros DGN de %s (%s): el mapa no se "
                       "traduce%s%s\n",
                       ruta_dgn.c_str(), bloqueo_.Ruta().c_str(), bloqueo_.Quien().empty() ? "" : "; ",
                       bloqueo_.Quien().c_str());
  else
    log_errores.printf("Error: No se pudo reservar %s para los ficheros DGN de %s: %s\n", bloqueo_.Ruta().c_str(),
                       ruta_dgn.c_str(), std::strerror(errno));
  return kDGN8FicherosEnUso;
}

// A map's save: its DGN files are written whole under temporary names and
// its reads committed as it ends (Traduce); then, alone or with the maps
// saved with it (guarda_juntos: the same steps, one of each for all), its
// values are written under the database's write lock, its files renamed in
// (one file alone, more as one set), and the values committed last. The
// map's files are held (TomaFicheros) from their seeds' opening until then;
// its status is handed over after that (CGrupoDGN8). What a kill after each
// step leaves, for each map of the save:
//
//  step                                     left by a kill                    the map run again
//  ---------------------------------------  --------------------------------  ------------------------
//  the lock file created                    the map's old files and values,   takes the lock file over
//                                            the lock file (no one holds it)   and removes it
//  the files written under temporary names  the same, and the temporaries     sweeps them
//  the map's reads committed                the same                          the same
//  later maps translated (their own steps   the same                          the same
//   up to here)
//  the write lock taken, values updated     the same: the database's journal  the same
//                                            rolls the update back
//  the rename, or the set's commit          the old files or the new ones, or  recover_sets puts one of
//   (vfs::commit_set)                        a journal; the old values         them back first
//  the values committed                     the new files and values          -
//  the lock files removed                   the same                          -
//  each status handed over, in map order    the same, the maps up to it       -
//                                            reported done
//
// A map is reported done only after its values are committed. A lock the
// database's other users hold past its wait, or an update that fails, in a
// save of several maps leaves everything as it was, and each map is then
// saved alone: the lock fails the map whose save meets it, with its log
// line; before the rename its files stay as they were, at the commit the
// new files stay without their values.
void CBINDGN8::Prepara() {
  if (transaccion_ && transaccion_->active() && !transaccion_->commit())
    std::printf("%s\n", transaccion_->error().c_str());
  transaccion_.reset();
  for (CFicheroDGN8* f : {&triangulos, &indice, &principal}) f->Prepara(&run_.carpetas);
  libera_mdt(terreno_);
  // Maps whose files share a folder and whose values go to one database
  // (however named) can be saved together.
  struct stat carpeta {}, bd {};
  if (::stat(directorio.empty() ? "." : directorio.c_str(), &carpeta) == 0 && ::stat(ruta_atributos.c_str(), &bd) == 0)
    destino_ = std::array<uint64_t, 4>{carpeta.st_dev, carpeta.st_ino, bd.st_dev, bd.st_ino};
}

std::vector<vfs::AtomicFile*> CBINDGN8::Juego() const {
  std::vector<vfs::AtomicFile*> juego;
  for (const CFicheroDGN8* f : {&triangulos, &indice, &principal})
    if (f->Salida() != nullptr) juego.push_back(f->Salida());
  return juego;
}

std::string linea_valores_no_escritos(const std::string& ruta, const std::string& error, bool guardados) {
  return "Error: No se pudieron escribir las longitudes y \xC3\xA1reas en la Base de Datos=" + ruta + ": " + error +
         (guardados ? "\nLos ficheros DGN del mapa se guardaron sin ellas\n" : "\nLos ficheros DGN del mapa no se guardan\n");
}

int guarda_ficheros(const std::vector<CBINDGN8*>& mapas) {
  std::vector<vfs::AtomicFile*> juego;
  for (const CBINDGN8* m : mapas) {
    const std::vector<vfs::AtomicFile*> suyos = m->Juego();
    juego.insert(juego.end(), suyos.begin(), suyos.end());
  }
  // One file is renamed in alone: a rename is whole by itself.
  if (juego.size() == 1 && !juego[0]->commit()) {
    for (CBINDGN8* m : mapas)
      if (!m->Juego().empty()) m->Anota("Error de Teighaâ¢ for .dgn: al guardar el archivo: " + juego[0]->target() + "\n");
    return kDGN8FalloKit;
  }
  if (juego.size() <= 1) return kDGN8Hecho;
  // The set's own lines, apart from any a map still in work has for its
  // log; what the run has said once stays said.
  vfs::Notices& del_run = mapas.front()->run_.avisos;
  vfs::Notices avisos;
  avisos.without_locks = del_run.without_locks;
  const vfs::SetCommit hecho = vfs::commit_set(juego, avisos);
  del_run.without_locks = avisos.without_locks;
  // What settling a killed run's set left goes to the first map's log.
  if (!avisos.lines.empty()) {
    std::string texto;
    for (const std::string& linea : avisos.lines) texto += linea;
    mapas.front()->Anota(texto);
    mapas.front()->juego_en_conflicto_ = mapas.front()->juego_en_conflicto_ || avisos.left_to_user;
  }
  if (hecho.status == vfs::SetStatus::committed) return kDGN8Hecho;
  for (CBINDGN8* m : mapas) {
    m->Anota(vfs::commit_failure_line(hecho));
    for (CFicheroDGN8* f : {&m->triangulos, &m->indice, &m->principal}) f->Descarta();
  }
  return hecho.status == vfs::SetStatus::in_use ? kDGN8FicherosEnUso : kDGN8FalloKit;
}

int CBINDGN8::GuardaSolo() {
  std::vector<int> guardado;
  std::string error;
  if (guarda_juntos({this}, guardado, error)) return guardado.front();
  // The values could not be written: the files stay as they were.
  Anota(linea_valores_no_escritos(ruta_atributos, error, false));
  for (CFicheroDGN8* f : {&triangulos, &indice, &principal}) f->Descarta();
  return kDGN8ValoresNoEscritos;
}

bool guarda_juntos(const std::vector<CBINDGN8*>& mapas, std::vector<int>& guardados, std::string& error) {
  guardados.assign(mapas.size(), kDGN8Hecho);
  CBINDGN8* const con_valores = [&]() -> CBINDGN8* {
    for (CBINDGN8* m : mapas)
      if (!m->valores_.empty()) return m;
    return nullptr;
  }();
  std::optional<jet::Transaction> escritura;
  if (con_valores != nullptr) {
    jet::Connection& bd = con_valores->atributos.Conexion();
    escritura.emplace(bd, jet::Transaction::Lock::Immediate);
    if (!escritura->active()) error = escritura->error().empty() ? bd.error() : escritura->error();
    for (CBINDGN8* m : mapas) {
      if (escritura->active() && !escribe_valores(bd, m->valores_, m->filas_, error)) escritura->rollback();
    }
    if (!escritura->active()) return false;
  }
  const int ficheros = guarda_ficheros(mapas);
  if (ficheros != kDGN8Hecho) {
    guardados.assign(mapas.size(), ficheros);
    return true;
  }
  if (escritura && !escritura->commit()) {
    for (std::size_t i = 0; i < mapas.size(); ++i) {
      if (mapas[i]->valores_.empty()) continue;
      mapas[i]->Anota(linea_valores_no_escritos(mapas[i]->ruta_atributos, escritura->error(), true));
      guardados[i] = kDGN8ValoresNoEscritos;
    }
  }
  return true;
}

int CBINDGN8::FicherosConElementos() {
  const struct {
    const std::string& ruta;
    std::size_t escritos, rechazados;
  } ficheros[] = {{ruta_dgn_mdt, escritos_mdt_, rechazados_mdt_},
                  {ruta_dgn_idx, indice.Escritos(), indice.Rechazados()},
                  {ruta_dgn, principal.Escritos(), principal.Rechazados()}};
  int r = kDGN8Hecho;
  for (const auto& f : ficheros) {
    if (f.rechazados == 0 || f.escritos > 0) continue;
    log_errores.printf("Error: El fichero DGN %s no tiene ning\xC3\xBAn elemento: se rechazaron los %zu que se "
                       "le ofrecieron\n",
                       f.ruta.c_str(), f.rechazados);
    r = kDGN8FicheroSinElementos;
  }
  return r;
}

void CBINDGN8::Anota(const std::string& texto) {
  vfs::CrlfWriter log;
  const bool escrito = log.open(ruta_errores, vfs::CrlfWriter::Mode::Append) && (log.write(texto), true);
  if (!log.close() || !escrito) anotacion_fallida_ = true;
}

void CBINDGN8::Avisa() {
  juego_en_conflicto_ = AvisaEnRegistro(run_.avisos, log_errores) || juego_en_conflicto_;
  run_.avisos.take();
}

bool CBINDGN8::CierraSalidas() {
  libera_mdt(terreno_);
  if (transaccion_ && transaccion_->active() && !transaccion_->commit())
    std::printf("%s\n", transaccion_->error().c_str());
  transaccion_.reset();
  if (salidas_cerradas_) return true;
  salidas_cerradas_ = true;
  bool escrito = !err_bin_fallido_;
  if (err_bin_ != nullptr) escrito = std::fclose(err_bin_) == 0 && escrito;
  err_bin_ = nullptr;
  err_bin_fallido_ = false;
  const bool abierto = log_errores.is_open();
  return (log_errores.close() || !abierto) && escrito;
}

void CBINDGN8::Suelta() {
  valores_.clear();
  for (CFicheroDGN8* f : {&triangulos, &indice, &principal}) f->Descarta();
  bloqueo_.Suelta();
}
