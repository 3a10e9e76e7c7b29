/*
 * Tests the kit from the runtime up to saved design files. Most tests use a fixture that starts
 * the runtime with recording services and works on a temporary copy of a seed file. Cell libraries
 * are assembled byte by byte with the codec, so that the tests control group lengths, ranges and
 * nesting exactly. Saved files are then read back through ogrinfo or the codec, which checks the
 * output independently of the kit's own reader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dgn7/codec.h"
#include "dgnkit/cell_library.h"
#include "dgnkit/database.h"
#include "dgnkit/runtime.h"
#include "ogr_dgn.h"
#include "test_support.h"

namespace dgn7 {
// Lives in the namespace of Vertex because GoogleTest finds it by argument-dependent lookup;
// failures then print coordinates instead of raw bytes.
void PrintTo(const Vertex& v, std::ostream* os) { *os << v.x << "," << v.y << "," << v.z; }
}  // namespace dgn7

namespace {

using testsupport::lee_con_ogrinfo;
using testsupport::read_file;
using testsupport::tipos;
using testsupport::write_file;

// These seeds come with an installed GDAL, so the tests need it on the machine.
const char* kSeed3D = "/usr/share/gdal/seed_3d.dgn";
const char* kSeed2D = "/usr/share/gdal/seed_2d.dgn";

// Records what the kit reports, so that a test can compare whole sequences of calls as one string.
class Servicios : public dgnkit::Services {
 public:
  // Each meter notes its calls in `progreso`.
  class Medidor : public dgnkit::ProgressMeter {
   public:
    // Holds a reference to the log of its Servicios, which must therefore outlive the meter.
    explicit Medidor(std::string& registro) : registro_(registro) {}
    void start(const char*) override { registro_ += "start "; }
    void stop() override { registro_ += "stop "; }
    void step() override { registro_ += "step "; }
    void set_limit(int n) override { registro_ += "limit" + std::to_string(n) + " "; }

   private:
    std::string& registro_;
  };
  std::unique_ptr<dgnkit::ProgressMeter> new_progress_meter() override {
    return std::make_unique<Medidor>(progreso);
  }
  void message(std::string_view line) override { mensajes.emplace_back(line); }
  void assertion(const char* e, const char* f, int l) override {
    // Same layout as anota_assert, so either route can be compared with the same kind of text.
    mensajes.push_back(std::string(e) + "|" + f + "|" + std::to_string(l));
  }
  std::vector<std::string> mensajes;
  std::string progreso;
};

// The runtime started with test services for each test.
class Kit : public ::testing::Test {
 protected:
  // Also fails if an earlier test left the runtime started, since initialize then answers
  // kAlreadyStarted.
  void SetUp() override { ASSERT_EQ(dgnkit::initialize(&servicios), dgnkit::Status::kOk); }
  void TearDown() override { dgnkit::uninitialize(); }
  std::unique_ptr<dgnkit::Database> abre_copia_de_semilla() {
    // Works on a copy, so saving does not touch the installed seed. EXPECT lets the helper go on
    // after a failed open, so the result may be null.
    write_file(ruta, read_file(kSeed3D));
    std::unique_ptr<dgnkit::Database> db;
    EXPECT_EQ(dgnkit::Database::open(ruta, db), dgnkit::Status::kOk);
    return db;
  }
  Servicios servicios;
  testsupport::TempDir dir;
  // Initialised from dir, so it must stay declared after it.
  std::string ruta = dir.file("salida.dgn");
};

// At file level because the hook is a plain function pointer and has no way to carry a test
// object.
std::vector<std::string> g_asserts;
void anota_assert(const char* e, const char* f, int l) {
  g_asserts.push_back(std::string(e) + "|" + f + "|" + std::to_string(l));
}

// Uses no fixture, because it has to see the runtime before it is started.
TEST(KitRuntime, StartsOnceLoadsMappedModulesAndReportsAssertions) {
  Servicios s;
  EXPECT_EQ(dgnkit::load_module("TG_Db"), dgnkit::Status::kNotInitialized);
  // The map is set before the start here, and initialize leaves it as it is.
  dgnkit::set_module_map({"TG_Db", "TG_Dgn7IO"});
  ASSERT_EQ(dgnkit::initialize(&s), dgnkit::Status::kOk);
  EXPECT_EQ(dgnkit::initialize(&s), dgnkit::Status::kAlreadyStarted);
  EXPECT_EQ(dgnkit::services(), &s);
  EXPECT_EQ(dgnkit::load_module("TG_Db"), dgnkit::Status::kOk);
  EXPECT_EQ(dgnkit::load_module("TG_Otro"), dgnkit::Status::kNoSuchModule);
  dgnkit::report_assert("x", "f.cpp", 3);  // no hook: nothing happens
  dgnkit::set_assert_hook(anota_assert);
  dgnkit::report_assert("a > 0", "kit.cpp", 12);
  // An operation's own services take its failed checks instead of the hook.
  Servicios propios;
  dgnkit::report_assert(&propios, "b < 1", "db.cpp", 7);
  // Removes the hook so that later tests do not add to g_asserts.
  dgnkit::set_assert_hook(nullptr);
  // Only the second report reached the hook: the first came before it was set and the third went
  // to propios.
  EXPECT_EQ(g_asserts, (std::vector<std::string>{"a > 0|kit.cpp|12"}));
  EXPECT_EQ(propios.mensajes, (std::vector<std::string>{"b < 1|db.cpp|7"}));
  dgnkit::uninitialize();
  EXPECT_FALSE(dgnkit::initialized());
  EXPECT_EQ(dgnkit::services(), nullptr);
}

// A database opened with services of its own reports its progress and
// messages to them, from the opening to the saving, and nothing to the
// runtime's; one opened without reports to the runtime's.
TEST_F(Kit, EachDatabaseReportsToTheServicesItWasOpenedWith) {
  write_file(ruta, read_file(kSeed3D));
  Servicios propios;
  std::unique_ptr<dgnkit::Database> db;
  ASSERT_EQ(dgnkit::Database::open(ruta, db, &propios), dgnkit::Status::kOk);
  // The name is not a number, which yields exactly one message and so shows where messages go.
  db->add_level("sin numero", "");
  ASSERT_EQ(db->save(), dgnkit::Status::kOk);
  // Opening announces one step and saving two, each run closed by a stop, all in the log of the
  // database's own services.
  EXPECT_EQ(propios.progreso, "start limit1 step stop start limit2 step step stop ");
  EXPECT_EQ(propios.mensajes.size(), 1u);
  EXPECT_TRUE(servicios.progreso.empty());
  EXPECT_TRUE(servicios.mensajes.empty());

  // Opened without services, so its message raises the runtime's count to 1 while the count of
  // propios stays at 1.
  std::unique_ptr<dgnkit::Database> otra = abre_copia_de_semilla();
  ASSERT_NE(otra, nullptr);
  otra->add_level("otro", "");
  EXPECT_EQ(servicios.mensajes.size(), 1u);
  EXPECT_EQ(propios.mensajes.size(), 1u);
}

TEST_F(Kit, OnlyThreeDimensionalDesignFilesOpen) {
  struct Caso {
    const char* what;
    std::string bytes;  // "-": no file
    dgnkit::Status status;
  };
  // Shorter than the control block, though it begins like a real 3-D file.
  std::string corto = read_file(kSeed3D).substr(0, 1000);
  const Caso casos[] = {
      {"3-D seed", read_file(kSeed3D), dgnkit::Status::kOk},
      {"2-D seed", read_file(kSeed2D), dgnkit::Status::kNot3D},
      {"missing", "-", dgnkit::Status::kFileNotFound},
      {"text", "hola\n", dgnkit::Status::kNotDesignFile},
      {"cut control block", corto, dgnkit::Status::kNotDesignFile},
      {"empty", "", dgnkit::Status::kNotDesignFile},
  };
  for (const Caso& c : casos) {
    // A new folder for each case, so the missing file cannot be found as a leftover of an earlier
    // case.
    testsupport::TempDir d;
    if (c.bytes != "-") write_file(d.file("s.dgn"), c.bytes);
    std::unique_ptr<dgnkit::Database> db;
    EXPECT_EQ(dgnkit::Database::open(d.file("s.dgn"), db), c.status) << c.what;
    // The database pointer is set exactly when the open succeeds.
    EXPECT_EQ(db != nullptr, c.status == dgnkit::Status::kOk) << c.what;
  }
  // The seed itself would open, so with the runtime stopped the refusal can come only from that
  // state.
  dgnkit::uninitialize();
  std::unique_ptr<dgnkit::Database> db;
  EXPECT_EQ(dgnkit::Database::open(kSeed3D, db), dgnkit::Status::kNotInitialized);
  // Leaves the runtime started again, as SetUp had done.
  dgnkit::initialize(&servicios);
}

// A FIFO or a folder named as a design file or a cell library is refused
// at once as a file that cannot be opened, instead of waiting for a writer.
TEST_F(Kit, AFifoOrAFolderIsNoFileToOpen) {
  ASSERT_EQ(::mkfifo(dir.file("fifo.dgn").c_str(), 0666), 0);
  ASSERT_EQ(::mkdir(dir.file("carpeta.dgn").c_str(), 0777), 0);
  for (const char* nombre : {"fifo.dgn", "carpeta.dgn"}) {
    SCOPED_TRACE(nombre);
    // Opening a FIFO for reading normally blocks until a writer appears, so the attempts run in a
    // child process. The result is 1 when both the database and the library answer kFileNotFound.
    const int rehusado = testsupport::run_in_child([&] {
      std::unique_ptr<dgnkit::Database> db;
      dgnkit::CellLibrary celulas;
      return dgnkit::Database::open(dir.file(nombre), db) == dgnkit::Status::kFileNotFound &&
             dgnkit::CellLibrary::open(dir.file(nombre), celulas) == dgnkit::Status::kFileNotFound;
    });
    EXPECT_EQ(rehusado, 1);
  }
}

TEST_F(Kit, TheDefaultModelHasTheSeedsUnitsAndOrigin) {
  std::string seed = read_file(kSeed3D);
  // Patches the origin inside the seed: x is a VAX double at byte 1240 and y the one at 1248. The
  // negative value with a fraction shows that sign and decimals survive, and z keeps the seed's 0.
  dgn7::double_to_vax(-250000.5, reinterpret_cast<unsigned char*>(&seed[1240]));
  dgn7::double_to_vax(4000000, reinterpret_cast<unsigned char*>(&seed[1248]));
  write_file(ruta, seed);
  std::unique_ptr<dgnkit::Database> db;
  ASSERT_EQ(dgnkit::Database::open(ruta, db), dgnkit::Status::kOk);
  // The seed has 1000 units to each master unit.
  EXPECT_EQ(db->default_model().numerator / db->default_model().denominator, 1000.0);
  EXPECT_EQ(db->default_model().origin.x, -250000.5);
  EXPECT_EQ(db->default_model().origin.y, 4000000.0);
  EXPECT_EQ(db->default_model().origin.z, 0.0);
}

TEST_F(Kit, LevelsAreNumbersAndKeepTheirNames) {
  auto db = abre_copia_de_semilla();
  // The seed lists levels 1 to 63 in order, so index 4 holds level 5.
  ASSERT_EQ(db->levels().size(), 63u);
  EXPECT_EQ(db->levels()[4].name, "5");
  EXPECT_EQ(db->levels()[4].entry_id, 5);
  EXPECT_EQ(servicios.progreso, "start limit1 step stop ") << "reading reports progress";
  EXPECT_EQ(db->add_level("12", "Doce"), 12);
  EXPECT_TRUE(servicios.mensajes.empty());
  // None of these is a whole number from 1 to 63: a word, the values just outside either end, and
  // a digit followed by a letter. Each falls back to level 1 with one message.
  for (const char* nombre : {"Edificios", "0", "64", "7b"}) {
    EXPECT_EQ(db->add_level(nombre, "Nivel nuevo"), 1) << nombre;
  }
  ASSERT_EQ(servicios.mensajes.size(), 4u);
  EXPECT_EQ(servicios.mensajes[0],
            "El nivel \"Edificios\" no es un número de nivel de 1 a 63: se usa el nivel 1\n");
  // Indices 0 to 62 are the seed's levels and 63 is the added "12", so the first odd name lands at
  // 64.
  EXPECT_EQ(db->levels()[64].name, "Edificios");
  EXPECT_EQ(db->levels()[64].description, "Nivel nuevo");
}

TEST_F(Kit, CustomLineStylesComeFromTheTextTables) {
  // Mixes CRLF and LF endings, names with spaces, a double space before a number, a positive
  // number, a non-number and an empty line. Only the two lines ending in a negative number become
  // styles.
  write_file(dir.file("estilos.txt"), "Discontinua -3\r\nTrazo y punto  -12\nNormal 2\nroto -x\n\n");
  // The absent file adds nothing and does not stop the reading, and the name in capitals still
  // finds estilos.txt.
  const auto estilos = dgnkit::read_line_styles(
      {dir.file("falta.rsc"), dir.file("ESTILOS.TXT")});
  ASSERT_EQ(estilos.size(), 2u);
  EXPECT_EQ(estilos[0].name, "Discontinua");
  EXPECT_EQ(estilos[0].entry_id, -3);
  EXPECT_EQ(estilos[1].name, "Trazo y punto");
  EXPECT_EQ(estilos[1].entry_id, -12);
  // The resource files are consulted when a database is opened, so each change shows in the next
  // one opened.
  servicios.resource_files = {dir.file("estilos.txt")};
  EXPECT_EQ(abre_copia_de_semilla()->line_styles().size(), 2u);
  servicios.resource_files.clear();
  EXPECT_TRUE(abre_copia_de_semilla()->line_styles().empty());
}

using Bytes = std::vector<unsigned char>;

// Takes the bytes by value, so the caller's element keeps its flag as it was.
Bytes componente(Bytes e) {
  e[0] |= dgn7::kComplexBit;
  return e;
}

// A header (cell or complex element) followed by its parts, group length set.
Bytes grupo(Bytes h, const std::vector<Bytes>& partes) {
  // The group length covers the header as well as the parts. A part that is itself a group must
  // already have its own length set.
  std::size_t total = h.size();
  for (const auto& p : partes) total += p.size();
  dgn7::set_group_size(h, total);
  for (const auto& p : partes) h.insert(h.end(), p.begin(), p.end());
  return h;
}

Bytes celda(const std::string& nombre, dgn7::Vertex o, const std::vector<Bytes>& partes) {
  return grupo(dgn7::new_element(dgn7::kCellHeader, {}, dgn7::cell_data(nombre, o, o, o, 0), {o}),
               partes);
}

// A library header element, the cells and the end-of-design word.
std::string biblioteca_de(const std::vector<Bytes>& celdas) {
  // The eight zero bytes are only filler data; the library is recognised by the element type.
  auto cabecera = dgn7::new_element(dgn7::kCellLibraryHeader, {}, Bytes(8, 0), {});
  std::string s(cabecera.begin(), cabecera.end());
  for (const auto& c : celdas) s.append(c.begin(), c.end());
  return s + "\xFF\xFF";
}

// A 3-D cell library: cell ARBOL (a line and a text around its origin
// 1000,1000,0) and cell NIDO (a nested cell and a text node).
std::string biblioteca() {
  dgn7::Text t;
  t.chars = "A";
  t.origin = {1000, 1500, 0};
  // The far end of the line has z = 5, so that a placement which dropped heights would be noticed.
  auto arbol = celda("ARBOL", {1000, 1000, 0},
                     {componente(dgn7::new_element(dgn7::kLine, {},
                                                   dgn7::line_data({1000, 1000, 0}, {2000, 1000, 5}),
                                                   {})),
                      componente(dgn7::new_element(dgn7::kText, {}, dgn7::text_data(t), {}))});
  auto anidada = celda("DENTRO", {0, 0, 0}, {});
  anidada[0] |= dgn7::kComplexBit;
  // Fifty zero bytes stand in for the node's data, as the tests need only its type.
  auto nodo = componente(dgn7::new_element(dgn7::kTextNode, {}, std::vector<unsigned char>(50, 0),
                                           {}));
  // Sized to itself, the node is a group without members, and the next element follows straight
  // after it.
  dgn7::set_group_size(nodo, nodo.size());
  auto nido = celda("NIDO", {0, 0, 0}, {anidada, nodo});
  return biblioteca_de({arbol, nido});
}

TEST_F(Kit, CellsAreFoundIgnoringCaseAndPlacedByTheirElements) {
  write_file(dir.file("cel.cel"), biblioteca());
  dgnkit::CellLibrary lib;
  ASSERT_EQ(dgnkit::CellLibrary::open(dir.file("cel.cel"), lib), dgnkit::Status::kOk);
  ASSERT_EQ(lib.cells().size(), 2u);
  const dgnkit::Cell* arbol = lib.find("arbol");
  ASSERT_NE(arbol, nullptr);
  EXPECT_EQ(lib.find("pino"), nullptr);
  ASSERT_EQ(arbol->elements.size(), 2u);
  // Cell origin, target point, three scales and a rotation of 90 degrees. The line's end
  // 2000,1000,5 lies 1000,0,5 from the origin, turns to 0,1000,5 and lands at 50000,61000,105.
  dgnkit::Placement p{arbol->origin, {50000, 60000, 100}, 1, 1, 1, 90};
  auto linea = dgnkit::copy_cell_element(arbol->elements[0], p);
  ASSERT_TRUE(linea);
  std::vector<dgn7::Vertex> v;
  ASSERT_TRUE(dgn7::vertices(linea->header(), v));
  EXPECT_EQ(v, (std::vector<dgn7::Vertex>{{50000, 60000, 100}, {50000, 61000, 105}}));
  auto texto = dgnkit::copy_cell_element(arbol->elements[1], p);
  ASSERT_TRUE(texto);
  dgn7::Text t;
  ASSERT_TRUE(dgn7::decode_text(texto->header(), t));
  // The text starts 0,500 from the cell origin, which a quarter turn makes -500,0, hence x = 50000
  // - 500.
  EXPECT_EQ(t.origin, (dgn7::Vertex{49500, 60000, 100}));
  // The library itself is unchanged by a copy.
  EXPECT_EQ(dgnkit::copy_cell_element(arbol->elements[0], p)->header(), linea->header());
  const dgnkit::Cell* nido = lib.find("Nido");
  ASSERT_NE(nido, nullptr);
  ASSERT_EQ(nido->elements.size(), 2u);
  // Both kinds are declined with an empty result instead of being copied in part.
  EXPECT_FALSE(dgnkit::copy_cell_element(nido->elements[0], p)) << "nested 3-D cell";
  EXPECT_FALSE(dgnkit::copy_cell_element(nido->elements[1], p)) << "text node";

  // Holds just the end-of-design word, without a library header in front, and so is no library at
  // all.
  write_file(dir.file("vacia.cel"), std::string("\xFF\xFF", 2));
  EXPECT_EQ(dgnkit::CellLibrary::open(dir.file("vacia.cel"), lib),
            dgnkit::Status::kNotDesignFile);
  EXPECT_EQ(dgnkit::CellLibrary::open(dir.file("falta.cel"), lib),
            dgnkit::Status::kFileNotFound);
}

// A group whose size ends inside an element: read on from there, the bytes
// of that element would be taken for elements of their own. Here they hold
// a whole cell, which would be listed though the file has none.
TEST_F(Kit, AGroupEndingInsideAnElementRefusesTheLibrary) {
  const dgn7::Vertex o{1000, 1000, 0};
  const Bytes linea = dgn7::new_element(dgn7::kLine, {}, dgn7::line_data(o, o), {});
  const Bytes escondida = celda("FALSA", o, {componente(linea)});
  const std::size_t antes = 8;  // bytes of the carrier's data before the hidden cell
  // The carrier starts as a line's first bytes, followed by eight zeros and then the complete
  // hidden cell as its data.
  Bytes portadora(linea.begin(), linea.begin() + dgn7::kHeaderSize);
  portadora.insert(portadora.end(), antes, 0);
  portadora.insert(portadora.end(), escondida.begin(), escondida.end());
  // The length word counts the 16-bit words after the header, so it is rewritten to take in the
  // hidden cell; otherwise the carrier would still have the length of a plain line.
  dgn7::put_u16(&portadora[2], static_cast<uint16_t>((portadora.size() - dgn7::kHeaderSize) / 2));
  Bytes cadena = dgn7::new_element(dgn7::kComplexChain, {}, Bytes(4, 0), {});
  // The group now ends at the exact byte where the hidden cell begins, the worst place to resume
  // reading.
  dgn7::set_group_size(cadena, cadena.size() + dgn7::kHeaderSize + antes);
  const Bytes arbol = celda("ARBOL", o, {componente(linea)});
  dgnkit::CellLibrary lib;
  write_file(dir.file("rota.cel"), biblioteca_de({cadena, portadora, arbol}));
  EXPECT_EQ(dgnkit::CellLibrary::open(dir.file("rota.cel"), lib), dgnkit::Status::kNotDesignFile);
  // The same chain sized to its own end opens, with the one real cell.
  dgn7::set_group_size(cadena, cadena.size());
  write_file(dir.file("sana.cel"), biblioteca_de({cadena, portadora, arbol}));
  ASSERT_EQ(dgnkit::CellLibrary::open(dir.file("sana.cel"), lib), dgnkit::Status::kOk);
  // The carrier is now read as one whole element, so FALSA inside it is not listed.
  ASSERT_EQ(lib.cells().size(), 1u);
  EXPECT_EQ(lib.cells()[0].name, "ARBOL");
}

// An ellipse, or an arc from 0 sweeping 90 degrees, of the 3-D layout:
// semi-axes, its own rotation about z and its centre; its range is that of
// where it lies in the library.
Bytes curva(int tipo, double a, double b, double giro, dgn7::Vertex c) {
  // An arc has two 4-byte angles in front of what an ellipse holds: 16 bytes of axes, 16 of
  // quaternion and 24 of centre make 56, or 64 with the angles.
  Bytes d(tipo == dgn7::kArc ? 64 : 56, 0);
  std::size_t at = 0;
  if (tipo == dgn7::kArc) {
    // Angles are stored in 1/360000 of a degree, so the sweep is 32400000; the start angle stays
    // 0.
    dgn7::put_i32(&d[4], 90 * 360000);
    at = 8;
  }
  dgn7::double_to_vax(a, &d[at]);
  dgn7::double_to_vax(b, &d[at + 8]);
  const auto q = dgn7::quaternion_for(giro);
  for (std::size_t i = 0; i < 4; ++i) dgn7::put_i32(&d[at + 16 + 4 * i], q[i]);
  dgn7::double_to_vax(c.x, &d[at + 32]);
  dgn7::double_to_vax(c.y, &d[at + 40]);
  dgn7::double_to_vax(c.z, &d[at + 48]);
  // The larger semi-axis in both directions gives a box that holds the curve at whatever rotation.
  const auto r = static_cast<int32_t>(std::max(a, b));
  return componente(
      dgn7::new_element(tipo, {}, d, {{c.x - r, c.y - r, c.z}, {c.x + r, c.y + r, c.z}}));
}

Bytes cadena(const std::vector<dgn7::Vertex>& v) {
  return componente(dgn7::new_element(dgn7::kLineString, {}, dgn7::line_string_data(v), v));
}

// Cell MIXTA around its origin 1000,1000,0: a line, an ellipse turned 90
// degrees, a quarter arc, a complex chain of two line strings and a text of
// four characters 1000 units high and wide.
std::string biblioteca_mixta() {
  dgn7::Text t;
  t.chars = "ABCD";
  t.origin = {1000, 9000, 0};
  // 1000 x 1000 / 6 is 166666.67, raised to 166667; read back, 1000.002 truncates to 1000.
  t.height_mult = t.length_mult = 166667;
  t.quaternion = dgn7::quaternion_for(0);
  // The chain's header is flagged as a component of the cell and also leads its own group, so its
  // length has to cover its two line strings.
  const auto cadena_compleja = grupo(
      componente(dgn7::new_element(dgn7::kComplexChain, {}, dgn7::complex_data(0, 2),
                                   {{7000, 1000, 0}, {9000, 3000, 0}})),
      {cadena({{7000, 1000, 0}, {8000, 1000, 0}, {8000, 2000, 0}}),
       cadena({{8000, 2000, 0}, {9000, 3000, 0}})});
  return biblioteca_de({celda(
      "MIXTA", {1000, 1000, 0},
      {componente(dgn7::new_element(dgn7::kLine, {},
                                    dgn7::line_data({1000, 1000, 0}, {1500, 1000, 0}),
                                    {{1000, 1000, 0}, {1500, 1000, 0}})),
       curva(dgn7::kEllipse, 800, 400, 90, {4000, 1000, 0}),
       curva(dgn7::kArc, 600, 600, 0, {1000, 5000, 0}), cadena_compleja,
       componente(dgn7::new_element(dgn7::kText, {}, dgn7::text_data(t), {t.origin}))})});
}

void espera_rango(const dgnkit::Element& e, dgn7::Vertex bajo, dgn7::Vertex alto) {
  dgn7::Vertex b, a;
  // A failed ASSERT leaves only this helper; the calling test goes on, and its SCOPED_TRACE names
  // the case.
  ASSERT_TRUE(dgn7::get_range(e.header(), b, a));
  EXPECT_EQ(b, bajo);
  EXPECT_EQ(a, alto);
}

// Elements placed from a cell library, texts and complex elements have the
// range of their own geometry where it lies, so that a reader's spatial
// filter finds them there.
TEST_F(Kit, ElementsHaveTheRangeOfTheirPlacedGeometry) {
  write_file(dir.file("cel.cel"), biblioteca_mixta());
  dgnkit::CellLibrary lib;
  ASSERT_EQ(dgnkit::CellLibrary::open(dir.file("cel.cel"), lib), dgnkit::Status::kOk);
  const dgnkit::Cell* mixta = lib.find("MIXTA");
  ASSERT_NE(mixta, nullptr);
  struct Caso {
    const char* que;
    dgn7::Vertex bajo, alto;
  };
  // Placed at 500000,600000,0 without rotation: the cell moves by 499000,599000.
  const Caso casos[] = {
      {"line", {500000, 600000, 0}, {500500, 600000, 0}},
      {"ellipse turned 90 degrees: 400 across, 800 up", {502600, 599200, 0}, {503400, 600800, 0}},
      {"arc: the box of its whole ellipse", {499400, 603400, 0}, {500600, 604600, 0}},
      {"complex chain: its components", {506000, 600000, 0}, {508000, 602000, 0}},
      {"text: its four characters", {500000, 608000, 0}, {504000, 609000, 0}},
  };
  // Cases and cell elements are matched by index, so their order must agree with biblioteca_mixta.
  ASSERT_EQ(mixta->elements.size(), std::size(casos));
  dgnkit::Element cabecera;
  ASSERT_EQ(dgnkit::make_cell_header("MIXTA", {500000, 600000, 0}, 0, cabecera),
            dgnkit::Status::kOk);
  const dgnkit::Placement p{mixta->origin, {500000, 600000, 0}, 1, 1, 1, 0};
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].que);
    auto c = dgnkit::copy_cell_element(mixta->elements[i], p);
    ASSERT_TRUE(c);
    espera_rango(*c, casos[i].bajo, casos[i].alto);
    // Each copy also joins the cell header, which widens its range step by step for the check
    // after the loop.
    ASSERT_EQ(cabecera.add_component(*c), dgnkit::Status::kOk);
  }
  {
    SCOPED_TRACE("cell header: all its components");
    // The extremes come from different components: low x from the arc, low y from the ellipse,
    // high x from the chain and high y from the text.
    espera_rango(cabecera, {499400, 599200, 0}, {508000, 609000, 0});
  }
  dgnkit::Element texto, forma, a, b;
  // Height 1000 and width 500, so two characters run 1000 units. After the quarter turn that
  // length goes up along y and the height goes towards negative x.
  ASSERT_EQ(dgnkit::make_text({"AB", 0, 0, 1000, 500, 90, {0, 0, 0}}, texto), dgnkit::Status::kOk);
  {
    SCOPED_TRACE("a text turned 90 degrees");
    espera_rango(texto, {-1000, 0, 0}, {0, 1000, 0});
  }
  dgnkit::make_complex_shape(forma);
  dgnkit::make_line_string({{700000, 600000, 0}, {710000, 600000, 0}, {710000, 610000, 0}}, a);
  dgnkit::make_line_string({{710000, 610000, 0}, {700000, 600000, 0}}, b);
  // The first component has to replace the range of the empty header; merged with zeros, the box
  // would stretch back to the file's origin.
  forma.add_component(a);
  forma.add_component(b);
  {
    SCOPED_TRACE("complex shape: its components");
    espera_rango(forma, {700000, 600000, 0}, {710000, 610000, 0});
  }

  // ogrinfo's spatial filter, in master units (1000 units each), finds
  // each placed element in a window around it alone.
  auto db = abre_copia_de_semilla();
  db->add(cabecera);
  db->add(forma);
  ASSERT_EQ(db->save(), dgnkit::Status::kOk);
  struct Ventana {
    // Lower x, lower y, upper x and upper y, in the order that -spat takes them.
    std::vector<std::string> spat;
    std::vector<int> tipos;
  };
  // Each window leaves 0.1 master units, or 100 units, around the expected range: the ellipse at
  // 502.6..503.4 is looked for in 502.5..503.5. Types 15, 16, 12 and 14 are ellipse, arc, complex
  // chain and complex shape.
  const Ventana ventanas[] = {
      {{"502.5", "599.1", "503.5", "600.9"}, {15}},
      {{"499.3", "603.3", "500.7", "604.7"}, {16}},
      {{"505.9", "599.9", "508.1", "602.1"}, {12}},
      {{"699.9", "599.9", "710.1", "610.1"}, {14}},
  };
  for (const Ventana& v : ventanas) {
    std::vector<std::string> opciones{"-spat"};
    opciones.insert(opciones.end(), v.spat.begin(), v.spat.end());
    // Compares the complete list of types, so a neighbour with too large a range fails the test as
    // much as a missing element does.
    EXPECT_EQ(tipos(lee_con_ogrinfo(ruta, opciones)), v.tipos) << v.spat[0] << " " << v.spat[1];
  }
}

TEST_F(Kit, SavedFilesHoldEveryElementAsOgrinfoReadsThem) {
  auto db = abre_copia_de_semilla();
  // One symbology is reused with its level changed along the way, so the level tells the saved
  // elements apart.
  dgnkit::Symbology s;
  s.level = 7;
  s.color = 3;
  s.weight = 2;
  s.style = 1;
  dgnkit::Element linea, cadena, forma, complejo, texto, celda, referencia;
  ASSERT_EQ(dgnkit::make_line({0, 0, 0}, {1000, 2000, 0}, linea), dgnkit::Status::kOk);
  linea.set_symbology(s);
  linea.add_db_linkage(2, 1234);
  // A second database linkage on the same line; the reader is expected to report the first, 2 and
  // 1234.
  linea.add_db_linkage(12, 40);
  db->add(linea);
  ASSERT_EQ(dgnkit::make_line_string({{0, 0, 0}, {10, 0, 0}, {10, 10, 5}}, cadena),
            dgnkit::Status::kOk);
  s.level = 8;
  cadena.set_symbology(s);
  db->add(cadena);
  ASSERT_EQ(dgnkit::make_shape({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, forma),
            dgnkit::Status::kOk);
  forma.set_symbology(s);
  // The fill goes in ahead of the database linkage, so a reader has to step over it to reach
  // entity 15.
  forma.add_fill_color(4);
  forma.add_db_linkage(15, 99);
  db->add(forma);
  dgnkit::make_complex_shape(complejo);
  dgnkit::Element a, b;
  dgnkit::make_line_string({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, a);
  dgnkit::make_line_string({{5, 5, 0}, {0, 0, 0}}, b);
  complejo.add_component(a);
  complejo.add_component(b);
  s.level = 9;
  // Set after the components, this changes only the header's own bytes; the two line strings keep
  // their symbology.
  complejo.set_symbology(s);
  // A linkage added this late still comes before the components in the file, since it extends the
  // header's bytes and they are kept apart.
  complejo.add_db_linkage(20, 7);
  db->add(complejo);
  ASSERT_EQ(dgnkit::make_text({"Calle Mayor", 300, 7, 2000, 2000, 30, {500, 500, 0}}, texto),
            dgnkit::Status::kOk);
  EXPECT_EQ(texto.font(), 0) << "font 300 is replaced by font 0";
  s.level = 10;
  texto.set_symbology(s);
  texto.add_db_linkage(30, 5);
  db->add(texto);
  write_file(dir.file("cel.cel"), biblioteca());
  dgnkit::CellLibrary lib;
  ASSERT_EQ(dgnkit::CellLibrary::open(dir.file("cel.cel"), lib), dgnkit::Status::kOk);
  const dgnkit::Cell* arbol = lib.find("ARBOL");
  ASSERT_EQ(dgnkit::make_cell_header("ARBOL", {7000, 8000, 0}, 45, celda), dgnkit::Status::kOk);
  celda.add_db_linkage(40, 1);
  for (const auto& e : arbol->elements) {
    // Placed at the same point and angle as the cell header, because components are stored with
    // their final coordinates.
    auto c = dgnkit::copy_cell_element(e, {arbol->origin, {7000, 8000, 0}, 1, 1, 1, 45});
    ASSERT_TRUE(c);
    // Must come before add_component, which stores a copy.
    c->set_level(11);
    celda.add_component(*c);
  }
  s.level = 11;
  celda.set_symbology(s);
  db->add(celda);
  // Placed at the zero point, where make_shared_cell_definition puts the definition's origin.
  std::vector<dgnkit::Element> definicion;
  for (const auto& e : arbol->elements)
    definicion.push_back(*dgnkit::copy_cell_element(e, {arbol->origin, {}, 1, 1, 1, 0}));
  EXPECT_EQ(db->add_shared_cell_definition("ARBOL", definicion), 1);
  ASSERT_EQ(db->shared_cell_definitions().size(), 1u);
  ASSERT_EQ(dgnkit::make_shared_cell_reference("ARBOL", {100, 100, 0}, referencia),
            dgnkit::Status::kOk);
  s.level = 12;
  referencia.set_symbology(s);
  db->add(referencia);
  // Drops what opening the seed logged, so that the next check sees the save alone.
  servicios.progreso.clear();
  ASSERT_EQ(db->save(), dgnkit::Status::kOk);
  EXPECT_EQ(servicios.progreso, "start limit2 step step stop ");

  const auto e = lee_con_ogrinfo(ruta);
  // ogrinfo shows a cell and a shared cell definition by their components
  // and leaves shared cell references out.
  EXPECT_EQ(tipos(e), (std::vector<int>{3, 4, 6, 14, 17, 3, 17, 3, 17}));
  // Five separate elements, then the line and the text of the cell, then the same two of the
  // shared definition.
  ASSERT_EQ(e.size(), 9u);
  // Covers the elements up to the cell's text; the last two belong to the definition and are left
  // unchecked.
  const int niveles[] = {7, 8, 8, 9, 10, 11, 11};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(e[i].nivel, niveles[i]) << i;
  EXPECT_EQ(e[0].entidad, 2);
  EXPECT_EQ(e[0].mslink, 1234);
  EXPECT_EQ(e[2].mslink, 99) << "the fill linkage does not hide the database linkage";
  // The fill colour reaches the reader as a BRUSH part of its style string.
  EXPECT_NE(e[2].estilo.find("BRUSH"), std::string::npos) << e[2].estilo;
  EXPECT_EQ(e[3].entidad, 20);
  EXPECT_EQ(e[4].texto, "Calle Mayor");
  EXPECT_EQ(e[4].entidad, 30);
  EXPECT_EQ(e[6].texto, "A");

  // The definition and the reference, read back with the codec.
  const std::string guardado = read_file(ruta);
  // Leaves out the two bytes of the end-of-design word, so the walk below should stop exactly
  // there.
  std::size_t at = guardado.size() - 2;
  const auto* fin = reinterpret_cast<const unsigned char*>(guardado.data());
  std::size_t i = 2048, ultimo = 0, definicion_en = 0;
  while (i < at) {
    ultimo = i;
    // The low seven bits of an element's second byte are its type; the top bit is masked off.
    if ((fin[i + 1] & 0x7F) == dgn7::kSharedCellDefinition) definicion_en = i;
    i += dgn7::element_size(fin + i);
  }
  // Holds only if every element length from 2048 on leads exactly to the next element and finally
  // to the end word.
  EXPECT_EQ(i, at);
  const dgn7::Bytes ref(fin + ultimo, dgn7::element_size(fin + ultimo));
  EXPECT_EQ(dgn7::type(ref), dgn7::kSharedCellReference);
  EXPECT_EQ(dgn7::level(ref), 12);
  // The cell name is stored in Radix-50 from byte 38.
  EXPECT_EQ(dgn7::get_radix50(&ref[38]), "ARBOL");
  const dgn7::Bytes def(fin + definicion_en, dgn7::element_size(fin + definicion_en));
  EXPECT_EQ(dgn7::get_radix50(&def[38]), "ARBOL");
  // The definition's group length must span its header, line and text, which puts the reference
  // right behind it.
  EXPECT_EQ(definicion_en + dgn7::group_size(def), ultimo);

  // The folder does not exist, and the save reports that instead of creating it.
  EXPECT_EQ(db->save_as(dir.file("no/hay/carpeta.dgn")), dgnkit::Status::kWriteFailed);
}

}  // namespace
