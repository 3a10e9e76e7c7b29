// The three quality controls end to end on the demonstration job against
// the real libraries: each run writes its report and opens it, and every
// task file it leaves is well-formed XML for xmllint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "trabajo_demo_gui.h"
#include "vfs/numbers.h"

using testsupport::read_file;

namespace {

class ControlesDemo : public TrabajoDemoGui {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::have_program("xmllint")) << "xmllint (libxml2-utils) is needed";
    TrabajoDemoGui::SetUp();
  }
};

// The job's active sheets, in the order of the map database.
const std::vector<std::string> kActivas = {"E1-43000-58000-11", "E1-43040-58000-12", "E1-43000-58030-21", "E1-43040-58030-22"};

// What the geometric control counts on a map: the entities its editing
// stages change and add, and the errors of its checks; none on a clean map.
struct Cuentas {
  int juntadas = 0, cruces = 0, fuera_de_intervalo = 0, textos_de_cota = 0, subidas = 0, cortes = 0, ejes = 0,
      extremos = 0;
};

// The geometric report's lines for the map m with those counts; every other
// check is clean.
std::vector<std::string> LineasGeometrico(const std::string& m, const Cuentas& c) {
  auto n = [](int v) { return std::to_string(v); };
  return {"--->Juntando entidades  entidades cambiadas=" + n(c.juntadas) + " nuevas=0   ret=0\r\n",
          "--->Fichero duplicadas = " + m + ".dup.Bin  errores=0   ret=0\r\n",
          "--->ZFija1 = " + m + ".ZFija1.task.xml  errores = " + n(c.fuera_de_intervalo) + "  entidades cambiadas=" +
              n(c.fuera_de_intervalo) + " nuevas=0; ret = 0\r\n",
          "--->Punto y texto de cota = " + m + ".PtT1.task.xml  errores = " + n(c.textos_de_cota) + "; ret = 0\r\n",
          "--->PtxCurvas = " + m + ".PtxCurvas1.task.xml  errores = 0; ret = 0\r\n",
          "--->3DTxCurvas1 = " + m + ".3DTxCurvas1.task.xml  errores = 0; ret = 0\r\n",
          "--->BajaZ = " + m + ".BajaZ.task.xml  errores = " + n(c.subidas) + "  entidades cambiadas=" + n(c.subidas) +
              " nuevas=0; ret = 0\r\n",
          "--->PatronTalud = " + m + ".PatronTalud.task.xml  errores = 0; ret = 0\r\n",
          "--->Fichero intersecciones curvas de nivel 1000 = " + m + ".int1.Bin  errores=" + n(c.cruces) + "   ret=0\r\n",
          "--->Tramificando los ejes  entidades cambiadas=" + n(c.cortes) + " nuevas=" + n(c.cortes) + "   ret=0\r\n",
          "--->EJES = " + m + ".Ejes.task.xml  errores = " + n(c.ejes) + "; ret = 0\r\n",
          "--->Fichero extremos libres1 = " + m + ".ext1.task.xml  errores=" + n(c.extremos) + "   ret=0\r\n",
          "--->Fichero cruce curvas de nivel y 3DT = " + m + ".errZalti1.task.xml  errores=0   ret=0\r\n"};
}

// The titles of a task file's items, in order.
std::vector<std::string> Titulos(const std::string& tareas) {
  static const std::regex titulo("title=\"([^\"]*)\" point=");
  std::vector<std::string> titulos;
  for (std::sregex_iterator it(tareas.begin(), tareas.end(), titulo), fin; it != fin; ++it) titulos.push_back((*it)[1]);
  return titulos;
}

// The geometric report's lines of the map m: from its "Procesando" line to
// the next map's.
std::string BloqueGeometrico(const std::string& informe, const std::string& m) {
  const std::string cabeza = "Procesando el fichero VEXO ";
  const std::size_t inicio = informe.find(cabeza + m + "\r\n");
  if (inicio == std::string::npos) return {};
  const std::size_t fin = informe.find(cabeza, inicio + cabeza.size());
  return informe.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
}

