#include "dialogs/searchprogress.h"

#include <QLocale>
#include <QVBoxLayout>

namespace numquill {

SearchProgress::SearchProgress(const QString& what, QWidget* parent) : QDialog(parent) {
  setObjectName("SearchProgress");
  setWindowTitle(QStringLiteral("Numquill"));
  // Not modal: the window holds its own input while a search runs, and a modal box would keep
  // the window manager from closing the main window.
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(what + QStringLiteral("..."), this);
  layout->addWidget(title);
  status_ = new QLabel(this);
  status_->setObjectName("Status");
  layout->addWidget(status_);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName("Cancel");
  layout->addWidget(CancelButton, 0, Qt::AlignRight);
  connect(CancelButton, &QPushButton::clicked, this, &SearchProgress::reject);
  Update(0, 0);
  setMinimumWidth(260);
}

void SearchProgress::Update(std::uint64_t trials, double seconds) {
  status_->setText(QStringLiteral("%1 trials, %2 s")
                       .arg(QLocale().toString(static_cast<qulonglong>(trials)))
                       .arg(seconds, 0, 'f', 1));
}

void SearchProgress::reject() {
  CancelButton->setEnabled(false);
  emit Cancelled();
}

}  // namespace numquill
