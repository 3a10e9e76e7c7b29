// Task files: exact bytes of every item shape, escaping and ISO-8859-1
// output, checked with xmllint as the reader.
#include "task/fichero_tareas.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "vfs/codepage.h"

namespace {

using testsupport::read_file;
using testsupport::run_command;

// The bytes Abre must leave, with the CR LF that the writer makes of each line end. The namespace
// is spelled out here, so a change to kEspacioNombresTareas fails the tests.
const std::string kApertura =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<tareas xmlns=\"http://vexora.invalid/tasks/v1.0\">\r\n";
const std::string kCierre = "</tareas>\r\n";

// googletest builds a new fixture for each test, so `dir_` is not shared between tests. Within one
// test ruta() gives the same path each time, and a later run replaces the file of an earlier one.
class FicheroTareasTest : public ::testing::Test {
 protected:
  std::string ruta() const { return dir_.file("hoja.bin.ext1.task.xml"); }

  // Writes one run with the given items and returns the file's bytes.
  std::string escribe(const std::function<void(CFicheroTareas&)>& items) {
    // Both Abre and Cierra must succeed, so a run with a refused item cannot go through here. The
    // file is read after Cierra, once the closing line is in it.
    CFicheroTareas tareas;
    EXPECT_TRUE(tareas.Abre(ruta()));
    items(tareas);
    EXPECT_TRUE(tareas.Cierra());
    return read_file(ruta());
  }

  void espera_xml_valido() {
    // An ASSERT leaves only this helper, not the test that called it. The check is for well-formed
    // XML; no schema is involved.
    ASSERT_TRUE(testsupport::have_program("xmllint"));
    const auto r = run_command({"xmllint", "--noout", ruta()});
    EXPECT_EQ(r.status, 0) << r.output;
  }

  // An attribute of the first element with that name, as xmllint reads it (UTF-8).
  std::string lee_atributo(const std::string& elemento, const std::string& atributo) {
    // The root puts its elements in a default namespace, where a plain name in XPath would match
    // nothing; local-name() looks past it.
    const auto r = run_command(
        {"xmllint", "--xpath", "string((//*[local-name()='" + elemento + "'])[1]/@" + atributo + ")", ruta()});
    EXPECT_EQ(r.status, 0) << r.output;
    std::string salida = r.output;
    // At most one line end is dropped, the one xmllint prints after the value.
    if (!salida.empty() && salida.back() == '\n') salida.pop_back();
    return salida;
  }

