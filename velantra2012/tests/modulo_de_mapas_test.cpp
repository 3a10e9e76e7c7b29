// The map database module: re-rooting of stored paths, the list of active
// maps, the resource files and the job settings.
#include <gtest/gtest.h>

#include "comando.h"
#include "entorno_prueba.h"
#include "module1.h"
#include "modulo_de_mapas.h"

using namespace ModuloDeMapas;

// Outer blanks are dropped and backslashes become slashes, whether or not the prefix matches. The
// comparison ignores case and the kind of separator. On a match the rest of the path is put after
// the new prefix: "C:\Trabajos\J1\h12.bin" without "C:\Trabajos\J1" leaves "/h12.bin", which gives
// "D:/J1/h12.bin". A path equal to the prefix names no file below it and gives an empty text.
TEST(ReubicarRuta, ReplacesTheOldPrefixOnlyWhenThePathStartsWithIt) {
  const struct {
    const char* ruta;
    const char* antiguo;
    // The new prefix is put in front just as it is given when there is no old one, so "/datos/"
    // has to bring its own last separator. An empty path stays empty and does not turn into the
    // bare prefix.
    const char* nuevo;
    const char* resultado;
  } casos[] = {
      {"C:\\Trabajos\\J1\\h12.bin", "C:\\Trabajos\\J1", "D:\\J1", "D:/J1/h12.bin"},
      {"c:/trabajos/j1\\h12.bin", "C:\\Trabajos\\J1", "/datos/J1", "/datos/J1/h12.bin"},  // case and separators
      {"E:\\otro\\h12.bin", "C:\\Trabajos\\J1", "D:\\J1", "E:/otro/h12.bin"},               // not under it
      {"C:\\Tra", "C:\\Trabajos\\J1", "D:\\J1", "C:/Tra"},                                  // shorter, kept
      {"C:\\Trabajos\\J1", "C:\\Trabajos\\J1", "/datos/J1", ""},                            // the prefix alone
      {"c:/trabajos/j1", "C:\\Trabajos\\J1", "/datos/J1", ""},                                // the prefix, other case
      {"E:\\otro\\h", "C:\\Trabajos\\J1", "D:\\J1", "E:/otro/h"},                         // as long, not under it
      {"/srv/h1.bin", "C:\\Trabajos\\Demo", "/datos", "/srv/h1.bin"},                           // short, not under it
      {"  C:\\a\\h.bin  ", "", "", "C:/a/h.bin"},
      {"h.bin", "", "/datos/", "/datos/h.bin"},  // only a new prefix: put in front
      {"", "", "/datos/", ""},
      {"  \\\\srv\\j\\h.bin", "  \\\\SRV\\J ", " /mnt/j ", "/mnt/j/h.bin"},
      // Folders are compared whole: a folder whose name only starts like the prefix's is another.
      {"C:\\Trabajos\\J10\\h.bin", "C:\\Trabajos\\J1", "D:\\J1", "C:/Trabajos/J10/h.bin"},
      {"C:\\Trabajos\\J1.old\\h.bin", "C:\\Trabajos\\J1", "D:\\J1", "C:/Trabajos/J1.old/h.bin"},
      {"C:\\Trabajos\\J1h.bin", "C:\\Trabajos\\J1", "D:\\J1", "C:/Trabajos/J1h.bin"},
      {"C:\\Trabajos\\J10\\h.bin", "C:\\Trabajos\\", "D:\\T\\", "D:/T/J10/h.bin"},  // prefix ending in a separator
      {"C:/Trabajos/J1/sub/h.bin", "c:\\trabajos\\j1", "/d/J1", "/d/J1/sub/h.bin"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(ReubicarRuta(caso.ruta, caso.antiguo, caso.nuevo), QString(caso.resultado)) << caso.ruta;
  }
}

// The set-up only chooses the path of the map database. Each test creates the file itself with
// CrearBDMapas, because the rows and the presence of a Config999 row differ from test to test.
class MapasBD : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    ruta = tmp.file("mapas.mdb");
    // The module's functions find the database through this global and not through an argument, so
    // it has to be set before they are called.
    Module1::RutaBDMapas = QString::fromStdString(ruta);
  }
  std::string ruta;
};

