#include <QApplication>
#include <QStringList>

#include "app/mainwindow.h"

// numquill [FILE.sdk]: with a file (a file manager's double-click), opens it at start.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Numquill"));
  QString file;
  for (const QString& argument : QApplication::arguments().mid(1))
    if (!argument.startsWith('-')) {
      file = argument;
      break;
    }
  numquill::TForm1 form;
  form.show();
  if (!file.isEmpty()) form.OpenAtStart(file.toStdString());
  return QApplication::exec();
}
