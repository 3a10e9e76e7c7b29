// The shared library exports the Nodera class interface and nothing else.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

// Lists the dynamic symbols the library defines, with names demangled, and reports each line that
// does not mention Nodera.
TEST(Exportaciones, OnlyNoderaClassesAreVisible) {
  if (!testsupport::have_program("nm")) FAIL() << "nm not installed (scripts/install-deps.sh installs it)";
  const auto r = testsupport::run_command({"nm", "-DC", "--defined-only", LIBRARY_SO});
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream lineas(r.output);
  std::string linea;
  int nodera = 0;
  while (std::getline(lineas, linea)) {
    // The name may stand anywhere in the line, so entries such as "vtable for Nodera::" count too.
    if (linea.find("Nodera::") != std::string::npos) {
      ++nodera;
      continue;
    }
    ADD_FAILURE() << "exported outside Nodera: " << linea;
  }
  // Without this, an empty listing would pass the loop unnoticed.
  EXPECT_GT(nodera, 0);
  // A sample of symbols that must stay exported, among them template members for both int and
  // double.
  for (const char* nombre :
       {"vtable for Nodera::CEntidadVexo<int>", "typeinfo for Nodera::CEntidadVexo<double>",
        "Nodera::CCoor3D<double>::Write(", "Nodera::CVexoTab::CargaCodigosPorDefecto()",
        "Nodera::CDataSemilla::Precision() const", "Nodera::CoincideCodigo(",
        "Nodera::CMaximas<int>::Centro() const", "Nodera::COrdenaPunto<double>::operator()",
        "Nodera::CCentro::EstaDentro(", "Nodera::CCoor3D<int>::InterSegmentoXY("})
    EXPECT_NE(r.output.find(nombre), std::string::npos) << nombre;
}