// Entry 0 of ListaMapas is a filler and the maps count from 1, so two active maps give a size of
// 3. The inactive h1 is left out, and both the map path and the ring path are moved from C:\J1 to
// /datos/J1.
TEST_F(MapasBD, ActiveMapsInDatabaseOrder) {
  CrearBDMapas(ruta,
               {{true, "C:\\J1\\h3.bin", "C:\\J1\\h3c.bin"}, {false, "C:\\J1\\h1.bin", {}},
                {true, " C:\\J1\\h2.bin ", {}}},
               true, "C:\\J1", "/datos/J1");
  // A NULL state counts as inactive, so h9 must not appear in the list.
  Ejecutar(ruta, "INSERT INTO Mapas (Estado, FicheroVexo) VALUES (NULL, 'C:\\J1\\h9.bin');");
  CargarMapas();
  ASSERT_EQ(ListaMapas.size(), 3u);
  EXPECT_EQ(ListaMapas[1].FicheroVexo, "/datos/J1/h3.bin");
  EXPECT_EQ(ListaMapas[1].Corona, "/datos/J1/h3c.bin");
  // Estado in the list is not the column of the same name: the row is active in the database, yet
  // the entry is loaded with false.
  EXPECT_FALSE(ListaMapas[1].Estado);
  EXPECT_EQ(ListaMapas[2].FicheroVexo, "/datos/J1/h2.bin");
  EXPECT_EQ(ListaMapas[2].Corona, "");

  // Each call starts afresh.
  Ejecutar(ruta, "UPDATE Mapas SET Estado = 0");
  CargarMapas();
  // Only the filler is left. Had the list not been emptied first, the two maps of the earlier call
  // would still be there.
  EXPECT_EQ(ListaMapas.size(), 1u);
}

// With no usable name the list holds one empty text instead of being empty. Rows with an empty or
// NULL name do not count as names, so adding them changes nothing.
TEST_F(MapasBD, ResourceFiles) {
  CrearBDMapas(ruta, {});
  CargarFicherosRsc();
  EXPECT_EQ(ListaRsc, QStringList{""});
  Ejecutar(ruta, "INSERT INTO FicherosRscDGN VALUES ('');INSERT INTO FicherosRscDGN VALUES (NULL);");
  CargarFicherosRsc();
  EXPECT_EQ(ListaRsc, QStringList{""});
  // The empty and the NULL row are still in the table. Once there is a real name the filler goes,
  // and the backslash of the second name becomes a slash.
  Ejecutar(ruta, "INSERT INTO FicherosRscDGN VALUES ('a.rsc');INSERT INTO FicherosRscDGN VALUES ('b\\c.rsc');");
  CargarFicherosRsc();
  EXPECT_EQ(ListaRsc, (QStringList{"a.rsc", "b/c.rsc"}));
}

