// CrearMDT: a terrain model built from the lines and points of a drawing
// through the triangulation of the geometry library; PtCurvas, the contour
// check on a model built so.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mensajes.h"
#include "mdt/controles_mdt.h"
#include "mdt/mdt.h"
#include "texto/texto_entrada.h"
#include "triangulacion.h"
#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/fichero_vexo.h"
#include "vfs/atomic_file.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

constexpr int32_t kModeloEscrito = 0;
constexpr int32_t kExcepcionAlEscribir = 1;
constexpr int32_t kModeloNoEscrito = 2;
constexpr int32_t kModeloNoCreado = 3;
constexpr int32_t kSinTriangulacion = 4;
constexpr int32_t kPuntosEnLinea = 5;
constexpr int32_t kExtensionExcesiva = 6;
constexpr int32_t kNadaDeLaLista = 7;
constexpr int32_t kDemasiadosCodigosRuptura = 8;
// The model was written without some break segments it could not hold.
constexpr int32_t kModeloSinAlgunasRupturas = 9;
constexpr int32_t kUnidadesInvalidas = 96;
constexpr int32_t kListaNoLeida = 97;
constexpr int32_t kDibujoNoAbierto = 98;
constexpr int32_t kTareasNoCreadas = 103;

// The export's status for a failed build: the triangulation's reasons
// apart, anything else (nothing to triangulate, memory) 4.
int32_t estado_de_construccion(int r) {
  switch (r) {
    case Nodera::kMdtSinTriangulacion:
    case Nodera::kMdtSinRejilla: return kPuntosEnLinea;
    case Nodera::kMdtMarcoFueraDeRango: return kExtensionExcesiva;
    case Nodera::kMdtDemasiadasRupturas: return kDemasiadosCodigosRuptura;
    default: return kSinTriangulacion;
  }
}

// Decimals of the model's integer units: tenths and hundredths of a metre
// as the drawing holds them, thousandths otherwise.
signed char decimales(int32_t unidades_por_metro) {
  if (unidades_por_metro == 10) return 1;
  if (unidades_por_metro == 100) return 2;
  return 3;
}

// Whether the records of one code field are listed, and its text. Records
// mostly come in runs of one code: a record without links (whose secondary
// codes could be listed) takes the answer of the last such record when its
// code field is the same.
class CodigoListado {
 public:
  explicit CodigoListado(const std::vector<int32_t>& codigos) : codigos_(codigos) {}
  // Whether the record is listed; its code text is Texto() after.
  bool Listado(const CEntidad& e) {
    if (e.NumEnlaces() != 0) {
      enlazado_ = e.Codigo();
      actual_ = &enlazado_;
      return e.BuscaCodigoEnLista(codigos_) >= 0;
    }
    if (!sabido_ || std::memcmp(campo_, e.cabecera.code, sizeof campo_) != 0) {
      std::memcpy(campo_, e.cabecera.code, sizeof campo_);
      listado_ = e.BuscaCodigoEnLista(codigos_) >= 0;
      texto_ = e.Codigo();
      sabido_ = true;
    }
    actual_ = &texto_;
    return listado_;
  }
  const std::string& Texto() const { return *actual_; }

 private:
  const std::vector<int32_t>& codigos_;
  char campo_[vexo::kHeaderCodeField] = {};
  bool sabido_ = false;
  bool listado_ = false;
  std::string texto_;
  std::string enlazado_;
  const std::string* actual_ = &texto_;
};

// One live non-text record whose code (main or secondary) is listed, as one
// line under its main code.
void anade_linea(const CEntidad& e, CodigoListado& listado, Nodera::CLineasCarga& lineas) {
  if (!e.Viva() || e.Tipo() == vexo::kKindText || !listado.Listado(e)) return;
  const std::size_t desde = lineas.puntos.size();
  for (const vexo::Point& p : e.puntos) lineas.puntos.emplace_back(p.x, p.y, p.z);
  lineas.Linea(listado.Texto(), desde);
}

