/*
 * Turns the job's model database into the CR LF text files that the native library and the CAD
 * translations read. The Cargar loaders fill the shared lists, which start at slot 1.
 * TopologiaDeRecintos walks the borders, reloads those lists for the border at hand, writes them
 * beside the drawing, runs Nodalex2004 and appends one line to the control file, so the Cabecera
 * function must have written its lines there first. The exchange tables and the terrain model
 * query the database directly, without the lists. Most failures travel as ComandoDetenido; an
 * unreadable drawing or a failed topology goes to the report and the map's Estado.
 */
#include "modulo_de_modelo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "comando.h"
#include "jet/connection.h"
#include "modulo_de_mapas.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"
#include "vexo/codec.h"
#include "vfs/codepage.h"
#include "vfs/line_reader.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace ModuloDeModelo {

namespace {

// Opens a new connection per call. Callers declare it before their Recordset, so that it is
// destroyed after the rows that come from it.
jet::Connection BaseModelo() { return UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo()); }

// A field counts as set when it is neither Null nor an empty text.
bool Puesto(const jet::Field& campo) { return !campo.value.is_null() && !campo.value.to_text().empty(); }

QString Texto(const jet::Field& campo) { return QString::fromStdString(campo.value.to_text()); }

// The number a field holds (a text column may hold it with a decimal
// comma); anything else stops the command naming the column.
double Numero(const jet::Field& campo) {
  // Numeric columns skip the text route, so no digits are lost in a conversion to text and back.
  if (campo.value.kind() == jet::Value::Kind::Integer || campo.value.kind() == jet::Value::Kind::Real) {
    return campo.value.to_real();
  }
  bool ok = false;
  // "12,5" becomes "12.5" and reads as 12.5, while "1.234,5" becomes "1.234.5" and is refused. An
  // empty text is refused too, which is why callers test Puesto first when a column may be unset.
  const double valor = Texto(campo).trimmed().replace(',', '.').toDouble(&ok);
  if (!ok) {
    throw ComandoDetenido("La columna " + QString::fromStdString(campo.name) + " tiene el valor \"" + Texto(campo) +
                          "\", que no es un número");
  }
  return valor;
}

// Goes through Numero, so a value that is no number stops the command with the column named
// instead of turning into 0.
int32_t Entero(const jet::Field& campo) { return Vb::CLng(Numero(campo)); }

// The numeric value of a code held as text ("000042" is 42).
int64_t ValorCodigo(const QString& codigo) { return std::llround(Vb::Val(codigo)); }

// Creates a file (replacing it), registers it as temporary, lets escribir
// fill it and closes it; a file that cannot be written stops the command.
void Escribir(const QString& ruta, const std::function<void(vfs::CrlfWriter&)>& escribir) {
  // The file is registered as soon as it exists and before escribir runs, so one left half written
  // by an exception is already on the temporary list. The write calls inside escribir report
  // nothing here; the result of close is what tells whether the content reached the file.
  vfs::CrlfWriter fichero;
  if (!fichero.open(ruta.toStdString())) throw ComandoDetenido("No se puede crear el fichero " + ruta);
  Module1::RegistrarFicheroTemporal(ruta);
  escribir(fichero);
  if (!fichero.close()) throw ComandoDetenido("No se puede escribir el fichero " + ruta);
}

// A line of the CAD program's exchange tables, in its code page.
void LineaWindows1252(vfs::CrlfWriter& fichero, const QString& linea) {
  fichero.write_line(vfs::utf8_to_cp1252(linea.toStdString()));
}

// The extension is passed with its dot and may hold more than one part, as ".R000042.TAB" does.
QString CambiaExtension(const QString& ruta, const QString& extension) {
  return QString::fromStdString(vfs::change_extension(ruta.toStdString(), extension.toStdString()));
}

// CrearMDT wrote the model without some break segments, which its log names.
constexpr int32_t kMDTSinAlgunasRupturas = 9;

// Header word of the DGN control files: 21 characters, no blank.
constexpr const char* kPalabraCabecera = "VELANTRA2012_TRADUCIR";
static_assert(std::char_traits<char>::length(kPalabraCabecera) == 21);

}  // namespace