  testsupport::TempDir dir_;
};

// `titulo_en` stays Utf8; a test with a Windows-1252 title sets it afterwards.
ItemTarea item(int severidad, std::string modulo, std::string titulo, std::string fichero = "") {
  ItemTarea i;
  i.severidad = severidad;
  i.fichero = std::move(fichero);
  i.modulo = std::move(modulo);
  i.titulo = std::move(titulo);
  return i;
}

TEST_F(FicheroTareasTest, UnaPasadaSinHallazgosDejaTresLineas) {
  // The declaration, the root start tag and the closing line make a well-formed document even
  // without items.
  EXPECT_EQ(escribe([](CFicheroTareas&) {}), kApertura + kCierre);
  espera_xml_valido();
}

struct CasoItem {
  const char* nombre;
  std::function<void(CFicheroTareas&)> escribe;
  std::string esperado;  // bytes between the opening lines and the closing line
};

TEST_F(FicheroTareasTest, FormaExactaDeCadaItem) {
  // 123456 / 1000 = 123.456, 7890 / 1000 + 4000000 = 4000007.890 and 1500 / 1000 = 1.500; the
  // displacement goes to Y alone.
  const PuntoTarea p = punto_tarea_por_unidades(123456, 7890, 1500, 1000, 4000000);
  const std::string punto = "point=\"123.456 4000007.890 1.500\"";
  const std::vector<CasoItem> casos = {
      {"GotoPoint con dos entidades",
       [&](CFicheroTareas& t) {
         // Each Entity ends its line, so the first shares one with the DrawingFile start tag and
         // the two end tags share the last. The space that ends the title must stay.
         t.GotoPoint(item(2, "SEGMARU", "ERROR=3 extremo libre "), p, {{"/m/hoja1.bin", {4, 17}}});
       },
       "<GotoPoint severity=\"2\" file=\"\" module=\"SEGMARU\" title=\"ERROR=3 extremo libre \" " + punto +
           ">\r\n<DrawingFile path=\"/m/hoja1.bin\"><Entity index=\"4\" />\r\n<Entity index=\"17\" />\r\n"
           "</DrawingFile></GotoPoint>\r\n"},
      {"GotoPoint sin entidades",
       [&](CFicheroTareas& t) { t.GotoPoint(item(0, "ZFija", "aviso"), p); },
       "<GotoPoint severity=\"0\" file=\"\" module=\"ZFija\" title=\"aviso\" " + punto + ">\r\n</GotoPoint>\r\n"},
      {"GotoPoint con dos dibujos",
       [&](CFicheroTareas& t) {
         // The second drawing starts right behind the end tag of the first, with no line end
         // between. The `file` attribute comes from the item and not from the drawings.
         t.GotoPoint(item(2, "Velantra Control de Bordes", "t", "/m/a.bin"), p, {{"/m/a.bin", {1}}, {"/m/b.bin", {2}}});
       },
       "<GotoPoint severity=\"2\" file=\"/m/a.bin\" module=\"Velantra Control de Bordes\" title=\"t\" " + punto +
           ">\r\n<DrawingFile path=\"/m/a.bin\"><Entity index=\"1\" />\r\n"
           "</DrawingFile><DrawingFile path=\"/m/b.bin\"><Entity index=\"2\" />\r\n</DrawingFile></GotoPoint>\r\n"},
      {"ZoomEntity",
       [&](CFicheroTareas& t) { t.ZoomEntity(item(1, "EJES", "eje"), {"/m/h.bin", {0, 9}}); },
       "<ZoomEntity severity=\"1\" file=\"\" module=\"EJES\" title=\"eje\">\r\n<DrawingFile path=\"/m/h.bin\">"
       "<Entity index=\"0\" />\r\n<Entity index=\"9\" />\r\n</DrawingFile></ZoomEntity>\r\n"},
      {"MessageBox",
       [&](CFicheroTareas& t) { t.MessageBox(item(0, "LineasxRecinto", "Area=12.5")); },
       "<MessageBox severity=\"0\" file=\"\" module=\"LineasxRecinto\" title=\"Area=12.5\"></MessageBox>\r\n"},
      {"GotoPoint en una linea",
       [&](CFicheroTareas& t) { t.GotoPointEnUnaLinea(item(2, "Errores Orvalia", "(7) (1) x"), {1.5, -2.25, 0}); },
       "<GotoPoint severity=\"2\" file=\"\" module=\"Errores Orvalia\" title=\"(7) (1) x\" "
       "point=\"1.500 -2.250 0.000\"></GotoPoint>\r\n"},
      {"linea de texto",
       [&](CFicheroTareas& t) { t.Linea("Cargando la tabla catalogo del Modelo de Datos"); },
       "Cargando la tabla catalogo del Modelo de Datos\r\n"},
      {"coordenadas negativas",
       [&](CFicheroTareas& t) {
         // A negative value keeps its sign when its whole part is 0: -678 / 1000 gives -0.678.
         t.GotoPoint(item(2, "BajaZ", "z"), punto_tarea_por_unidades(-12345, -678, -5, 1000, 0));
       },
       "<GotoPoint severity=\"2\" file=\"\" module=\"BajaZ\" title=\"z\" point=\"-12.345 -0.678 -0.005\">\r\n"
       "</GotoPoint>\r\n"},
      {"punto por escala y desplazamiento",
       [&](CFicheroTareas& t) {
         // 250050 / 100 = 2500.5, -100 / 100 + 4000000 = 3999999 and 7 / 100 = 0.07, each written
         // with three decimals.
         t.GotoPoint(item(2, "EJES", "e"), punto_tarea_por_escala(250050, -100, 7, 1.0 / 100, 4000000));
       },
       "<GotoPoint severity=\"2\" file=\"\" module=\"EJES\" title=\"e\" point=\"2500.500 3999999.000 0.070\">\r\n"
       "</GotoPoint>\r\n"},
  };
  // The cases write to the same path one after another; Abre truncates by default, so nothing of a
  // longer earlier case is left behind.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    EXPECT_EQ(escribe(caso.escribe), kApertura + caso.esperado + kCierre);
    espera_xml_valido();
  }
}