TEST_F(ControlesDemo, EveryTaskFileIsWellFormed) {
  Ejecutar("mnuControlTopologico", "frmNodalexs", "Command1_1");
  Ejecutar("mnuControlDeBordes", "frmControlDeBordes", "cmdOK_1");
  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();

  const std::string hojas = carpeta + "/hojas/";
  // The task files each control must leave.
  std::vector<std::string> esperadas;
  for (std::size_t i = 1; i <= kActivas.size(); ++i) {
    esperadas.push_back(hojas + "Topologia-" + std::to_string(i) + ".task.xml");
    esperadas.push_back(hojas + "PuntosFueraZonaCartografiada-" + std::to_string(i) + ".task.xml");
  }
  for (const std::string& hoja : kActivas) {
    for (const char* resto : {".ZFija1", ".PtT1", ".BajaZ", ".Ejes", ".ext1", ".errZalti1"}) {
      esperadas.push_back(Hoja(hoja) + resto + ".task.xml");
    }
  }
  for (const std::string& tarea : esperadas) EXPECT_TRUE(std::filesystem::exists(tarea)) << tarea;

  int tareas = 0;
  for (const auto& entrada : std::filesystem::recursive_directory_iterator(carpeta)) {
    const std::string ruta = entrada.path().string();
    if (ruta.size() < 9 || ruta.compare(ruta.size() - 9, 9, ".task.xml") != 0) continue;
    ++tareas;
    const auto r = testsupport::run_command({"xmllint", "--noout", ruta});
    EXPECT_EQ(r.status, 0) << ruta << "\n" << r.output;
  }
  EXPECT_GE(tareas, static_cast<int>(esperadas.size()));

  // The reports: one block per map; entry points the library lacks are the
  // only stops a check may report.
  const std::string topologia = read_file(hojas + "ControlDeTopologia.txt");
  const std::string bordes = read_file(hojas + "ControlDeBordes.txt");
  const std::string geometrico = read_file(hojas + "ControlGeometrico.txt");
  for (const std::string& hoja : kActivas) {
    EXPECT_NE(topologia.find("FICHERO VEXO:  " + Hoja(hoja) + "\r\n"), std::string::npos) << hoja;
    EXPECT_NE(geometrico.find("Procesando el fichero VEXO " + Hoja(hoja) + "\r\n"), std::string::npos) << hoja;
  }
  // Every file the geometric report names is there under that very name.
  const std::regex nombrado("---> ?Fichero [^=]*= ?(\\S+)  errores=");
  int nombrados = 0;
  for (std::sregex_iterator it(geometrico.begin(), geometrico.end(), nombrado), fin; it != fin; ++it, ++nombrados) {
    EXPECT_TRUE(std::filesystem::exists(std::string((*it)[1]))) << (*it)[1];
  }
  EXPECT_GT(nombrados, 0) << geometrico;
  const std::regex falta("No se encuentra el punto de entrada (\\w+)");
  for (const std::string* informe : {&topologia, &bordes, &geometrico}) {
    EXPECT_EQ(informe->find("No se puede"), std::string::npos) << *informe;
    for (std::sregex_iterator it(informe->begin(), informe->end(), falta), fin; it != fin; ++it) {
      const std::string nombre = (*it)[1];
      EXPECT_TRUE(nombre == "PtCurvas" || nombre == "PatronTalud" || nombre == "CrearMDT") << nombre;
      EXPECT_FALSE(Exporta(nombre.c_str())) << nombre << " is exported and still reported missing";
    }
  }
}