// The listed records of the drawing open at `fd`, read one at a time into
// one entity, straight into the plain lines the build takes; where and why
// the reading stopped (a damaged drawing is one that stops short of a clean
// end, or changed while it was read).
vexo::LoadEnd lee_lineas(int fd, const std::vector<int32_t>& codigos, Nodera::CLineasCarga& lineas) {
  // The file's size bounds the points and the lines it holds (a line has a
  // point at least): room for all of them at once, so that the arrays never
  // move while they grow. Room never written takes no memory.
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    const auto bytes = static_cast<std::size_t>(st.st_size);
    lineas.puntos.reserve(bytes / vexo::kPointSize);
    lineas.lineas.reserve(bytes / (vexo::kHeaderSize + vexo::kPointSize));
  }
  CEntidad entidad;
  CodigoListado listado(codigos);
  return vexo::scan_file(fd, [&](std::span<const unsigned char> ventana, std::size_t offset) {
    if (offset > INT32_MAX) return vexo::ReadInfo{};  // no 32-bit offset could name it
    // The header first: a whole record without links (a sheet's spot heights
    // and lines mostly) is taken as it lies, its points straight from the
    // bytes, and only a listed live line's; with it, the records after it
    // that repeat its status bytes (and have a 32-bit offset), which read
    // as it does.
    vexo::ReadInfo info = vexo::measure_record(ventana, 0, entidad.cabecera);
    const vexo::Header& h = entidad.cabecera;
    if (info.result == vexo::kRead && info.cut == vexo::CutIn::kNone && h.link_count == 0) {
      const std::size_t registros =
          1 + vexo::repeated_records(ventana, info.size, (INT32_MAX - offset) / info.size);
      const std::size_t tamano = info.size;
      info.size *= registros;
      if (h.kind != vexo::kKindLine || !entidad.Viva() || !listado.Listado(entidad)) return info;
      // Spot heights are one line each: a run of them is one call.
      const bool sueltos = h.point_count == 1;
      const std::size_t desde = lineas.puntos.size();
      for (std::size_t r = 0; r < registros; ++r) {
        const std::size_t suyos = lineas.puntos.size();
        const unsigned char* bytes = ventana.data() + r * tamano + vexo::kHeaderSize;
        for (std::size_t k = 0; k < h.point_count; ++k, bytes += vexo::kPointSize) {
          vexo::Point p;
          vexo::decode_point(bytes, p);
          lineas.puntos.emplace_back(p.x, p.y, p.z);
        }
        if (!sueltos) lineas.Linea(listado.Texto(), suyos);
      }
      if (sueltos) lineas.Linea(listado.Texto(), desde, true);
      return info;
    }
    entidad.LeeDe(ventana, 0, &info);
    if (info.result == vexo::kRead) anade_linea(entidad, listado, lineas);
    return info;
  });
}

// A log line without its end of line.
std::string linea_de_log(std::string texto) {
  while (!texto.empty() && texto.back() == '\n') texto.pop_back();
  return texto;
}

// Any patterned code gives vertices and, as the parameters allow, break lines.
Nodera::CDataTriangulacion parametros() {
  Nodera::CDataTriangulacion data;
  const Nodera::CElementoVexoTab todo(Nodera::CTipoDat::Grafico, "*", 70, 70, 70, 0, 0, "", 1);
  data.CodigosVertices.Inserta(todo, true);
  data.CodigosRupturas.Inserta(todo, true);
  return data;
}

// The model goes to a temporary file beside the target, which it replaces
// only once complete: a failed build never leaves a partial model. The file
// is open from before the build, which writes there what it can as it goes.
struct FicheroModelo {
  FicheroModelo(const char* ruta, vfs::FolderNames& carpetas) : destino(ruta, &carpetas) {
    abierto = destino.ok() &&
              fichero.Open(destino.temp_path(), Nodera::CFile::modeCreate | Nodera::CFile::modeWrite |
                                                    Nodera::CFile::modeSequential);
  }
  vfs::AtomicFile destino;
  Nodera::CFile fichero;  // closed before the temporary goes, when it goes
  bool abierto = false;
};

// The rest of the model written to its temporary file, which is closed:
// kModeloEscrito, or the failure's status.
int32_t termina_modelo(const Nodera::CTriangulacion& mdt, FicheroModelo& modelo) {
  if (!modelo.abierto) return kModeloNoCreado;
  try {
    if (mdt.Write(&modelo.fichero) != Nodera::kMdtOk) return kModeloNoEscrito;
    modelo.fichero.Close();
  } catch (...) {
    return kExcepcionAlEscribir;
  }
  return kModeloEscrito;
}

