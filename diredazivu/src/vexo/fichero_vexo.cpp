#include "vexo/fichero_vexo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "vexo/es_descriptor.h"
#include "vfs/atomic_file.h"
#include "vfs/paths.h"

CFicheroVexo::~CFicheroVexo() { Cierra(); }

void CFicheroVexo::Cierra() {
  Vuelca();
  retiene_ = false;
  conocido_ = false;
  entidades.clear();
  offsets_de_carga_.clear();
  if (descriptor >= 0) {
    ::close(descriptor);
    descriptor = -1;
  }
}

bool CFicheroVexo::AbreDescriptor(const std::string& ruta_dada, vfs::Access acceso) {
  Cierra();
  fin_ = vexo::LoadEnd{};
  ruta = ruta_dada;
  descriptor = abre_dibujo(ruta_dada, acceso, avisos_);
  return descriptor >= 0;
}

int abre_dibujo(const std::string& ruta, vfs::Access acceso, vfs::Notices* avisos) {
  vfs::Notices propios;
  const int fd = vfs::open_drawing(ruta, acceso, avisos != nullptr ? *avisos : propios);
  for (const std::string& linea : propios.lines) std::fputs(linea.c_str(), stdout);
  std::fflush(stdout);
  if (fd >= 0 || errno != EWOULDBLOCK) return fd;
  std::printf("ERROR: El dibujo %s esta en uso\n", ruta.c_str());
  std::fflush(stdout);
  errno = EWOULDBLOCK;
  return -1;
}

template <typename Usa>
void CFicheroVexo::Carga(const AsignadorPuntos<vexo::Point>& asignador, Usa&& usa) {
  fin_ = vexo::scan_file(descriptor, [&](std::span<const unsigned char> ventana,
                                         std::size_t offset) {
    if (offset > INT32_MAX) return vexo::ReadInfo{};  // no 32-bit offset could name it
    auto entidad = std::make_unique<CEntidad>(asignador);
    vexo::ReadInfo info;
    entidad->LeeDe(ventana, 0, &info);
    entidad->offset = static_cast<int32_t>(offset);
    if (info.result == vexo::kRead) usa(std::move(entidad));
    return info;
  });
  // The descriptor stands where reading record by record would leave it.
  ::lseek(descriptor, static_cast<off_t>(fin_.offset), SEEK_SET);
}

bool CFicheroVexo::Abre(const std::string& ruta_dada) { return AbreYCarga(ruta_dada, vfs::Access::ReadWrite); }

bool CFicheroVexo::AbreParaLeer(const std::string& ruta_dada) {
  return AbreYCarga(ruta_dada, vfs::Access::ReadShared);
}

bool CFicheroVexo::AbreParaLeerJuntoA(const std::string& ruta_dada, const CFicheroVexo& editor) {
  struct stat propio, otro;
  const bool mismo = editor.descriptor >= 0 && ::fstat(editor.descriptor, &otro) == 0 &&
                     ::stat(vfs::resolve(ruta_dada).c_str(), &propio) == 0 && propio.st_dev == otro.st_dev &&
                     propio.st_ino == otro.st_ino;
  return AbreYCarga(ruta_dada, mismo ? vfs::Access::Read : vfs::Access::ReadShared);
}

bool CFicheroVexo::AbreParaReemplazar(const std::string& ruta_dada) {
  return AbreYCarga(ruta_dada, vfs::Access::ReadExclusive);
}

bool CFicheroVexo::AbreParaReparar(const std::string& ruta_dada) {
  return AbreYCarga(ruta_dada, vfs::Access::ReadShared, true);
}

bool CFicheroVexo::AbreYCarga(const std::string& ruta_dada, vfs::Access acceso, bool parte) {
  if (!AbreDescriptor(ruta_dada, acceso)) return false;
  // The file as opened: one rewritten between the count and the load, or
  // during either, is not one drawing read whole.
  const vexo::FileStamp abierto = vexo::file_stamp(descriptor);
  // Counted first (headers only): the arrays are filled in place instead of
  // being moved through ever larger copies of themselves.
  const std::size_t registros = vexo::count_records(descriptor);
  entidades.reserve(registros);
  offsets_de_carga_.reserve(registros);
  // The points go one after another into one store: a record's points take
  // no more bytes than the record, so the file's size is room enough (the
  // heap serves whatever a file grown meanwhile needs beyond it). The
  // entities hold the store from here on.
  struct stat st;
  AlmacenPuntos* almacen = ::fstat(descriptor, &st) == 0 && st.st_size > 0
                               ? AlmacenPuntos::Crea(static_cast<std::size_t>(st.st_size))
                               : nullptr;
  const AsignadorPuntos<vexo::Point> asignador(almacen);
  if (almacen) almacen->Suelta();  // the allocator holds it now
  Carga(asignador, [this](std::unique_ptr<CEntidad> e) {
    e->AnotaGuardado();
    offsets_de_carga_.push_back(e->offset);
    entidades.push_back(std::move(e));
  });
  if (almacen) almacen->Cierra();
  if (vexo::changed_between(abierto, EstadoDelNombre())) fin_.changed = true;
  if (fin_.damaged() && !parte) {
    const vexo::LoadEnd fin = fin_;
    Cierra();
    fin_ = fin;
    return false;
  }
  conocido_ = true;
  AnotaEscritura();
  return true;
}