TEST_F(FicheroTareasTest, ElPuntoDecimalNoDependeDelLocale) {
  // Copied into a string because a later setlocale call may overwrite the text its result points
  // to.
  const std::string anterior = std::setlocale(LC_NUMERIC, nullptr);
  // This locale has a decimal comma: a number formatted by its rules would read 1,500 and break
  // the point attribute.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "es_ES.UTF-8"), nullptr) << "locales-all is needed";
  const std::string bytes =
      escribe([](CFicheroTareas& t) { t.GotoPoint(item(2, "EJES", "e"), punto_tarea_por_unidades(1500, -2250, 5, 1000, 0)); });
  // The locale belongs to the whole process, so it is put back before the check, whatever the
  // check gives.
  std::setlocale(LC_NUMERIC, anterior.c_str());
  EXPECT_NE(bytes.find("point=\"1.500 -2.250 0.005\""), std::string::npos) << bytes;
}

TEST_F(FicheroTareasTest, EscapaYEscribeIsoLatin1) {
  // ó has a byte in ISO-8859-1, F3; €, Ł and ź have none and must come out as the references 8364,
  // 321 and 378.
  const std::string titulo_utf8 = "Topológico a & b <c> \"d\" 5€ Łódź";
  const std::string ruta_dibujo = "/m/R&D \"x\"/hoja<1>.bin";
  ItemTarea i = item(2, "LineasxRecinto", titulo_utf8, ruta_dibujo);
  // In Windows-1252 byte 80 is the euro sign and F3 is ó. Only the second keeps its value in
  // ISO-8859-1, so the first becomes a reference.
  ItemTarea cota = item(0, "ZFija", "Cota \x80 \xF3 \"1\"");
  cota.titulo_en = Codificacion::Cp1252;

  const std::string bytes = escribe([&](CFicheroTareas& t) {
    t.GotoPoint(i, {0, 0, 0}, {{ruta_dibujo, {1}}});
    t.MessageBox(cota);
    t.Linea("Error no se pudo abrir la Base de Datos=/m/A&B <v>.mdb");
  });

  // The literal is split after \xF3 because the d that follows is a hexadecimal digit and would be
  // taken into the escape.
  EXPECT_NE(bytes.find("title=\"Topol\xF3gico a &amp; b &lt;c&gt; &quot;d&quot; 5&#8364; &#321;\xF3" "d&#378;\""),
            std::string::npos);
  EXPECT_NE(bytes.find("file=\"/m/R&amp;D &quot;x&quot;/hoja&lt;1&gt;.bin\""), std::string::npos);
  EXPECT_NE(bytes.find("<DrawingFile path=\"/m/R&amp;D &quot;x&quot;/hoja&lt;1&gt;.bin\">"), std::string::npos);
  EXPECT_NE(bytes.find("title=\"Cota &#8364; \xF3 &quot;1&quot;\""), std::string::npos);
  EXPECT_NE(bytes.find("\r\nError no se pudo abrir la Base de Datos=/m/A&amp;B &lt;v&gt;.mdb\r\n"), std::string::npos);

  espera_xml_valido();
  // The parser undoes the references, so the values must match the UTF-8 texts given to the
  // writer.
  EXPECT_EQ(lee_atributo("GotoPoint", "title"), titulo_utf8);
  EXPECT_EQ(lee_atributo("GotoPoint", "file"), ruta_dibujo);
  EXPECT_EQ(lee_atributo("DrawingFile", "path"), ruta_dibujo);
  EXPECT_EQ(lee_atributo("MessageBox", "title"), "Cota € ó \"1\"");
}