// The log of a model: its path with ".err" appended.
std::string log_de_modelo(std::string_view modelo) { return std::string(modelo) + ".err"; }

// The log beside the model holds the messages of its last build, one a line,
// written here under a temporary name that close() renames; a build without
// messages leaves none (the old log goes, `log` stays closed). False when it
// cannot be written or removed.
bool prepara_log(vfs::CrlfWriter& log, const std::string& ruta, const std::vector<std::string>& textos,
                 vfs::FolderNames& carpetas) noexcept {
  try {
    if (textos.empty()) {
      vfs::remove_file(ruta, &carpetas);
      return !vfs::exists(ruta, &carpetas);
    }
    if (!log.open(ruta, vfs::CrlfWriter::Mode::Replace, &carpetas)) return false;
    for (const std::string& t : textos) log.write_line(t);
    return log.flush();
  } catch (...) {
    return false;
  }
}

// Replaces the log with the messages of a build that made no model.
void escribe_log(const std::string& ruta, const std::vector<std::string>& textos, vfs::FolderNames& carpetas) {
  vfs::CrlfWriter log;
  if (!prepara_log(log, ruta, textos, carpetas)) log.abandon();
  if (log.is_open()) log.close();
}

// The model and its log, both written, are synced together (their syncs
// share the file system's commits), then the log takes its name and the
// model its own after it: a kill leaves the old pair, the new log with the
// old model, or the new pair. A log that cannot be kept keeps the old model;
// a model that cannot be written still leaves the new log.
int32_t escribe(const Nodera::CTriangulacion& mdt, FicheroModelo& modelo, vfs::CrlfWriter& log) {
  const int32_t escrito = termina_modelo(mdt, modelo);
  if (escrito == kModeloEscrito && log.is_open()) {
    vfs::AtomicFile* ambos[] = {log.replacement(), &modelo.destino};
    vfs::sync_files(ambos);
  }
  if (log.is_open() && !log.close()) return kModeloNoEscrito;
  if (escrito != kModeloEscrito) return escrito;
  return modelo.destino.commit() ? kModeloEscrito : kModeloNoEscrito;
}

// The triangulation of the listed entities of the drawing: kModeloEscrito
// when built (nothing written yet), kModeloSinAlgunasRupturas when built
// without some break segments, else the failure's status. A drawing that
// is damaged or has nothing listed is named in `mensajes`; what opening the
// drawing has for the log goes into `avisos`.
int32_t construye(const char* ruta_dibujo, const char* ruta_lista, Nodera::CTriangulacion& mdt,
                  Nodera::CMensajes& mensajes, vfs::Notices& avisos) {
  Nodera::CLineasCarga lineas;
  {
    // The drawing stays open, under its shared lock, until it is read.
    const int fd = ruta_dibujo == nullptr ? -1 : abre_dibujo(ruta_dibujo, vfs::Access::ReadShared, &avisos);
    if (fd < 0) return kDibujoNoAbierto;
    const struct Cierra {
      int fd;
      ~Cierra() { ::close(fd); }
    } cierra{fd};
    std::vector<int32_t> codigos;
    if (ruta_lista == nullptr || lee_lista_codigos(ruta_lista, codigos) != 0) return kListaNoLeida;
    // Part of a drawing is not its model: the build fails as for a drawing
    // that does not open.
    const vexo::LoadEnd fin = lee_lineas(fd, codigos, lineas);
    if (fin.damaged()) {
      mensajes.Anade(linea_de_log(aviso_dibujo_danado(ruta_dibujo, fin)));
      return kDibujoNoAbierto;
    }
  }
  if (lineas.lineas.empty()) {
    mensajes.Anade(vfs::cformat("ERROR: Ning\xc3\xban elemento del dibujo %s tiene un c\xc3\xb3" "digo de la lista %s",
                                ruta_dibujo, ruta_lista));
    return kNadaDeLaLista;
  }
  const int r = mdt.Run(lineas, 0.1);
  if (r == Nodera::kMdtOk) return kModeloEscrito;
  // A model built without some break segments is written all the same.
  return r == Nodera::kMdtRupturaSinLados ? kModeloSinAlgunasRupturas : estado_de_construccion(r);
}

