// The database browser: lists the tables of a database and opens a table, or
// an SQL text typed by the user, in a table window. One instance shows the
// map database; "Abrir BD." opens further ones.
#pragma once
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;

class FrmBaseDeDatos : public QWidget {
  Q_OBJECT
 public:
  explicit FrmBaseDeDatos(QWidget* parent = nullptr);

  // Shows the tables of the database: caption titulo + path. Any failure
  // gives "No se pudo conectar con la base de datos"; the caption stays.
  void CargaBaseDatos(const QString& titulo, const QString& nombreBaseDatos);
  const QString& sBaseDatos() const { return sBaseDatos_; }

  QListWidget* List1() const { return List1_; }
  QPlainTextEdit* txtConsulta() const { return txtConsulta_; }

  // "Abrir tabla" (or a double click on a table): the selected table in a new
  // table window.
  void AbrirTabla();
  // "SQL": the typed text in a new table window.
  void Consulta();

 private:
  // `tabla` names the table the query shows whole, if it does.
  void AbrirVentanaTabla(const QString& consulta, const QString& tabla = {});

  QLabel* lblBD_;
  QListWidget* List1_;
  QPlainTextEdit* txtConsulta_;
  QString sBaseDatos_;
};