void CFicheroVexo::AnotaEscritura() {
  anotado_ = vexo::file_stamp(descriptor);
  conocido_ = conocido_ && anotado_.known;
  comprobado_ = false;
}

vexo::FileStamp CFicheroVexo::EstadoDelNombre() const { return vexo::file_stamp(vfs::resolve(ruta)); }

bool CFicheroVexo::SinCambios() {
  if (!conocido_ || comprobado_) return conocido_;
  // Checked once after each write of this object, not for every record.
  const vexo::FileStamp ahora = EstadoDelNombre();
  conocido_ = ahora.known && !vexo::changed_between(anotado_, ahora);
  comprobado_ = conocido_;
  return conocido_;
}

int CFicheroVexo::Graba(CEntidad& entidad, bool actualiza) {
  vexo::Header guardado;
  const bool sin_cambios = SinCambios();
  if (entidad.offset < 0 || !entidad.GuardadoConocido(guardado) || !sin_cambios) {
    if (retiene_ || !Vuelca()) return kFalloDeEscritura;
    const int r = entidad.Graba(descriptor, actualiza);
    AnotaEscritura();
    return r;
  }
  int r = entidad.PreparaGrabacion(actualiza);
  if (r == kGrabado) r = entidad.ComparaConGuardado(guardado);
  if (r != kGrabado) return r;
  const std::size_t antes = pendiente_.size();
  entidad.CodificaComoGuardado(pendiente_);
  const std::size_t largo = pendiente_.size() - antes;
  const int64_t desde = entidad.offset;
  if (!tramos_.empty() && tramos_.back().first + static_cast<int64_t>(tramos_.back().second) == desde) {
    tramos_.back().second += largo;
  } else {
    tramos_.emplace_back(desde, largo);
  }
  if (!retiene_ && pendiente_.size() >= kBloque && !Vuelca()) return kFalloDeEscritura;
  return kGrabado;
}

int CFicheroVexo::Reemplaza(CEntidad& entidad, const std::vector<CFilaCodigo>* filas) {
  vexo::Header guardado;
  const bool sin_cambios = SinCambios();
  const bool conocido = entidad.offset < 0 || entidad.GuardadoConocido(guardado);
  if (!conocido || !sin_cambios) {
    if (retiene_ || !Vuelca()) return kFalloDeEscritura;
    const int r = filas ? entidad.ReemplazaConCodigos(descriptor, *filas) : entidad.Reemplaza(descriptor);
    AnotaEscritura();
    return r;
  }
  const int r = entidad.CompruebaReemplazo(filas);
  if (r != kGrabado) return r;
  if (entidad.offset >= 0 && guardado.kind != vexo::kKindLine && guardado.kind != vexo::kKindText) {
    return kNiLineaNiTexto;
  }
  entidad.CodificaReemplazo(filas, anexos_);
  if (entidad.offset >= 0) borrados_.push_back(entidad.offset);
  entidad.offset = -1;
  if (!retiene_ && anexos_.size() >= kBloque && !Vuelca()) return kFalloDeEscritura;
  return kGrabado;
}

int CFicheroVexo::Borra(CEntidad& entidad) {
  if (entidad.offset < 0) return kGrabado;
  vexo::Header guardado;
  const bool sin_cambios = SinCambios();
  if (!entidad.GuardadoConocido(guardado) || !sin_cambios) {
    if (retiene_ || !Vuelca()) return kFalloDeEscritura;
    const int r = entidad.Borra(descriptor);
    AnotaEscritura();
    return r;
  }
  if (guardado.kind != vexo::kKindLine && guardado.kind != vexo::kKindText) return kNiLineaNiTexto;
  borrados_.push_back(entidad.offset);
  entidad.offset = -1;
  return kGrabado;
}

bool CFicheroVexo::EscribeTramos() {
  std::size_t desde = 0;
  for (const auto& [offset, largo] : tramos_) {
    if (!escribe_todo_en(descriptor, pendiente_.data() + desde, largo, offset)) return false;
    desde += largo;
  }
  return true;
}

