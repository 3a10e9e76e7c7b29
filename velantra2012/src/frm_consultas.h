// The SQL text window: a scratch text kept between runs in the setting
// "Consultas". The program runs nothing from it.
#pragma once
#include <QWidget>

class QPlainTextEdit;

class FrmConsultas : public QWidget {
  Q_OBJECT
 public:
  explicit FrmConsultas(QWidget* parent = nullptr);
  QPlainTextEdit* txtConsulta() const { return txtConsulta_; }

  static constexpr const char* kConsultaPorDefecto =
      "Select MSLINK,Descripcion,TipoGis from catalogo where MSLINK=";

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* txtConsulta_;
};
