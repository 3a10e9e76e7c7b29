#include "entorno_prueba.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include <dlfcn.h>

#include <filesystem>

#include "frm_main.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"

// The ASSERT only leaves this function: the calling test goes on after a missing action, with the
// failure recorded.
void Disparar(const FrmMain* ventana, const char* nombre) {
  QAction* accion = ventana->findChild<QAction*>(nombre);
  ASSERT_NE(accion, nullptr) << nombre;
  accion->trigger();
}

Falsa::Falsa(const std::string& carpeta) {
  manejador = dlopen((carpeta + "/libdiredazivu.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(manejador, nullptr) << dlerror();
  // The library's log and results are statics that outlive this object if something else keeps the
  // library loaded, so each new Falsa clears them. Build it before setting results.
  if (manejador) reinterpret_cast<void (*)()>(dlsym(manejador, "FalsaReiniciar"))();
}

Falsa::~Falsa() {
  if (manejador) dlclose(manejador);
}

void Falsa::Resultado(const char* nombre, int32_t valor) {
  reinterpret_cast<void (*)(const char*, int32_t)>(dlsym(manejador, "FalsaPonerResultado"))(nombre, valor);
}

// The library returns a pointer into its live log; the std::string copy stays valid when later
// calls extend it.
std::string Falsa::Registro() { return reinterpret_cast<const char* (*)()>(dlsym(manejador, "FalsaRegistro"))(); }

void EntornoGui::SetUp() {
  QSettings(QSettings::IniFormat, QSettings::UserScope, Module1::kTituloAplicacion).clear();
  Module1::RutaBasura = QString::fromStdString(tmp.file("Basura.bat"));
  Module1::CadenaConexion = Module1::kPrefijoConexion;
  Module1::RutaBDMapas.clear();
  Module1::FicheroVexoActivo.clear();
  Module1::RutaUstation = "USTATION";
  ModuloDeMapas::ListaMapas.assign(1, {});
  std::filesystem::create_directories(tmp.file("sin_bibliotecas"));
  Dll::ReiniciarEnlaces();
  Dll::PonerCarpetaBibliotecas(QString::fromStdString(tmp.file("sin_bibliotecas")));
  Dialogos::Respuestas respuestas;
  respuestas.mensaje = [this](const QString& texto, Dialogos::Icono icono, const QString& titulo) {
    mensajes.push_back({texto, icono, titulo});
  };
  respuestas.fichero = [this](const QString& titulo, const QString& filtro, bool) {
    dialogos_vistos << titulo + " | " + filtro;
    if (respuestas_.empty()) return QString();
    QString ruta = respuestas_.front();
    respuestas_.pop_front();
    return ruta;
  };
  respuestas.pregunta = [this](const QString& texto, const QString&) {
    preguntas << texto;
    if (respuestas_si_no_.empty()) return true;
    const bool si = respuestas_si_no_.front();
    respuestas_si_no_.pop_front();
    return si;
  };
  // PonerRespuestas takes a whole set, so this copy is kept for the methods that change one
  // callback and install the set again.
  respuestas_dialogos_ = respuestas;
  Dialogos::PonerRespuestas(respuestas);
}

void EntornoGui::PreguntasReales() {
  respuestas_dialogos_.pregunta = nullptr;
  Dialogos::PonerRespuestas(respuestas_dialogos_);
}

void EntornoGui::MensajesReales() {
  respuestas_dialogos_.mensaje = nullptr;
  Dialogos::PonerRespuestas(respuestas_dialogos_);
}

// The callback owns its list and uses it up, so a second call replaces the answers left, whereas
// Responder appends. The changed set is not stored in respuestas_dialogos_: a later
// PreguntasReales or MensajesReales installs one without entrada, so call this after them.
void EntornoGui::Contestar(QStringList respuestas) {
  Dialogos::Respuestas r = respuestas_dialogos_;
  r.entrada = [this, respuestas](const QString& texto, const QString& titulo, const QString& defecto) mutable {
    entradas << texto + "|" + titulo + "|" + defecto;
    return respuestas.isEmpty() ? QString() : respuestas.takeFirst();
  };
  Dialogos::PonerRespuestas(r);
}

void EntornoGui::TearDown() {
  // The callbacks are still installed here, so a question raised by closing gets its answer from
  // the queue. The pointer is null when the test never called Arrancar.
  if (ventana) ventana->close();
  ventana.reset();
  Dialogos::PonerRespuestas({});
  Dll::ReiniciarEnlaces();
  Dll::PonerCarpetaBibliotecas({});
}

FrmMain* EntornoGui::Arrancar() {
  ventana.reset(Module1::Main());
  basura_arranque = Module1::RutaBasura;
  Module1::RutaBasura = QString::fromStdString(tmp.file("Basura.bat"));
  return ventana.get();
}

QString EntornoGui::Titulo() const {
  const QMdiSubWindow* marco = ventana->mdiArea()->activeSubWindow();
  return marco ? marco->windowTitle() : QString();
}

QStringList EntornoGui::Documentos() const {
  QStringList titulos;
  for (QMdiSubWindow* marco : ventana->mdiArea()->subWindowList()) {
    if (marco->widget()->objectName() == "frmDocument") titulos << marco->windowTitle();
  }
  return titulos;
}

void EntornoGui::Responder(const QStringList& rutas) {
  for (const QString& ruta : rutas) respuestas_.push_back(ruta);
}

void EntornoGui::CrearBDMapas(const std::string& ruta, const std::vector<FilaMapa>& mapas, bool config,
                              const QString& antiguo, const QString& nuevo, const QString& modelo) {
  ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(ruta), UtilBD::kMapas), 0);
  jet::Connection bd;
  ASSERT_TRUE(bd.open_file(ruta)) << bd.error();
  for (const FilaMapa& mapa : mapas) {
    // A null corona is stored as a database null, an empty but non-null one as empty text.
    ASSERT_TRUE(bd.execute("INSERT INTO Mapas (Estado, FicheroVexo, Corona) VALUES (?1, ?2, ?3)",
                           {jet::Value::yes_no(mapa.estado), mapa.fichero.toStdString(),
                            mapa.corona.isNull() ? jet::Value() : jet::Value(mapa.corona.toStdString())}))
        << bd.error();
  }
  if (config) {
    ASSERT_TRUE(bd.execute("INSERT INTO Config999 (DirectorioAntiguo, DirectorioNuevo, BaseDatosModelo, nDigitos, "
                           "UnidadesVEXO, UnidadesDGN, DesplazamientoDGN) VALUES (?1, ?2, ?3, 6, 1000, 100, 4000000)",
                           {antiguo.toStdString(), nuevo.toStdString(), modelo.toStdString()}))
        << bd.error();
  }
}

void EntornoGui::Ejecutar(const std::string& ruta, const std::string& sql) {
  jet::Connection bd;
  ASSERT_TRUE(bd.open_file(ruta)) << bd.error();
  ASSERT_TRUE(bd.execute_script(sql)) << bd.error();
}