int32_t crea(const char* ruta_dibujo, const char* ruta_lista, const char* ruta_modelo, const int32_t* unidades) {
  if (unidades == nullptr) return kUnidadesInvalidas;
  if (ruta_modelo == nullptr || *ruta_modelo == '\0') return kModeloNoCreado;
  const std::string log = log_de_modelo(ruta_modelo);
  // The model's folder is listed once for the call: its checks, its log and
  // its write look up the names the model and the log are spelt by there,
  // which a small build would otherwise pay for in listings.
  // They carry what the build has for its log, the console (said once for
  // the build).
  AvisosEnConsola consola;
  vfs::FolderNames& carpetas = consola.carpetas;
  // Neither the model nor its log replaces the drawing or the list.
  if (vfs::output_is_input({ruta_modelo, log}, {texto_argumento(ruta_dibujo), texto_argumento(ruta_lista)},
                           &carpetas))
    return kModeloNoCreado;
  const Nodera::CDataSemilla semilla(decimales(*unidades));
  // The messages of the triangulation during this build (a break segment
  // that could not be kept, break lines crossing at other heights), gathered
  // for the log beside the model; it outlives the model that reports to it.
  Nodera::CMensajes mensajes;
  FicheroModelo modelo(ruta_modelo, carpetas);
  std::unique_ptr<Nodera::CTriangulacion> mdt;
  const int32_t r = protege(kSinTriangulacion, [&] {
    mdt = std::make_unique<Nodera::CTriangulacion>(&semilla, parametros(), true);
    mdt->SetMensajes(&mensajes);
    mdt->EscribeEn(modelo.abierto ? &modelo.fichero : nullptr);
    return construye(ruta_dibujo, ruta_lista, *mdt, mensajes, consola.avisos);
  });
  if (r != kModeloEscrito && r != kModeloSinAlgunasRupturas) {
    escribe_log(log, mensajes.Textos(), carpetas);
    // A model this build could not make is no longer the drawing's: it goes,
    // so that no later step takes it for the current one. (A failure to
    // write a built model leaves the old file whole, as every rewrite does.)
    vfs::remove_file(ruta_modelo, &carpetas);
    return r;
  }
  vfs::CrlfWriter registro;
  if (!prepara_log(registro, log, mensajes.Textos(), carpetas)) {
    registro.abandon();
    return kModeloNoEscrito;
  }
  const int32_t escrito = escribe(*mdt, modelo, registro);
  return escrito == kModeloEscrito ? r : escrito;
}

}  // namespace

int32_t CrearMDT(const char* dibujo, const char* lista, const char* modelo, const int32_t* unidades) {
  return protege(kSinTriangulacion, [&] { return crea(dibujo, lista, modelo, unidades); });
}

int32_t PtCurvas(const char* dibujo, const char* lista_modelo, const char* lista, const char* tareas,
                 int32_t* cuenta, const int32_t* unidades, const int32_t* desplazamiento,
                 const int32_t* tolerancia) {
  if (dibujo == nullptr) return kDibujoNoAbierto;
  std::string modelo;
  const int32_t r = protege(kSinTriangulacion, [&] {
    modelo = vfs::change_extension(dibujo, ".MDT2");
    // Neither the scratch model nor the task file may be one of the inputs.
    const std::vector<std::string> entradas = {dibujo, texto_argumento(lista_modelo), texto_argumento(lista)};
    if (vfs::output_is_input({modelo, log_de_modelo(modelo)}, entradas)) return kModeloNoCreado;
    if (vfs::output_is_input({texto_argumento(tareas)}, entradas)) return kTareasNoCreadas;
    return crea(dibujo, lista_modelo, modelo.c_str(), unidades);
  });
  if (r != kModeloEscrito && r != kModeloSinAlgunasRupturas) return r;
  // The build has freed its arrays: the check does not add to them.
  return comprueba_curvas(dibujo, modelo, lista, tareas, cuenta, unidades, desplazamiento, tolerancia);
}