// Controls, C1 bytes and noncharacters in titles, file attributes and lines,
// in both code pages: the file stays well-formed, TAB/LF/CR in attribute
// values come back as written and the characters XML cannot hold are gone.
TEST_F(FicheroTareasTest, CaracteresDeControlDejanUnXmlBienFormado) {
  std::string controles;
  // Starts at 1, leaving out the zero byte; TAB, LF and CR are among the 31 values.
  for (int b = 0x01; b <= 0x1F; ++b) controles += static_cast<char>(b);
  std::string altos;
  for (int b = 0x7F; b <= 0x9F; ++b) altos += static_cast<char>(b);
  const std::string no_caracteres = "\xEF\xBF\xBF \xEF\xBF\xBE";  // U+FFFF U+FFFE
  const std::string utf8 = "a" + controles + "b" + no_caracteres + "c";
  ItemTarea en_utf8 = item(2, "M" + controles, utf8, "/m/" + controles + ".bin");
  // The encoding set on the next line holds for the title only; the module and the file name are
  // taken as UTF-8.
  ItemTarea en_cp1252 = item(0, "M", "z" + controles + altos + "z");
  en_cp1252.titulo_en = Codificacion::Cp1252;

  escribe([&](CFicheroTareas& t) {
    t.GotoPoint(en_utf8, {0, 0, 0});
    t.MessageBox(en_cp1252);
    t.Linea(utf8);
    t.Linea(controles + altos, Codificacion::Cp1252);
  });

  espera_xml_valido();
  // TAB, LF and CR are all that remains of the controls, in rising order. The two noncharacters go
  // as well and leave the space that stood between them.
  EXPECT_EQ(lee_atributo("GotoPoint", "title"), "a\t\n\rb c");
  // The expected text comes from vfs::cp1252_to_utf8, so the two conversions are held to each
  // other.
  EXPECT_EQ(lee_atributo("MessageBox", "title"), "z\t\n\r" + vfs::cp1252_to_utf8(altos) + "z");
}

// A drawing path is kept exactly or not written: an item naming a drawing
// whose path holds a character XML cannot hold, or bytes that are not UTF-8
// (a reader would take them for other letters, another folder), is left out
// and the file fails on closing; TAB, LF and CR come back as written.
TEST_F(FicheroTareasTest, UnaRutaDeDibujoQueElXmlNoGuardaNoSeEscribe) {
  // `exacta` is both the result Cierra must give and whether the drawing may appear in the file.
  // The last two paths hold a lone Latin letter byte, which is not valid UTF-8.
  const struct {
    std::string ruta;
    bool exacta;
  } casos[] = {
      {"/m/hoja\x01.bin", false},
      {"/m/hoja\x1F\x7F.bin", false},
      {"/m/hoja\xEF\xBF\xBF.bin", false},
      {"/m/con\ttab\ny\rfin.bin", true},
      {"/m/\xC3\xB1\xE2\x82\xAC.bin", true},
      {"/m/Ca\xF1" "a/hoja.bin", false},
      {"/m/Topol\xF3gico/hoja.bin", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta);
    // The object is driven by hand because escribe expects Cierra to succeed.
    CFicheroTareas tareas;
    ASSERT_TRUE(tareas.Abre(ruta()));
    // A refused item only sets a flag that lasts until the next Abre: the file stays open and the
    // message two lines below is still written.
    tareas.GotoPoint(item(2, "M", "antes"), {0, 0, 0}, {{c.ruta, {1}}});
    tareas.ZoomEntity(item(2, "M", "zoom"), {c.ruta, {2}});
    tareas.MessageBox(item(2, "M", "despues"));
    EXPECT_EQ(tareas.Cierra(), c.exacta);
    // Even when Cierra returns false the closing line has been written, so the file parses.
    espera_xml_valido();
    const std::string bytes = read_file(ruta());
    // Both the point item and the zoom item name this path, so one wrongly written item is enough
    // to fail here.
    EXPECT_EQ(bytes.find("<DrawingFile") != std::string::npos, c.exacta);
    EXPECT_NE(bytes.find("title=\"despues\""), std::string::npos);
    if (c.exacta) {
      // The path with TAB, LF and CR comes back only because they were written as references; raw
      // ones would be read as spaces.
      EXPECT_EQ(lee_atributo("DrawingFile", "path"), c.ruta);
    }
  }
}