// The sheets are clean for the topological control and the mapped-zone
// check: every line lies in its sheet's zone, every enclosure border carries
// its codes. The line planted outside the zone of the sheet with planted
// errors is found exactly, once that sheet is activated: its two vertices and
// its middle.
TEST_F(ControlesDemo, TopologyAndZoneAreCleanAndAPlantedLineIsFound) {
  const std::string hojas = carpeta + "/hojas/";
  auto bloque = [&](std::size_t i, int fuera) {
    const std::string n = std::to_string(i);
    return "Fichero errores del Control Topológico " + hojas + "Topologia-" + n +
           ".task.xml nº de errores = 0  ret=0 (correcto)\r\nFICHERO DE ERRORES de puntos fuera de zona "
           "cartografiada: " + hojas + "PuntosFueraZonaCartografiada-" + n + ".task.xml\r\nret = 0 (correcto) Nº "
           "errores = " + std::to_string(fuera) + "\r\n";
  };
  Ejecutar("mnuControlTopologico", "frmNodalexs", "Command1_1");
  std::string informe = read_file(hojas + "ControlDeTopologia.txt");
  for (std::size_t i = 1; i <= kActivas.size(); ++i) EXPECT_NE(informe.find(bloque(i, 0)), std::string::npos) << informe;

  // The sheet with planted errors, activated, is the fifth map of the run.
  ActivarHoja("E1-43000-58060-31");
  Ejecutar("mnuControlTopologico", "frmNodalexs", "Command1_1");
  informe = read_file(hojas + "ControlDeTopologia.txt");
  EXPECT_NE(informe.find(bloque(5, 3)), std::string::npos) << informe;
  for (std::size_t i = 1; i <= kActivas.size(); ++i) EXPECT_NE(informe.find(bloque(i, 0)), std::string::npos) << informe;
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// The geometric control is clean on every sheet: no line is drawn twice
// (parcel boundaries are one network); every axis meets another at one end
// at least, with no height step where streets meet; lines cut at the sheet's
// edge end on the mapped zone's frame, so no end is free. The spot-height
// text planted away from any spot point on the sheet with planted errors is
// found exactly.
TEST_F(ControlesDemo, HeightChecksAreCleanAndFindAPlantedText) {
  auto limpio = [](const std::string& informe, const std::string& linea) {
    return informe.find(linea) != std::string::npos;
  };
  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_1");
  std::string informe = read_file(carpeta + "/hojas/ControlGeometrico.txt");
  for (const std::string& hoja : kActivas) {
    const std::string bloque = BloqueGeometrico(informe, Hoja(hoja));
    for (const std::string& linea : LineasGeometrico(Hoja(hoja), {})) {
      EXPECT_TRUE(limpio(bloque, linea)) << linea << informe;
    }
  }
  // The sheets' 3-D lines agree with their contours where they cross: the
  // models built on them have nothing to warn of.
  EXPECT_EQ(informe.find("Avisos del MDT"), std::string::npos) << informe;
  EXPECT_EQ(informe.find("distinta altura"), std::string::npos) << informe;
  // Streets meet at shared vertices: no height step along an axis.
  for (const std::string& hoja : kActivas) {
    EXPECT_EQ(read_file(Hoja(hoja) + ".Ejes.task.xml").find("diferencia de Z"), std::string::npos) << hoja;
  }
  // The spot-height text planted on the sheet with planted errors.
  ActivarHoja("E1-43000-58060-31");
  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_0");
  informe = read_file(carpeta + "/hojas/ControlGeometrico.txt");
  const std::string tareas = Hoja("E1-43000-58060-31") + ".PtT1.task.xml";
  // Besides the three spot heights whose texts wait for their heights.
  EXPECT_TRUE(limpio(informe, "--->Punto y texto de cota = " + tareas + "  errores = 10; ret = 0\r\n")) << informe;
  const auto titulos = Titulos(read_file(tareas));
  EXPECT_EQ(std::count(titulos.begin(), titulos.end(), "Error texto de cota sin punto asociado"), 1);
  EXPECT_NE(read_file(tareas).find("title=\"Error texto de cota sin punto asociado\" point=\"430020.000 4580620.000 "),
            std::string::npos);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// The geometric control over every map with every check ticked leaves
// every sheet byte for byte as it was: no two lines of a code meet alone end
// to end (nothing to join), every axis ends where it meets another (nothing
// to split).
TEST_F(ControlesDemo, TheGeometricControlLeavesEverySheetAsItWas) {
  std::map<std::string, std::string> antes;
  for (const demo::Hoja& hoja : demo::Hojas()) antes[hoja.nombre] = read_file(Hoja(hoja.nombre));
  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string informe = read_file(carpeta + "/hojas/ControlGeometrico.txt");
  for (const std::string& hoja : kActivas) {
    EXPECT_NE(informe.find("Procesando el fichero VEXO " + Hoja(hoja) + "\r\n"), std::string::npos) << hoja;
  }
  for (const auto& [hoja, bytes] : antes) {
    const std::string despues = read_file(Hoja(hoja));
    EXPECT_TRUE(despues == bytes) << hoja << ": " << bytes.size() << " bytes became " << despues.size();
  }
}

// Each stage that edits the sheet says in the report how many of its
// entities it changed and how many it added, on the lines planted for it on
// the sheet with planted errors, activated: a bank in two pieces is joined
// into one; a contour line 10 cm off its interval takes a whole height (in
// place); a bank rising downstream is reversed (in place); two axes crossing
// are split into four; with "borrar flecos" a 10 cm dangling piece is
// deleted; with "arreglar errores" a 3DT line 10 cm off the contour it
// crosses takes the contour's height there (rewritten as a new record).
TEST_F(ControlesDemo, EditingStagesOfTheGeometricControlSayWhatTheyChanged) {
  const std::string m = Hoja("E1-43000-58060-31");
  ActivarHoja("E1-43000-58060-31");
  // The 3DT line crosses a contour at a vertex of the contour: its middle.
  const auto linea = Vivos(m, "050301");
  ASSERT_EQ(linea.size(), 1u);
  const vexo::Point& a = linea[0].points.front();
  const vexo::Point& b = linea[0].points.back();
  std::optional<vexo::Point> vertice;
  for (const auto& curva : Vivos(m, "050102")) {
    for (const vexo::Point& p : curva.points) {
      if (2 * int64_t{p.x} == int64_t{a.x} + b.x && 2 * int64_t{p.y} == int64_t{a.y} + b.y) vertice = p;
    }
  }
  ASSERT_TRUE(vertice.has_value());
  EXPECT_EQ(a.z, vertice->z + kMetro / 10);
  const std::size_t ejes = Vivos(m, "040101").size();
  auto* forma = Abrir("mnuBuscarDup", "frmControlGeometrico");
  ASSERT_NE(forma, nullptr);
  for (const char* opcion : {"optExt_1", "optExt_3"}) {
    auto* boton = forma->findChild<QAbstractButton*>(opcion);
    ASSERT_NE(boton, nullptr) << opcion;
    boton->click();
  }
  Pulsar(forma, "Command1_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string informe = read_file(carpeta + "/hojas/ControlGeometrico.txt");
  for (const char* linea :
       // A line rewritten at the end of the drawing as the new version of
       // its deleted record is a changed entity, not a new one: the two
       // joined lines are two changed and none new, the two split axes two
       // changed and two new pieces, the 3DT line that got a vertex one changed.
       {"--->Juntando entidades  entidades cambiadas=2 nuevas=0   ret=0\r\n",
        ".ZFija1.task.xml  errores = 1  entidades cambiadas=1 nuevas=0; ret = 0\r\n",
        ".BajaZ.task.xml  errores = 1  entidades cambiadas=1 nuevas=0; ret = 0\r\n",
        "--->Tramificando los ejes  entidades cambiadas=2 nuevas=2   ret=0\r\n",
        "  entidades cambiadas=1 nuevas=0   ret=0\r\n------->Tolerancias utilizadas Min=20  Max=100\r\n",
        "  errores=0  entidades cambiadas=1 nuevas=0   ret=0\r\n------->Tolerancias utilizadas  Max=100 Min=20\r\n"}) {
    EXPECT_NE(informe.find(linea), std::string::npos) << linea << informe;
  }
  EXPECT_EQ(Vivos(m, "040101").size(), ejes + 2);
  const auto tres_d = Vivos(m, "050301");
  ASSERT_EQ(tres_d.size(), 1u);
  EXPECT_EQ(tres_d[0].points.size(), 3u);  // its crossing, at the contour's height
  EXPECT_EQ(tres_d[0].points[1].z, vertice->z);
}

// The coding control finds nothing on the sheets, and on the sheet with
// planted errors, once activated, the text planted there with the wrong
// justification, outside any building: no building row to link to either.
TEST_F(ControlesDemo, TheCodingControlIsCleanAndFindsAPlantedText) {
  Ejecutar("mnuControlCodificación", "frmCod", "Command1_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  for (const std::string& hoja : kActivas) {
    const std::string texto = read_file(Hoja(hoja) + ".COD.txt");
    EXPECT_NE(texto.find("\r\n\r\nSin errores\r\n"), std::string::npos) << hoja << "\n" << texto;
  }
  const std::string m = Hoja("E1-43000-58060-31");
  std::vector<vexo::Point> plantados;
  for (const auto& r : Vivos(m, "020103")) {
    if (r.header.words[vexo::kWordJustification] == 1) plantados.push_back(r.points[0]);
  }
  ASSERT_EQ(plantados.size(), 1u);
  const std::string punto = vfs::cformat("    punto %.3f %.3f ", double(plantados[0].x) / kMetro,
                                         double(plantados[0].y) / kMetro + 4000000);
  ActivarHoja("E1-43000-58060-31");
  Ejecutar("mnuControlCodificación", "frmCod", "Command1_0");
  const std::string texto = read_file(m + ".COD.txt");
  for (const char* item : {"\r\n1. Error: Texto con justificacion erronea digi=1 dgn=7\r\n",
                           "\r\n2. Error: Sin enlace con la tabla Geo3\r\n"}) {
    const std::size_t en = texto.find(item);
    ASSERT_NE(en, std::string::npos) << item << texto;
    EXPECT_EQ(texto.find("\r\n", en + 2) + 2, texto.find(punto, en)) << punto << texto;
  }
}

// The job's inactive sheet, once activated, shows each control exactly the
// errors planted in it: a river axis outside the mapped zone (its two
// vertices and its middle), a spot-height text without its point, a
// plant-count text with the wrong justification outside any building, a
// building whose centroid and plant-count text link to no row, two parcel
// references without links, three spot heights whose texts wait for their
// heights, two contours crossing at other heights, the lines the geometric
// control's editing stages mend and, against the sheet south of it, a
// contour ending 10 mm beside its neighbour's end.
TEST_F(ControlesDemo, TheSheetWithPlantedErrorsShowsExactlyThem) {
  const std::string hojas = carpeta + "/hojas/";
  const std::string m = Hoja("E1-43000-58060-31");
  ActivarHoja("E1-43000-58060-31");

  Ejecutar("mnuControlTopologico", "frmNodalexs", "Command1_0");
  EXPECT_NE(read_file(hojas + "ControlDeTopologia.txt")
                .find("Fichero errores del Control Topológico " + hojas + "Topologia-5.task.xml nº de errores = 0  "
                      "ret=0 (correcto)\r\nFICHERO DE ERRORES de puntos fuera de zona cartografiada: " + hojas +
                      "PuntosFueraZonaCartografiada-5.task.xml\r\nret = 0 (correcto) Nº errores = 3\r\n"),
            std::string::npos)
      << read_file(hojas + "ControlDeTopologia.txt");

  // The geometric control: the text without its point, the three spot
  // heights whose texts wait for their heights (each text's height against
  // what it reads and against its point's, then each point without a text of
  // its height), the two planted contours cross, the axis outside the zone
  // and the crossing axes have free ends, and the dangling bank piece's end
  // is free; its editing stages mend the lines planted for them (see
  // EditingStagesOfTheGeometricControlSayWhatTheyChanged); every other check
  // is clean.
  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_0");
  const std::string geometrico = read_file(hojas + "ControlGeometrico.txt");
  for (const std::string& linea : LineasGeometrico(m, {.juntadas = 2,
                                                         .cruces = 1,
                                                         .fuera_de_intervalo = 1,
                                                         .textos_de_cota = 10,
                                                         .subidas = 1,
                                                         .cortes = 2,
                                                         .ejes = 2,
                                                         .extremos = 1})) {
    EXPECT_NE(BloqueGeometrico(geometrico, m).find(linea), std::string::npos) << linea << geometrico;
  }
  const std::string texto_z = "Error no coincide la Z del texto y el texto rotulado tolZ=0.6";
  const std::string punto_z = "Error no coincide la Z del punto y del Texto";
  const std::string sin_texto = "Error punto sin texto asociado";
  EXPECT_EQ(Titulos(read_file(m + ".PtT1.task.xml")),
            (std::vector<std::string>{"Error texto de cota sin punto asociado", texto_z, punto_z, texto_z, punto_z,
                                      texto_z, punto_z, sin_texto, sin_texto, sin_texto}));
  EXPECT_NE(read_file(m + ".Ejes.task.xml").find("EJE con 2 extremos libres"), std::string::npos);

  Ejecutar("mnuControlDeBordes", "frmControlDeBordes", "cmdOK_1");
  const std::string bordes = read_file(hojas + "ControlDeBordes.txt");
  const std::string pareja = Hoja("E1-43000-58030-21") + "  CONTRA   " + m + "\r\nret = 0 (correcto) Nº errores = 1\r\n" +
                             "FICHERO DE ERRORES: " + Hoja("E1-43000-58030-21") + "-5.task.xml\r\n";
  EXPECT_NE(bordes.find(pareja), std::string::npos) << bordes;
  EXPECT_EQ(bordes.find("Nº errores"), bordes.find(pareja) + pareja.find("Nº errores")) << bordes;
  EXPECT_EQ(bordes.rfind("Nº errores"), bordes.find("Nº errores")) << bordes;
  const std::string tareas_bordes = read_file(Hoja("E1-43000-58030-21") + "-5.task.xml");
  EXPECT_NE(tareas_bordes.find("title=\"Dos entidades en borde con coordenadas diferentes\""), std::string::npos)
      << tareas_bordes;

  Ejecutar("mnuControlCodificación", "frmCod", "Command1_0");
  const std::string codificacion = read_file(m + ".COD.txt");
  // The misplaced text's two errors, then the building's centroid and its
  // plant-count text, then the two parcel references, in file order.
  const char* items[] = {"Error: Texto con justificacion erronea digi=1 dgn=7", "Error: Sin enlace con la tabla Geo3",
                         "Error: Sin enlace con la tabla Geo3",                 "Error: Sin enlace con la tabla Geo3",
                         "Error: Sin enlace con la tabla Geo4",                 "Error: Sin enlace con la tabla Geo4"};
  for (std::size_t i = 0; i < std::size(items); ++i) {
    const std::string item = "\r\n" + std::to_string(i + 1) + ". " + items[i] + "\r\n";
    EXPECT_NE(codificacion.find(item), std::string::npos) << item << codificacion;
  }
  EXPECT_EQ(codificacion.find("\r\n7. "), std::string::npos) << codificacion;
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// The sheet integration control with its default codes on the sheet with
// planted errors, as the job is written: the 1:1000 zone's index contours
// are continued across its limit by 1:5000 contours but for the planted one,
// and nothing else touches the limit, so the network split that runs first
// brings no other item. The planted contour is reported once at its end on
// the limit, although the two limit lines the split makes meet there.
TEST_F(ControlesDemo, TheIntegrationControlFindsThePlantedContour) {
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  const std::string m = Hoja("E1-43000-58060-31");
  // The sheet as written, read on its own: the ends of 1:1000 index
  // contours that lie on the zone's limit, and the 1:5000 contours' ends.
  using XY = std::pair<int32_t, int32_t>;
  const auto limite = Vivos(m, "001930");
  ASSERT_EQ(limite.size(), 1u);
  auto en_el_limite = [&](const vexo::Point& p) {
    const auto& a = limite[0].points;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      const int64_t cruz = int64_t{a[i + 1].x - a[i].x} * (p.y - a[i].y) - int64_t{a[i + 1].y - a[i].y} * (p.x - a[i].x);
      if (cruz == 0 && p.x >= std::min(a[i].x, a[i + 1].x) && p.x <= std::max(a[i].x, a[i + 1].x) &&
          p.y >= std::min(a[i].y, a[i + 1].y) && p.y <= std::max(a[i].y, a[i + 1].y)) {
        return true;
      }
    }
    return false;
  };
  std::set<XY> fines_5000;
  for (const char* codigo : {"005010", "005011"}) {
    for (const auto& c : Vivos(m, codigo)) {
      for (const vexo::Point& p : {c.points.front(), c.points.back()}) fines_5000.insert({p.x, p.y});
    }
  }
  std::vector<vexo::Point> sueltos;
  int continuados = 0;
  for (const auto& c : Vivos(m, "001010")) {
    for (const vexo::Point& p : {c.points.front(), c.points.back()}) {
      if (!en_el_limite(p)) continue;
      if (fines_5000.count({p.x, p.y})) {
        ++continuados;
      } else {
        sueltos.push_back(p);
      }
    }
  }
  EXPECT_EQ(continuados, 5);
  ASSERT_EQ(sueltos.size(), 1u);
  const std::string punto = vfs::cformat("%.3f %.3f ", double(sueltos[0].x) / kMetro,
                                         double(sueltos[0].y) / kMetro + 4000000);

  Module1::FicheroVexoActivo = Q(m);
  Ejecutar("mnuIntegracionCartografia", "frmIntegracionCartografia1000_5000", "cmdOK");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string tareas = EnHojas("Integracion.task.xml");
  EXPECT_EQ(read_file(EnHojas("Integracion.txt")),
            "Control De Cases: ret = 0 N\xc2\xba errores = 1\r\nFichero de errores: " + tareas + "\r\n");
  const std::string texto = read_file(tareas);
  static const std::regex item("title=\"([^\"]*)\" point=\"([^\"]*)\">\r\n<DrawingFile[^>]*><Entity index=\"(\\d+)\"");
  const auto despues = Registros(m);
  int items = 0;
  for (std::sregex_iterator it(texto.begin(), texto.end(), item), fin; it != fin; ++it, ++items) {
    EXPECT_EQ((*it)[1], "Entidad sin continuidad en este punto");
    EXPECT_EQ(std::string((*it)[2]).rfind(punto, 0), 0u) << (*it)[2] << " is not " << punto;
    // The entity named is the planted contour as the split left it.
    const std::size_t indice = std::stoul((*it)[3]);
    ASSERT_LT(indice, despues.size());
    const vexo::Record& r = despues[indice];
    EXPECT_EQ(r.header.status, vexo::kStatusLive);
    EXPECT_EQ(vexo::code_text(r.header), "001010");
    EXPECT_TRUE(r.points.front() == sueltos[0] || r.points.back() == sueltos[0]);
  }
  EXPECT_EQ(items, 1) << texto;
  const auto r = testsupport::run_command({"xmllint", "--noout", tareas});
  EXPECT_EQ(r.status, 0) << r.output;
}

// The coding control's result window lists the task items in words.
TEST_F(ControlesDemo, TheCodingControlListsItsItems) {
  const std::string m = Hoja("E1-43000-58060-31");
  ActivarHoja("E1-43000-58060-31");
  Ejecutar("mnuControlCodificación", "frmCod", "Command1_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string lista = m + ".COD.txt";
  EXPECT_EQ(Titulo(), Q(lista));
  const std::string texto = read_file(lista);
  EXPECT_EQ(texto.rfind("Control de codificación de " + m + "\r\nFichero de tareas " + m +
                            ".COD.task.xml\r\n\r\n",
                        0),
            0u)
      << texto;
  EXPECT_EQ(texto.find('<'), std::string::npos) << texto;
  EXPECT_NE(texto.find("\r\n1. "), std::string::npos) << texto;
  EXPECT_NE(texto.find("    punto "), std::string::npos) << texto;
}

}  // namespace

namespace {

// What a terrain-model build tells reaches the reports of "Generar MDT" and
// of the contour checks: the two contours crossing at other heights planted
// on the sheet with planted errors, activated.
TEST_F(ControlesDemo, TerrainModelBuildsTellTheReports) {
  const std::string m = Hoja("E1-43000-58060-31"), mdt = EnHojas("E1-43000-58060-31.MDT");
  ActivarHoja("E1-43000-58060-31");
  const vexo::Point so = Registros(m).front().points.front();  // the zone's south-west corner
  auto en = [&](double x, double y, double z) {
    return vexo::Point{so.x + static_cast<int32_t>(std::lround(x * kMetro)),
                       so.y + static_cast<int32_t>(std::lround(y * kMetro)),
                       static_cast<int32_t>(std::lround(z * kMetro))};
  };
  // The crossing, its place as the task files give it (with the job's
  // northing offset) and both heights in metres.
  const vexo::Point x = en(70, 214, 0);
  const std::string lugar = vfs::cformat("(%.3f, %.3f)", double(x.x) / kMetro, double(x.y) / kMetro + 4000000);
  auto dice_el_cruce = [&](const std::string& informe, const std::string& tras) {
    const std::size_t desde = informe.find(tras);
    if (desde == std::string::npos) return false;
    for (std::size_t k = informe.find(lugar, desde); k != std::string::npos; k = informe.find(lugar, k + 1)) {
      const std::size_t inicio = informe.rfind("\r\n", k) + 2, fin = informe.find("\r\n", k);
      const std::string linea = informe.substr(inicio, fin - inicio);
      if (linea.find("78.000") != std::string::npos && linea.find("79.000") != std::string::npos) return true;
    }
    return false;
  };

  Ejecutar("mnuMDT", "frmGenerarMDTs", "cmdGenerarMdt_0");
  const std::string generar = read_file(EnHojas("GenerarMDTs.txt"));
  EXPECT_TRUE(dice_el_cruce(generar, "Triangulación terminó con ret=0\r\n")) << lugar << "\n" << generar;
  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_0");
  std::string bloque = BloqueGeometrico(read_file(EnHojas("ControlGeometrico.txt")), m);
  EXPECT_TRUE(dice_el_cruce(bloque, "--->PtxCurvas = ")) << bloque;
  EXPECT_TRUE(dice_el_cruce(bloque, "--->3DTxCurvas1 = ")) << bloque;
  EXPECT_TRUE(std::filesystem::exists(mdt));
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

}  // namespace
