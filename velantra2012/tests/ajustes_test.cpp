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
  // A value without characters of Qt's INI syntax stands in the file as it is.
  Ajustes::Guardar("Settings", "FicheroVexo", "/datos/h1.bin");
  EXPECT_NE(read_file(fichero).find("FicheroVexo=/datos/h1.bin\n"), std::string::npos) << read_file(fichero);
}

TEST_F(Ajustes_, QtsOwnReaderReadsEveryValueAsWritten) {
  const QString valores[] = {
      "/datos/a,b/Mapas.mdb",
      "C:\\cad\\new\\tools\\ustation.exe",
      "/datos/h1;v2.bin",
      "clave=valor",
      "\"entre comillas\"",
      " blancos ",
      QString::fromUtf8("\0abc", 4),
      QString("\x01") + "41 y \x1f" + "f",
      "dos\nlíneas\r\ny un\ttabulador",
      "España",
  };
  for (const QString& valor : valores) {
    Ajustes::Guardar("Settings", "Valor", valor);
    EXPECT_EQ(Ajustes::Leer("Settings", "Valor"), valor);
    const QSettings qt(Ajustes::Fichero(), QSettings::IniFormat);
    EXPECT_EQ(qt.value("Settings/Valor").toString(), valor) << read_file(fichero);
    EXPECT_EQ(read_file(fichero).find('\0'), std::string::npos) << "a raw NUL byte";
  }
}

TEST_F(Ajustes_, AValueTypedInAFileTheProgramWroteReadsAsTypedAndIsSavedAsRead) {
  Ajustes::Guardar("Settings", "MainLeft", "1000");
  std::string texto = read_file(fichero);
  texto +=
      "[Settings]\n"
      "Q7=/datos/Espa\xF1" "a/Mapas.mdb\n"
      "K%41=clave con porcentaje\n"
      "Ruta=\"C:\\trabajos\\nuevo\\tabla.mdb\"\n"
      "Hex=\"\\x10000041\"\n"
      "Nul=\"\\0abc\"\n"
      "Dos=línea uno\n"
      "línea dos\n"
      "Tres=3\n";
  write_file(fichero, texto);
  const Entrada casos[] = {
      {"Settings", "Q7", "/datos/España/Mapas.mdb"},
      {"Settings", "K%41", "clave con porcentaje"},
      {"Settings", "Ruta", "C:\\trabajos\\nuevo\\tabla.mdb"},
      {"Settings", "Hex", "\\x10000041"},
      {"Settings", "Nul", "\\0abc"},
      {"Settings", "Dos", "línea uno"},  // the line without "=" means nothing
      {"Settings", "Tres", "3"},
  };
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    for (const auto& caso : casos) {
      EXPECT_EQ(Ajustes::Leer(caso.seccion, caso.clave, "sin valor").toStdString(), caso.texto) << caso.clave;
    }
    Ajustes::Guardar("Settings", "MainTop", "20");  // the whole file is written again
  }
  EXPECT_EQ(read_file(fichero).find("\xEF\xBF\xBD"), std::string::npos) << read_file(fichero);
  EXPECT_EQ(read_file(fichero).find('\0'), std::string::npos) << read_file(fichero);
}

// Notes a person keeps in the file: comments and stray lines without "="
// or without a key before it are never part of a value, and stay where they were typed when the
// program writes the file again, in a file the program wrote and in one of
// an earlier version alike.
TEST_F(Ajustes_, CommentsAndStrayLinesAreNoValueAndStayWhereTheyWere) {
  const char* cabeceras[] = {"; Velantra2012: valores en texto plano\n", ""};
  for (const char* cabecera : cabeceras) {
    const std::string notas[] = {
        "; notas de quien trabaja",
        "# trabajo de demostración",
        "----",
        "  # sangrado",
        "#[Settings]",
        "=valor sin clave",
        "  = 5",
    };
    write_file(fichero, std::string(cabecera) + notas[0] +
                            "\n[Settings]\n"
                            "BDMapas=/datos/demo/Mapas.mdb\n" +
                            notas[1] + "\n" + notas[2] + "\n" + notas[5] + "\n" +
                            "FicheroVexo=/datos/demo/h1.bin\n" + notas[3] + "\n" + notas[6] +
                            "\n"
                            "[Control Geometrico]\n" +
                            notas[4] + "\ntxt3=7.5\n");
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
      const Entrada casos[] = {
          {"Settings", "BDMapas", "/datos/demo/Mapas.mdb"},
          {"Settings", "FicheroVexo", "/datos/demo/h1.bin"},
          {"Control Geometrico", "txt3", "7.5"},
      };
      for (const auto& caso : casos) {
        EXPECT_EQ(Ajustes::Leer(caso.seccion, caso.clave, "sin valor").toStdString(), caso.texto)
            << caso.clave << "\n" << read_file(fichero);
      }
      const QSettings qt(Ajustes::Fichero(), QSettings::IniFormat);
      EXPECT_EQ(qt.value("Settings/BDMapas").toString(), "/datos/demo/Mapas.mdb") << read_file(fichero);
      Ajustes::Guardar("Settings", "MainTop", QString::number(20 + vuelta));  // the file is written again
      // Each kept line right after the line it followed (sections come in
      // the order of their names).
      const std::string texto = read_file(fichero);
      const std::string vecinos[] = {
          "; Velantra2012: valores en texto plano\n" + notas[0] + "\n",
          "BDMapas=/datos/demo/Mapas.mdb\n" + notas[1] + "\n" + notas[2] + "\n" + notas[5] + "\nFicheroVexo=",
          "FicheroVexo=/datos/demo/h1.bin\n" + notas[3] + "\n" + notas[6] + "\n",
          "[Control Geometrico]\n" + notas[4] + "\ntxt3=7.5\n",
      };
      for (const std::string& trozo : vecinos) EXPECT_NE(texto.find(trozo), std::string::npos) << trozo << " in\n" << texto;
      EXPECT_EQ(texto.find("[General]"), std::string::npos) << texto;
      EXPECT_EQ(texto.find(notas[1], texto.find(notas[1]) + 1), std::string::npos) << "kept once\n" << texto;
    }
  }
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