TEST_F(FicheroTareasTest, NombresYTextosDeCualquierLongitud) {
  const std::string titulo(5000, 't');
  // The drawing need not exist: its path is only text to the writer, so a 1000-letter folder name
  // does no harm.
  const std::string ruta_dibujo = "/" + std::string(1000, 'd') + "/hoja.bin";
  escribe([&](CFicheroTareas& t) { t.GotoPoint(item(2, "EJES", titulo), {0, 0, 0}, {{ruta_dibujo, {3}}}); });
  espera_xml_valido();
  EXPECT_EQ(lee_atributo("GotoPoint", "title"), titulo);
  EXPECT_EQ(lee_atributo("DrawingFile", "path"), ruta_dibujo);

  const std::string carpeta = dir_.file(std::string(200, 'c'));
  ASSERT_TRUE(std::filesystem::create_directory(carpeta));
  // The folder name has 200 characters and the file name 150 + 5 + 50 + 9 = 214. Each fits the
  // usual limit of 255 for one name, while the two together pass 400.
  const std::string ruta_larga = carpeta + "/" + std::string(150, 'n') + ".bin." + std::string(50, 'e') + ".task.xml";
  // Opened directly, as escribe writes to ruta() only.
  CFicheroTareas larga;
  ASSERT_TRUE(larga.Abre(ruta_larga));
  EXPECT_TRUE(larga.Cierra());
  EXPECT_EQ(read_file(ruta_larga), kApertura + kCierre);
}

TEST_F(FicheroTareasTest, ElDestructorCierraYUnaNuevaPasadaSobrescribe) {
  // Older content at the path, which the default truncating mode must drop: the comparison below
  // covers the whole file.
  testsupport::write_file(ruta(), "contenido anterior mucho mas largo que el nuevo fichero de tareas ...");
  {
    // The block ends without a Cierra, so the destructor has to write the closing line and close
    // the file before it is read.
    CFicheroTareas tareas;
    ASSERT_TRUE(tareas.Abre(ruta()));
    tareas.MessageBox(item(0, "M", "m"));
  }
  EXPECT_EQ(read_file(ruta()),
            kApertura + "<MessageBox severity=\"0\" file=\"\" module=\"M\" title=\"m\"></MessageBox>\r\n" + kCierre);
}

TEST_F(FicheroTareasTest, SinCrearNoSeEscribeNada) {
  CFicheroTareas tareas;
  // The folder `falta` was not made, and Abre does not create it.
  EXPECT_FALSE(tareas.Abre(dir_.file("falta/hoja.task.xml")));
  EXPECT_FALSE(tareas.EstaAbierto());
  // On a file that is not open an item returns at once, and Cierra gives false with no closing
  // line to write.
  tareas.MessageBox(item(0, "M", "m"));
  EXPECT_FALSE(tareas.Cierra());
}

}  // namespace