bool CFicheroVexo::EscribeAnexos() {
  if (anexos_.empty()) return true;
  // As Anade writes: the descriptor is left at the end of the file.
  return anade_todo(descriptor, anexos_.data(), anexos_.size());
}

bool CFicheroVexo::MarcaBorrados() {
  // Marks close together are made by reading the stretch of file that holds
  // them, setting their status bytes and writing it back: one read and one
  // write instead of one write per record. Nothing else writes the file
  // meanwhile (its size and modification time are those noted).
  constexpr int64_t kHueco = 16 << 10;
  constexpr int64_t kTramoMaximo = int64_t{4} << 20;
  std::sort(borrados_.begin(), borrados_.end());
  std::vector<unsigned char> tramo;
  for (std::size_t i = 0; i < borrados_.size();) {
    std::size_t j = i;
    while (j + 1 < borrados_.size() && borrados_[j + 1] - borrados_[j] <= kHueco &&
           borrados_[j + 1] - borrados_[i] < kTramoMaximo) {
      ++j;
    }
    const int64_t desde = borrados_[i] + static_cast<int64_t>(vexo::kStatusOffset);
    tramo.resize(static_cast<std::size_t>(borrados_[j] - borrados_[i]) + 1);
    if (j > i && lee_todo_en(descriptor, tramo.data(), tramo.size(), desde) < tramo.size()) return false;
    for (std::size_t k = i; k <= j; ++k) {
      tramo[static_cast<std::size_t>(borrados_[k] - borrados_[i])] = static_cast<unsigned char>(vexo::kStatusDeleted);
    }
    if (!escribe_todo_en(descriptor, tramo.data(), tramo.size(), desde)) return false;
    i = j + 1;
  }
  return true;
}

void CFicheroVexo::Descarta() {
  pendiente_.clear();
  tramos_.clear();
  anexos_.clear();
  borrados_.clear();
}

bool CFicheroVexo::Vuelca() {
  if (tramos_.empty() && anexos_.empty() && borrados_.empty()) return true;
  const bool escrito = EscribeTramos() && EscribeAnexos() && MarcaBorrados();
  pendiente_.clear();
  tramos_.clear();
  anexos_.clear();
  borrados_.clear();
  AnotaEscritura();
  return escrito;
}

int CFicheroVexo::BuscaOffset(int32_t offset) const {
  // Entities keep their load offsets unless deleted (-1) or appended anew
  // (past the end of the loaded file), so the loaded offsets find the first
  // match; anything else is looked for in order.
  auto it = std::lower_bound(offsets_de_carga_.begin(), offsets_de_carga_.end(), offset);
  if (it != offsets_de_carga_.end() && *it == offset) {
    const auto i = static_cast<std::size_t>(it - offsets_de_carga_.begin());
    if (i < entidades.size() && entidades[i]->offset == offset) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < entidades.size(); ++i) {
    if (entidades[i]->offset == offset) return static_cast<int>(i);
  }
  return -1;
}

bool CFicheroVexo::CopiaActivas(const std::string& origen, const std::string& destino) {
  if (!AbreDescriptor(origen, vfs::Access::ReadShared)) return false;
  if (vfs::output_is_input({destino}, {origen})) return false;
  // What it has for a log goes where the drawing's goes (abre_dibujo).
  vfs::FolderNames carpetas(avisos_);
  vfs::AtomicFile salida(destino, &carpetas);
  if (avisos_ == nullptr) vfs::put_lines(salida.notices(), stdout);
  if (!salida.ok()) return false;
  constexpr std::size_t kBloque = std::size_t{4} << 20;
  std::vector<unsigned char> bytes;
  bool escrito = true;
  auto vuelca = [&] {
    escrito = salida.write(bytes.data(), bytes.size()) && escrito;
    bytes.clear();
  };
  Carga(AsignadorPuntos<vexo::Point>(), [&](std::unique_ptr<CEntidad> e) {
    if (!e->Viva()) return;
    e->Actualiza(false);
    if (!e->CabeEnFormato()) return;  // not something a reader would take back
    vexo::encode_record(e->cabecera, e->puntos, e->enlaces, bytes);
    if (bytes.size() >= kBloque) vuelca();
  });
  vuelca();
  // A copy of part of a damaged source is no copy of it: the target keeps
  // what it held.
  if (fin_.damaged()) return false;
  return escrito && salida.commit();
}

vexo::CodeForm forma_de_codigos(const CFicheroVexo& fichero) {
  vexo::CodeFormClues pistas;
  for (const auto& e : fichero.entidades) {
    if (e->Viva()) vexo::note_code_form(pistas, vexo::code_text(e->cabecera));
  }
  return vexo::code_form(pistas);
}