TEST_F(MapasBD, Settings) {
  // The false leaves out the Config999 row, so that the rows inserted below are the only ones and
  // their order is known.
  CrearBDMapas(ruta, {}, false);
  Ejecutar(ruta,
           "INSERT INTO Config999 (DirectorioAntiguo, DirectorioNuevo, BaseDatosModelo, BaseDatosAtributos, "
           "FicheroSemillaDGN, FicheroCelulasDGN, FicheroCabeceraBCN, nDigitos, UnidadesVEXO, UnidadesDGN, "
           "DesplazamientoDGN) VALUES ('C:\\J', '/j', 'C:\\J\\modelo.mdb', '', 'C:\\J\\seed.dgn', "
           "'C:\\J\\cel.cel', 'C:\\J\\cab.bcn', 6, NULL, '12.5', ' 4000000');"
           // Only the first row counts.
           "INSERT INTO Config999 (BaseDatosModelo) VALUES ('otro.mdb');");
  EXPECT_EQ(LeerBaseDatosModelo(), "/j/modelo.mdb");
  // With an empty setting the attribute database is the map's own path with the extension changed
  // to .mdb.
  EXPECT_EQ(LeerBaseDatosAtributos("/j/h12.bin"), "/j/h12.mdb");
  EXPECT_EQ(LeerFicheroSemillaDGN(), "/j/seed.dgn");
  EXPECT_EQ(LeerFicheroCelulasDGN(), "/j/cel.cel");
  EXPECT_EQ(LeerFicheroCabeceraBCN(), "/j/cab.bcn");
  EXPECT_EQ(LeerNDigitos(), 6);
  EXPECT_EQ(LeerUnidadesVexo(), 0);   // null
  EXPECT_EQ(LeerUnidadesDGN(), 12);   // 12.5, half to even
  // The value is stored as text with a blank in front, which must not spoil the number.
  EXPECT_EQ(LeerDesplazamientoDGN(), 4000000);
  Ejecutar(ruta, "UPDATE Config999 SET BaseDatosAtributos = 'C:\\J\\atributos.mdb'");
  // A database named in the settings takes the place of the one beside the map, and its path is
  // re-rooted like the others.
  EXPECT_EQ(LeerBaseDatosAtributos("/j/h12.bin"), "/j/atributos.mdb");
  // Blanks alone: one attribute database per map.
  Ejecutar(ruta, "UPDATE Config999 SET BaseDatosAtributos = '   '");
  EXPECT_EQ(LeerBaseDatosAtributos("/j/h12.bin"), "/j/h12.mdb");
}

TEST_F(MapasBD, FailuresStopTheCommand) {
  // Runs a call and gives the text of its stop. A call that does not stop gives "(sin parada)", so
  // that it fails the comparison with a readable text.
  const auto mensaje = [](auto&& llamada) {
    try {
      llamada();
    } catch (const ComandoDetenido& e) {
      return e.mensaje();
    }
    return QString("(sin parada)");
  };
  // There is a map row but no Config999 row. Loading the maps needs that row as well, since the
  // two prefixes for the paths are kept in it.
  CrearBDMapas(ruta, {{true, "a.bin", {}}}, false);
  EXPECT_EQ(mensaje([] { LeerUnidadesVexo(); }), "La base de datos de mapas no tiene fila Config999");
  EXPECT_EQ(mensaje([] { CargarMapas(); }), "La base de datos de mapas no tiene fila Config999");
  // With a single argument the prefixes come from Config999, so this form can stop the command,
  // whereas the form with three arguments is given its prefixes.
  EXPECT_EQ(mensaje([] { ReubicarRuta("a.bin"); }), "La base de datos de mapas no tiene fila Config999");

  // An empty path has a message of its own and is not reported as a failed connection.
  Module1::RutaBDMapas.clear();
  EXPECT_EQ(mensaje([] { CargarMapas(); }), "No hay ninguna base de datos de mapas abierta");

  Module1::RutaBDMapas = QString::fromStdString(tmp.file("no_existe.mdb"));
  // Only the beginning is compared; the rest of the message is left open.
  EXPECT_TRUE(mensaje([] { LeerNDigitos(); }).startsWith("No se pudo conectar con la base de datos"));

  Ejecutar(ruta, "DROP TABLE Mapas");
  Module1::RutaBDMapas = QString::fromStdString(ruta);
  // The message has to carry the SQL text, so that a failed query can be told from the others.
  EXPECT_TRUE(mensaje([] { CargarMapas(); }).contains("Consulta=SELECT * FROM Mapas"));

  // 3e10 is above 2147483647, the largest 32-bit integer. The setting stops the command with the
  // same text as Vb::CLng and is not cut to fit.
  Ejecutar(ruta, "INSERT INTO Config999 (UnidadesVEXO) VALUES (1); UPDATE Config999 SET UnidadesDGN = 3e10");
  EXPECT_EQ(mensaje([] { LeerUnidadesDGN(); }), "Desbordamiento");
}