// With six digits the value passes through a number, so a column holding 42 or "42" gives "000042"
// and a text that is no number stops the command. With another digit count the database text is
// returned as it stands, unchecked.
QString CodigoDeCampo(const jet::Field& campo, int32_t nDigitos) {
  if (!Puesto(campo)) return {};
  return nDigitos == 6 ? FormaCodigo(std::llround(Numero(campo)), nDigitos) : Texto(campo);
}

bool LeerDibujo(const QString& mapa, vexo::FileBytes& datos) {
  // O_CLOEXEC keeps the descriptor from leaking into programs the process may start. The result of
  // the read is held until the descriptor is closed, so both outcomes release it.
  const int fd = ::open(vfs::resolve(mapa.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool leido = vexo::read_whole_file(fd, datos);
  ::close(fd);
  return leido;
}

// Adds to the set without emptying it, so a caller that wants the codes of one drawing passes an
// empty set. When the file cannot be read, codigos and fin stay as they were.
bool CodigosDelDibujo(const QString& mapa, std::set<int64_t>& codigos, vexo::LoadEnd* fin) {
  vexo::FileBytes datos;
  if (!LeerDibujo(mapa, datos)) return false;
  for (const vexo::Record& registro : vexo::read_records(datos, fin)) {
    codigos.insert(vexo::code_number(registro.header));
    // The count comes from the record's header and the links from what was loaded, so the loop
    // stops at the smaller of the two and never indexes past the vector.
    for (std::size_t i = 0; i < registro.header.link_count && i < registro.links.size(); ++i) {
      // Links to tables other than 1 carry numbers that are not secondary codes here; taking them
      // in would make absent codes look present.
      if (registro.links[i].table == 1) codigos.insert(vexo::code_number(registro.links[i]));
    }
  }
  return true;
}

QString FormaCodigo(int64_t codigo, int32_t nDigitos) {
  // The range test must come before the cast: 3000000000 does not fit in 32 bits and would turn
  // into another code. It goes to the plain decimal form below instead.
  if (nDigitos == 6 && codigo >= INT32_MIN && codigo <= INT32_MAX) {
    const std::string texto = vexo::code_in_form(static_cast<int32_t>(codigo), vexo::CodeForm::kSixFigures);
    // An empty text means the code has no six-figure form, and it falls through to plain decimal.
    // 42 gives "000042" and -42 gives "-00042".
    if (!texto.empty()) return QString::fromStdString(texto);
  }
  return QString::number(codigo);
}

// ---- Loaders -----------------------------------------------------------------

void CargarBordes() {
  // The shared list is reset before anything that can throw, and the rows gather in a local vector
  // that is moved in at the end. A stop halfway thus leaves slot 0 alone, not a partial list. The
  // other loaders keep the same order.
  ListaBordes.assign(1, {});
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  jet::Connection modelo = BaseModelo();
  jet::Recordset datos = UtilBD::Consultar(modelo, "SELECT borde FROM Recinto order by orden");
  std::vector<QString> bordes(1);
  std::set<int64_t> vistos;
  for (; !datos.eof(); datos.move_next()) {
    if (!Puesto(datos.field(0))) continue;
    const int64_t valor = std::llround(Numero(datos.field(0)));
    // Duplicates are judged by number, so "42" and "000042" are one border. The first row in orden
    // fixes the place: 7, 42, 7 gives 7, 42.
    if (!vistos.insert(valor).second) continue;
    bordes.push_back(digitos == 6 ? FormaCodigo(valor, digitos) : Texto(datos.field(0)));
  }
  ListaBordes = std::move(bordes);
}

void CargarDiredazivuDeBorde(const QString& borde) {
  ListaDiredazivu.assign(1, {});
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  jet::Connection modelo = BaseModelo();
  // The border arrives as list text and is bound as a number, so "000042" matches a stored 42.
  // Centroids that repeat are kept, unlike the borders in CargarBordes.
  jet::Recordset datos = UtilBD::Consultar(modelo, "SELECT centroide FROM Recinto WHERE borde = ?1",
                                           {jet::Value(ValorCodigo(borde))});
  std::vector<QString> centroides(1);
  for (; !datos.eof(); datos.move_next()) {
    if (!Puesto(datos.field(0))) continue;
    centroides.push_back(digitos == 6 ? FormaCodigo(std::llround(Numero(datos.field(0))), digitos)
                                      : Texto(datos.field(0)));
  }
  ListaDiredazivu = std::move(centroides);
}

void CargarLineasDeBorde(const QString& borde) {
  ListaLineasBorde.assign(1, 0);
  jet::Connection modelo = BaseModelo();
  // DISTINCT is needed because several Recinto rows can share a border, and a line belonging to
  // two of them would otherwise appear twice.
  jet::Recordset datos = UtilBD::Consultar(
      modelo, "SELECT distinct MSLINK FROM [Lineas Recinto] ,Recinto Where [ID Recinto] = IDC_R And borde = ?1",
      {jet::Value(ValorCodigo(borde))});
  std::vector<int32_t> lineas(1, 0);
  for (; !datos.eof(); datos.move_next()) {
    if (Puesto(datos.field(0))) lineas.push_back(Entero(datos.field(0)));
  }
  ListaLineasBorde = std::move(lineas);
}

void CargarCodigosCatalogo() {
  ListaCodigos.assign(1, 0);
  jet::Connection modelo = BaseModelo();
  // No order is asked for, so the entries come as the database delivers them; code that needs
  // sorted codes must sort them itself.
  jet::Recordset datos = UtilBD::Consultar(modelo, "SELECT MSLINK FROM Catalogo");
  std::vector<int32_t> codigos(1, 0);
  for (; !datos.eof(); datos.move_next()) {
    if (Puesto(datos.field(0))) codigos.push_back(Entero(datos.field(0)));
  }
  ListaCodigos = std::move(codigos);
}

void CargarCodigosPorCC(int32_t mascara1, int32_t mascara2) {
  ListaCodigosCC.assign(1, 0);
  jet::Connection modelo = BaseModelo();
  jet::Recordset datos = UtilBD::Consultar(modelo, "SELECT MSLINK,CC FROM Catalogo");
  std::vector<int32_t> codigos(1, 0);
  for (; !datos.eof(); datos.move_next()) {
    if (!Puesto(datos.field(0))) continue;
    // An unset CC counts as 0 and shares no bit with any mask, so that code is left out.
    int32_t cc = Puesto(datos.field(1)) ? Entero(datos.field(1)) : 0;
    // Y2 receives fresh copies of the masks for each row, so nothing it may do to its arguments
    // carries over to the next code.
    int32_t primera = mascara1;
    int32_t segunda = mascara2;
    // With masks 6 and 8, a CC of 10 shares bit 2 with the first and bit 8 with the second and is
    // kept; a CC of 4 fails the second. With mascara2 at 0 the CC of 4 is kept. A mascara1 of 0
    // selects nothing.
    if (Dll::Y2(cc, primera) == 0) continue;
    if (mascara2 != 0 && Dll::Y2(cc, segunda) == 0) continue;
    codigos.push_back(Entero(datos.field(0)));
  }
  ListaCodigosCC = std::move(codigos);
}

QString NombreTablaDeEntidad(int16_t entitynum, const QString& mapa) {
  jet::Connection atributos = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosAtributos(mapa));
  jet::Recordset datos = UtilBD::Consultar(atributos, "SELECT tablename FROM mscatalog WHERE entitynum = ?1",
                                           {jet::Value(int64_t{entitynum})});
  // The first matching row decides; an entity number without a row gives an empty name, which
  // EscribirTablaColores reports as a skipped table.
  return datos.eof() ? QString() : Texto(datos.field(0));
}

// ---- Code lists and control files ----------------------------------------------

void EscribirListaNumerica(const QString& ruta, const std::vector<int32_t>& lista) {
  Escribir(ruta, [&](vfs::CrlfWriter& fichero) {
    // Starts at 1 to leave out the unused slot 0; a list with no entries gives an empty file.
    for (std::size_t i = 1; i < lista.size(); ++i) fichero.write_line(Vb::NumeroPrint(lista[i]).toStdString());
  });
}

void EscribirListaTexto(const QString& ruta, const QStringList& lineas) {
  Escribir(ruta, [&](vfs::CrlfWriter& fichero) {
    // Writes from element 0, unlike the numeric list, so a caller that copies from a 1-based list
    // must drop slot 0 itself.
    for (const QString& linea : lineas) fichero.write_line(linea.toStdString());
  });
}

QString Entrecomillada(const QString& ruta) {
  if (ruta.contains('"')) {
    throw ComandoDetenido("La ruta " + ruta +
                          " tiene comillas dobles y no se puede escribir en un fichero de control; cambie el nombre");
  }
  return "\"" + ruta + "\"";
}

QString LineaComunTren(const QString& mapa) {
  return Entrecomillada(mapa) + "   " + Entrecomillada(ModuloDeMapas::LeerBaseDatosAtributos(mapa)) + "  " +
         Entrecomillada(ModuloDeMapas::LeerBaseDatosModelo());
}

void CabeceraTrenBCN(vfs::CrlfWriter& tren, const QString& mapa) {
  // All five paths are obtained before the first line is written, so a database that fails to open
  // adds nothing to the file. The last one names the table that EscribirTablaUlmeda writes in the
  // same folder.
  for (const QString& ruta :
       {mapa, ModuloDeMapas::LeerBaseDatosAtributos(mapa), ModuloDeMapas::LeerBaseDatosModelo(),
        ModuloDeMapas::LeerFicheroCabeceraBCN(), Module1::DirectorioDeFichero(mapa) + "Ulmeda.TAB"}) {
    tren.write_line(Entrecomillada(ruta).toStdString());
  }
}

void CabeceraTrenBTA(vfs::CrlfWriter& tren, const QString& mapa, bool puntos, bool lineas, bool recintos,
                     bool textos) {
  const QString linea1 = QString("%1  %2 %3")
                             .arg(ModuloDeMapas::LeerDesplazamientoDGN())
                             .arg(ModuloDeMapas::LeerUnidadesVexo())
                             .arg(ModuloDeMapas::LeerNDigitos());
  // The arg calls bind to the literal with the four switches and not to the joined line, so a path
  // that contains "%1" is not taken for a placeholder. The switches are written as 0 or 1.
  const QString linea2 = LineaComunTren(mapa) + QString(" %1 %2 %3 %4")
                                                    .arg(int{puntos})
                                                    .arg(int{lineas})
                                                    .arg(int{recintos})
                                                    .arg(int{textos});
  tren.write_line(linea1.toStdString());
  tren.write_line(linea2.toStdString());
}

void CabeceraTrenDGN7(vfs::CrlfWriter& tren, const QString& mapa, bool relleno) {
  // With an offset of 0, fill on, and units 1000 and 100 the line reads "VELANTRA2012_TRADUCIR 0 1
  // 1000 100 3".
  const QString linea1 = QString("%1 %2 %3 %4 %5 3")
                             .arg(kPalabraCabecera)
                             .arg(ModuloDeMapas::LeerDesplazamientoDGN())
                             .arg(int{relleno})
                             .arg(ModuloDeMapas::LeerUnidadesVexo())
                             .arg(ModuloDeMapas::LeerUnidadesDGN());
  tren.write_line(linea1.toStdString());
  tren.write_line(LineaComunTren(mapa).toStdString());
}

void CabeceraTrenDGN8(vfs::CrlfWriter& tren, const QString& mapa, bool multicodigo, int32_t salidas,
                      const QStringList& bordes, const QString& semilla) {
  const QString linea1 = QString("%1 %2 %3 %4 %5 %6 %7")
                             .arg(kPalabraCabecera)
                             .arg(ModuloDeMapas::LeerDesplazamientoDGN())
                             .arg(int{multicodigo})
                             .arg(ModuloDeMapas::LeerUnidadesVexo())
                             .arg(ModuloDeMapas::LeerUnidadesDGN())
                             .arg(salidas)
                             .arg(ModuloDeMapas::LeerNDigitos());
  QString linea3 = "* ";
  // Border codes go out as plain numbers whatever the digit count: "000042" and "000107" give "*
  // 42 107 ". Without borders the line is still written, as the asterisk and its blank.
  for (const QString& borde : bordes) linea3 += QString::number(ValorCodigo(borde)) + " ";
  tren.write_line(linea1.toStdString());
  tren.write_line((LineaComunTren(mapa) + "  " + Entrecomillada(semilla)).toStdString());
  tren.write_line(linea3.toStdString());
}

QString LineaMapaDeControl(int32_t indiceMapa, const QString& mapa) {
  return Vb::NumeroPrint(indiceMapa) + Entrecomillada(mapa);
}

// ---- Enclosure topology ---------------------------------------------------------

void TopologiaDeRecintos(int16_t indiceMapa, vfs::CrlfWriter& informe, vfs::CrlfWriter& tren) {
  auto& mapas = ModuloDeMapas::ListaMapas;
  // A negative index selects the active drawing, so the upper bound is tested for the others
  // alone. Index 0 passes, but its slot has no path and stops at the empty-path test below.
  if (indiceMapa >= 0 && static_cast<std::size_t>(indiceMapa) >= mapas.size()) {
    throw ComandoDetenido("No hay mapa número " + QString::number(indiceMapa) + " en la lista de mapas");
  }
  const QString mapa = indiceMapa >= 0 ? mapas[indiceMapa].FicheroVexo : Module1::FicheroVexoActivo;
  if (mapa.isEmpty()) throw ComandoDetenido("No hay fichero VEXO activo");
  Entrecomillada(mapa);  // a path the control file cannot hold stops here, before any file is made
  CargarBordes();
  std::set<int64_t> presentes;
  vexo::LoadEnd fin;
  const bool leido = CodigosDelDibujo(mapa, presentes, &fin);
  // The topology of part of a sheet, or of the zeros of a cut record, is no
  // topology of the sheet: none is built, and the map fails.
  const QString dano = leido ? Module1::DanoDelDibujo(fin) : QString();
  if (!leido || !dano.isEmpty()) {
    informe.write_line((leido ? "ERROR: el fichero VEXO " + mapa + " " + dano : "No se pudo abrir el fichero de Vexo " + mapa)
                           .toStdString());
    informe.write_line("");
    if (indiceMapa >= 0) mapas[indiceMapa].Estado = false;
    return;
  }
  // List codes are looked up by absolute value, so a border or centroid held as "-00042" is found
  // when the drawing has 42.
  auto presente = [&presentes](const QString& codigo) {
    return presentes.count(std::llabs(ValorCodigo(codigo))) > 0;
  };

  // A copy, so that the loop and the reference to the current border stay valid even if the shared
  // list is reloaded while the loop runs.
  const std::vector<QString> bordes = ListaBordes;
  for (std::size_t i = 1; i < bordes.size(); ++i) {
    const QString& borde = bordes[i];
    CargarDiredazivuDeBorde(borde);
    bool hay = presente(borde);
    // A border counts as present when its own code or one of its centroid codes is in the drawing;
    // the search ends at the first hit. A border with neither gets no files, no report line and no
    // line in the control file.
    for (std::size_t c = 1; !hay && c < ListaDiredazivu.size(); ++c) hay = presente(ListaDiredazivu[c]);
    if (!hay) continue;

    // The border code is part of both file names (".R000042.TAB" for the lines, ".000042.TAB" for
    // the codes), so the borders of one map do not overwrite each other's lists.
    const QString listaLineas = CambiaExtension(mapa, ".R" + borde + ".TAB");
    CargarLineasDeBorde(borde);
    EscribirListaNumerica(listaLineas, ListaLineasBorde);
    const QString listaBorde = CambiaExtension(mapa, "." + borde + ".TAB");
    // The border code goes on the first line and its centroids follow from slot 1 on.
    QStringList codigos{borde};
    for (std::size_t c = 1; c < ListaDiredazivu.size(); ++c) codigos << ListaDiredazivu[c];
    EscribirListaTexto(listaBorde, codigos);

    Module1::MostrarEstado("Nodalex  " + mapa + " / " + listaBorde);
    // noarea and errcen go in as switches and are read after the call as counts. The variables are
    // declared inside the loop so that every border starts with the same values and not with the
    // counts of the one before.
    int32_t medioLado = 1, noarea = 1, nocen = 0, errcen = 1;
    const int32_t resultado = SinCongelar(
        [&] { return Dll::Nodalex2004(mapa, listaBorde, listaBorde, listaBorde, medioLado, noarea, nocen, errcen); });
    // The names derive from the border's list file, which keeps the code in them:
    // "plano.000042.TAB" leads to "plano.000042.top". They are registered after the call because
    // it is the library that writes these files.
    const QString errores = CambiaExtension(listaBorde, ".bin");
    const QString topologia = CambiaExtension(listaBorde, ".top");
    Module1::RegistrarFicheroTemporal(errores);
    Module1::RegistrarFicheroTemporal(topologia);

    informe.write_line(("Nodalex " + topologia + " ret=" + QString::number(resultado)).toStdString());
    if (const char* texto = Dll::PalabrasDeFallo(resultado, Dll::kEstadosNodalex2004)) informe.write_line(texto);
    // Without lines the library returns before counting: its switches come
    // back as they went and are no counts.
    const bool cuentas = resultado != 7;
    if (cuentas && errcen > 0) informe.write_line("!!!ERROR Diredazivu duplicados=" + std::to_string(errcen));
    if (cuentas && noarea > 0) informe.write_line("!!!ERROR de poligonos sin area=" + std::to_string(noarea));
    informe.write_line("");

    // One bad border clears the map's Estado, and a later good one does not set it again. The
    // error file is removed for a border without errors and stays otherwise, so that its content
    // can be looked at.
    if (resultado != 0 || (cuentas && (errcen > 0 || noarea > 0))) {
      if (indiceMapa >= 0) mapas[indiceMapa].Estado = false;
    } else {
      vfs::remove_file(errores.toStdString());
    }
    // Written for each border that was processed, whatever its result; Estado is what tells the
    // caller of a failure. The three parts follow without blanks, the quotes being the separators:
    // 000042"plano.000042.top""plano.R000042.TAB".
    tren.write_line((borde + Entrecomillada(topologia) + Entrecomillada(listaLineas)).toStdString());
  }
  Module1::MostrarEstado("");
}

// ---- Exchange tables and terrain model ----------------------------------------------

QString LineaTablaUlmeda(int32_t mslink) {
  jet::Connection modelo = BaseModelo();
  jet::Recordset datos = UtilBD::Consultar(
      modelo,
      "SELECT MSLINK,[Tipo 3-D],[Tipo grafico],Nivel,Color,Estilo,Peso,Fuente,[Tamaño Ancho],[Tamaño Alto],"
      "Justificacion,Cell,[Tabla Geographics],[Estilo Linea Usuario],[Color Relleno],Descripcion FROM Catalogo "
      "where mslink = ?1",
      {jet::Value(int64_t{mslink})});
  if (datos.eof()) throw ComandoDetenido("El código " + QString::number(mslink) + " no está en el catálogo");
  // The index is the position in the SELECT above, counted from 0. Adding or moving a column there
  // shifts the numbers used in the lambdas' calls and in the field list.
  auto campo = [&datos](int i) -> const jet::Field& { return datos.field(i); };
  auto texto = [&](int i, const QString& defecto) { return Puesto(campo(i)) ? Texto(campo(i)) : defecto; };
  auto entero = [&](int i) { return QString::number(Puesto(campo(i)) ? Entero(campo(i)) : 0); };
  auto corto = [&](int i) { return QString::number(Puesto(campo(i)) ? Vb::CInt(Numero(campo(i))) : 0); };
  // Text sizes: a Single written with a full stop whatever the locale.
  auto medida = [&](int i) {
    // An unset size becomes 1, not 0 as the other numbers do.
    QString valor = Puesto(campo(i)) ? UtilBD::TextoCampo(campo(i)) : "1";
    Module1::ComaAPunto(valor);
    return valor;
  };
  // One output column serves two database columns: the user line style wins, then the cell name,
  // and "Nulo" stands when neither is set.
  const QString celda = Puesto(campo(13)) ? Texto(campo(13)) : texto(11, "Nulo");
  // The order must match the heading that EscribirTablaUlmeda writes, from MSLNK to Descripcion;
  // it differs from the order of the SELECT.
  const QStringList campos{
      FormaCodigo(mslink, ModuloDeMapas::LeerNDigitos()),
      entero(3),
      corto(4),
      texto(5, "0"),
      corto(6),
      celda,
      texto(7, "0"),
      medida(8),
      medida(9),
      corto(10),
      texto(14, "0"),
      texto(2, ""),
      texto(1, ""),
      Puesto(campo(12)) ? QString::number(Entero(campo(12))) : QString("Nulo"),
      texto(15, ""),
  };
  return campos.join('\t');
}

void EscribirTablaUlmeda(const QString& mapa) {
  Module1::MostrarEstado("Creando la tabla de traducción Ulmeda.Tab");
  const QString carpeta = Module1::DirectorioDeFichero(mapa);
  // Opened before the files are created, so a model database that does not open leaves any earlier
  // tables untouched.
  jet::Connection modelo = BaseModelo();
  Escribir(carpeta + "Ulmeda.TAB", [&](vfs::CrlfWriter& tabla) {
    LineaWindows1252(tabla, "MSLNK\tNi\tCo\tEs\tPe\tCell\tFt.\tAn.\tAl.\tJt.\tCR\tTi\t3-D\tTabla\tDescripcion");
    jet::Recordset datos = UtilBD::Consultar(modelo, "SELECT  mslink FROM Catalogo order by mslink");
    for (; !datos.eof(); datos.move_next()) {
      // LineaTablaUlmeda opens its own connection for each code and stops the command if the code
      // is no longer in the catalogue.
      if (Puesto(datos.field(0))) LineaWindows1252(tabla, LineaTablaUlmeda(Entero(datos.field(0))));
    }
  });
  Escribir(carpeta + "Recintos.TAB", [&](vfs::CrlfWriter& tabla) {
    jet::Recordset datos = UtilBD::Consultar(modelo, "SELECT  borde,centroide,recinto FROM recinto order by orden");
    for (; !datos.eof(); datos.move_next()) {
      QString linea;
      // Unset values are written as 0 to keep three numbers on the line: 42, 107 and an unset
      // recinto give " 42  107  0 ".
      for (int c = 0; c < 3; ++c) linea += Vb::NumeroPrint(Puesto(datos.field(c)) ? Entero(datos.field(c)) : 0);
      LineaWindows1252(tabla, linea);
    }
  });
  Module1::MostrarEstado("");
}

QStringList EscribirTablaColores(const QString& mapa) {
  QStringList avisos;
  jet::Connection modelo = BaseModelo();
  jet::Recordset colores = UtilBD::Consultar(
      modelo,
      "SELECT DISTINCT Catalogo.[Color Relleno], Catalogo.[Tabla Geographics] From Catalogo "
      "WHERE Catalogo.[Color Relleno] like 'O%'");
  // Read before the file is created; the path also serves to name the database in the messages
  // below.
  const QString baseAtributos = ModuloDeMapas::LeerBaseDatosAtributos(mapa);
  Escribir(Module1::DirectorioDeFichero(mapa) + "Colores.TAB", [&](vfs::CrlfWriter& tabla) {
    jet::Connection atributos = UtilBD::AbrirBaseDatos(baseAtributos);
    std::vector<jet::TableInfo> tablas;
    if (!atributos.tables(tablas)) throw ComandoDetenido("No se puede leer la lista de tablas de " + baseAtributos);
    for (; !colores.eof(); colores.move_next()) {
      const QString color = Texto(colores.field(0));
      // A fill colour without a usable table costs a warning and its own rows; the remaining
      // colours are still written.
      if (!Puesto(colores.field(1))) {
        avisos << "El color de relleno " + color + " no tiene tabla de atributos en el catálogo";
        continue;
      }
      const int16_t numero = Vb::CInt(Numero(colores.field(1)));
      const QString nombre = NombreTablaDeEntidad(numero, mapa);
      // Only a table the database has is read; its name goes into the SQL
      // as a quoted identifier.
      const bool existe = !nombre.isEmpty() && std::any_of(tablas.begin(), tablas.end(), [&](const jet::TableInfo& t) {
                            // The comparison ignores case, so a name that mscatalog spells in
                            // other capitals than the table itself still counts as present.
                            return QString::fromStdString(t.name).compare(nombre, Qt::CaseInsensitive) == 0;
                          });
      if (!existe) {
        avisos << "La tabla " + (nombre.isEmpty() ? QString::number(numero) : nombre) + " del color de relleno " +
                      color + " no está en " + baseAtributos;
        continue;
      }
      jet::Recordset filas = UtilBD::Consultar(
          atributos, "SELECT  mslink,[Color Relleno] FROM " +
                         QString::fromStdString(jet::quote_identifier(nombre.toStdString())) +
                         " Where [Color Relleno] <> ''");
      for (; !filas.eof(); filas.move_next()) {
        // The blanks around the number separate the three parts: colour "O7", mslink 42 and value
        // "3" give "O7 42 3".
        LineaWindows1252(tabla, color + Vb::NumeroPrint(Entero(filas.field(0))) + Texto(filas.field(1)));
      }
    }
  });
  return avisos;
}

// Zero and negative statuses count as a model built: 0, -1 and 9 give false, 3 gives true.
bool MDTFallido(int32_t resultado) { return resultado >= 1 && resultado != kMDTSinAlgunasRupturas; }

int32_t ConstruirMDT(const QString& mapa, QString& corona, vfs::CrlfWriter& informe) {
  const QString relvo = Module1::DirectorioDeFichero(mapa) + "Relvo.tab";
  {
    // The block closes the model connection and its rows before the build starts; the list file it
    // writes is input to CrearMDT and must be complete by then.
    const int32_t digitos = ModuloDeMapas::LeerNDigitos();
    jet::Connection modelo = BaseModelo();
    jet::Recordset datos = UtilBD::Consultar(modelo, "Select MSLINK from Catalogo Where [Tipo 3-D]='3DT'");
    QStringList codigos;
    for (; !datos.eof(); datos.move_next()) {
      if (Puesto(datos.field(0))) codigos << FormaCodigo(Entero(datos.field(0)), digitos);
    }
    EscribirListaTexto(relvo, codigos);
  }
  // Without a ring file (none, or a folder) the map is its own ring.
  std::error_code error;
  // The error_code overload returns false for a path that cannot be examined, where the other
  // would throw. corona is the caller's variable, so the caller sees the map's path after the call
  // when the ring was replaced.
  if (!std::filesystem::is_regular_file(vfs::resolve(corona.toStdString()), error)) corona = mapa;
  int32_t unidades = ModuloDeMapas::LeerUnidadesVexo();
  const QString mdt = CambiaExtension(mapa, ".MDT");
  const QString estado = "Creando el MDT: " + mdt;
  informe.write_line(estado.toStdString());
  const int32_t resultado = SinCongelar(estado, [&] { return Dll::CrearMDT(corona, relvo, mdt, unidades); });
  informe.write_line("Triangulación terminó con ret=" + std::to_string(resultado));
  if (const char* texto = Dll::PalabrasDeFallo(resultado, Dll::kEstadosCrearMDT)) informe.write_line(texto);
  // The messages are read after the build because they come from the log it leaves beside the
  // model; the status decides whether they are headed as warnings or as those of a failure.
  for (const QString& mensaje : AvisosDelMDT(mdt, MDTFallido(resultado))) informe.write_line(mensaje.toStdString());
  return resultado;
}

namespace {

// A place "(x, y)" of a build's message, in the drawing's metres as the
// library names it.
const std::regex kLugarDelMDT(R"(\((-?\d+\.\d+), (-?\d+\.\d+)\))");

}  // namespace

QStringList AvisosDelMDT(const QString& mdt, bool fallido) {
  QStringList mensajes;
  vfs::LineReader log;
  // A missing log means there is nothing to tell, so the result is empty, without even a heading.
  if (!log.open((mdt + ".err").toStdString())) return mensajes;
  // The library knows nothing of the job's northing offset: the places are
  // given it here, so that they read as in the task files.
  const double desplazamiento = ModuloDeMapas::LeerDesplazamientoDGN();
  for (std::string linea; log.next(linea);) {
    std::string texto;
    // Marks the end of what has been copied so far. The loop copies the text up to each place,
    // writes the place anew and moves the mark behind it, so the wording around the places is
    // unchanged.
    auto desde = linea.cbegin();
    for (std::sregex_iterator it(linea.begin(), linea.end(), kLugarDelMDT), fin; it != fin; ++it) {
      texto.append(desde, (*it)[0].first);
      // The offset goes to the second coordinate alone: with 4000000, "(100.500, 200.250)" becomes
      // "(100.500, 4000200.250)". The first one is copied as text and keeps its digits.
      const double y = vfs::c_atof((*it)[2].str().c_str()) + desplazamiento;
      texto += "(" + (*it)[1].str() + ", " + vfs::cformat("%.3f", y) + ")";
      desde = (*it)[0].second;
    }
    // Copies what follows the last place, or the whole line when it names none.
    texto.append(desde, linea.cend());
    mensajes << QString::fromStdString(texto);
  }
  // Apart from the error counts of the report they go into; what a failed
  // build told is not called harmless.
  if (!mensajes.empty()) {
    // The size is taken before the heading is inserted, so the number counts the messages without
    // the heading itself.
    mensajes.prepend((fallido ? "Mensajes del MDT " + mdt + " que no se pudo crear: "
                              : "Avisos del MDT " + mdt + " (no son errores): ") +
                     QString::number(mensajes.size()));
  }
  return mensajes;
}

}  // namespace ModuloDeModelo
