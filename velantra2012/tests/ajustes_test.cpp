// The settings file: values edited by hand are read as the text of their
// line, values the program writes come back as written, and older files
// with quoted values and encoded names are still read.
#include <gtest/gtest.h>

#include <QSettings>

#include <filesystem>

#include "ajustes.h"
#include "entorno_prueba.h"
#include "module1.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

// A value of the settings file and where it stands.
struct Entrada {
  const char* seccion;
  const char* clave;
  const char* texto;
};

class Ajustes_ : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    std::filesystem::create_directories(std::filesystem::path(fichero).parent_path());
  }
  std::string fichero = Ajustes::Fichero().toStdString();
};

TEST_F(Ajustes_, AValueEditedByHandIsTheTextOfItsLine) {
  write_file(fichero,
             "[Settings]\r\n"
             "Consultas=Select MSLINK,Descripcion from catalogo where MSLINK=\r\n"
             "BDMapas = /datos/a,b/mapas.mdb\r\n"
             "USTATION=C:\\cad\\ustation.exe\r\n"
             "FicheroVexo=/datos/h1.bin ; no es un comentario\r\n"
             "\r\n"
             "[Control%20Geometrico]\r\n"
             "txt3=\"7,5 \\\"m\\\"\"\r\n"
             "[Settings]\r\n"
             "altura%20texto%20diredazivu=100\r\n");
  const Entrada casos[] = {
      {"Settings", "Consultas", "Select MSLINK,Descripcion from catalogo where MSLINK="},
      {"Settings", "BDMapas", "/datos/a,b/mapas.mdb"},
      {"Settings", "USTATION", "C:\\cad\\ustation.exe"},
      {"Settings", "FicheroVexo", "/datos/h1.bin ; no es un comentario"},
      {"Control Geometrico", "txt3", "7,5 \"m\""},  // quoted, as older files hold it
      {"Settings", "altura texto diredazivu", "100"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Ajustes::Leer(caso.seccion, caso.clave, "sin valor"), QString::fromUtf8(caso.texto)) << caso.clave;
  }
  EXPECT_EQ(Ajustes::Leer("Settings", "MainLeft", "1000"), "1000");
}

TEST_F(Ajustes_, WhatIsWrittenIsReadBackAndOtherLinesStay) {
  write_file(fichero, "[Settings]\nUSTATION=C:\\cad\\ustation.exe\n");
  const QString valores[] = {
      "Select MSLINK,Descripcion from catalogo where MSLINK=",
      "C:\\datos\\nuevo\\h1.bin",
      "\"entre comillas\"",
      " blancos alrededor ",
      "dos\nlíneas\r\ny un\ttabulador",
      "select * from Parcelas, \"comillas\"",
      "",
  };
  for (const QString& valor : valores) {
    Ajustes::Guardar("Settings", "Consultas", valor);
    EXPECT_EQ(Ajustes::Leer("Settings", "Consultas", "sin valor"), valor) << valor.toStdString();
    EXPECT_EQ(Ajustes::Leer("Settings", "USTATION"), "C:\\cad\\ustation.exe");
  }
  Ajustes::Guardar("Control Geometrico", "txt3", "7.5");
  EXPECT_EQ(Ajustes::Leer("Control Geometrico", "txt3"), "7.5");
  // A plain value stands in the file as it is.
  Ajustes::Guardar("Settings", "BDMapas", "/datos/a,b/mapas.mdb");
  EXPECT_NE(read_file(fichero).find("BDMapas=/datos/a,b/mapas.mdb\n"), std::string::npos) << read_file(fichero);
}

TEST_F(Ajustes_, AFileTheEarlierVersionWroteReadsAsItWasWritten) {
  // The earlier version kept its settings through Qt's own INI format, which
  // escapes backslashes, quotes and line breaks outside quotes too and
  // doubles a leading "@". Written to a file of its own and copied over, so
  // that no parse of it is shared with the settings in use.
  const Entrada casos[] = {
      {"Settings", "Consultas", "select *\nfrom Parcelas\r\norder by MSLINK"},
      {"Settings", "Consulta2", "select * from \"Casas\""},
      {"Settings", "Consulta3", "Select MSLINK, Descripción\nfrom catálogo where año=1"},
      {"Settings", "Consulta4", "@consulta\tcon tabulador"},
      {"Settings", "USTATION", "C:\\cad\\ustation.exe"},
      {"Settings", "FicheroVexo", "/datos/Diseño 2/h1.bin"},
      {"Settings", "altura texto diredazivu", "100"},
      {"Settings", "Vacio", ""},
      {"Control Geometrico", "txt3", " 7,5 "},
      {"Control Geometrico", "opt1", "True"},
  };
  const std::string antigua = tmp.file("antigua.ini");
  {
    QSettings anterior(QString::fromStdString(antigua), QSettings::IniFormat);
    for (const auto& caso : casos) anterior.setValue(QString(caso.seccion) + '/' + caso.clave, QString::fromUtf8(caso.texto));
  }
  write_file(fichero, read_file(antigua));
  EXPECT_EQ(QSettings(QSettings::IniFormat, QSettings::UserScope, Module1::kTituloAplicacion).fileName(),
            Ajustes::Fichero());
  for (const auto& caso : casos) {
    EXPECT_EQ(Ajustes::Leer(caso.seccion, caso.clave, "sin valor").toStdString(), caso.texto) << caso.clave;
  }
  // Once the file is written again, what it held still reads the same, and
  // a backslash path edited by hand afterwards is its text.
  Ajustes::Guardar("Settings", "MainLeft", "1000");
  for (const auto& caso : casos) {
    EXPECT_EQ(Ajustes::Leer(caso.seccion, caso.clave, "sin valor").toStdString(), caso.texto) << caso.clave;
  }
  std::string texto = read_file(fichero);
  texto += "[Settings]\nUSTATION2=C:\\temp\\new.exe\n";
  write_file(fichero, texto);
  EXPECT_EQ(Ajustes::Leer("Settings", "USTATION2"), "C:\\temp\\new.exe");
}

}  // namespace
