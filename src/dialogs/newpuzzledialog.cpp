/*
 * Lets the user choose the box shape, level, symmetry and seed of a new puzzle. Choose loads the
 * caller's options into the controls, runs the dialog and writes them back only when it is
 * accepted. Each change of a slider or of the symmetry goes through ShapeChanged, which keeps the
 * choices possible for the shape and asks for a repaint, and paintEvent then draws the preview
 * from the sliders.
 */
#include "dialogs/newpuzzledialog.h"

#include <QStandardItemModel>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialogs/sizedialog.h"

namespace numquill {

namespace {

constexpr int kPreviewSide = 240;

}  // namespace

NewPuzzleDialog::NewPuzzleDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("NewPuzzle");
  setWindowTitle(QStringLiteral("New puzzle"));
  auto* layout = new QHBoxLayout(this);
  // Room for the preview on the left, painted as "Other size..." paints it.
  auto* preview = new QWidget(this);
  preview->setFixedSize(kPreviewSide + 16, kPreviewSide + 16);
  layout->addWidget(preview);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  auto slider = [this](const char* name) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(name);
    s->setRange(2, 5);
    s->setValue(3);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    // Connected after the first value is set, so ShapeChanged does not run while the other slider
    // is still missing.
    connect(s, &QSlider::valueChanged, this, &NewPuzzleDialog::ShapeChanged);
    return s;
  };
  Columns = slider("Columns");
  Rows = slider("Rows");
  form->addRow(QStringLiteral("Box columns:"), Columns);
  form->addRow(QStringLiteral("Box rows:"), Rows);
  LevelBox = new QComboBox(this);
  LevelBox->setObjectName("Level");
  // The index is cast to Level and back, so these names must keep the order of the enum; the
  // symmetry names below likewise.
  for (const char* name : {"Easy", "Medium", "Hard", "Expert", "Extreme"})
    LevelBox->addItem(QString::fromUtf8(name));
  form->addRow(QStringLiteral("Level:"), LevelBox);
  SymmetryBox = new QComboBox(this);
  SymmetryBox->setObjectName("Symmetry");
  for (const char* name : {"None", "Half turn", "Mirror left-right", "Mirror on the diagonal"})
    SymmetryBox->addItem(QString::fromUtf8(name));
  form->addRow(QStringLiteral("Symmetry:"), SymmetryBox);
  connect(SymmetryBox, &QComboBox::currentIndexChanged, this, &NewPuzzleDialog::ShapeChanged);
  SeedEdit = new QLineEdit(this);
  SeedEdit->setObjectName("Seed");
  SeedEdit->setPlaceholderText(QStringLiteral("any"));
  // At most 18 digits, which always fit 64 bits. Empty text is allowed and means no seed was
  // given.
  SeedEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), this));
  form->addRow(QStringLiteral("Seed:"), SeedEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  previewArea_ = QRect(8, 8, kPreviewSide, kPreviewSide);
  ShapeChanged();
}

// On Cancel both `options` and `seedGiven` are left as they were.
bool NewPuzzleDialog::Choose(GenerateOptions& options, bool& seedGiven) {
  Columns->setValue(options.boxWidth);
  Rows->setValue(options.boxHeight);
  LevelBox->setCurrentIndex(static_cast<int>(options.level));
  SymmetryBox->setCurrentIndex(static_cast<int>(options.symmetry));
  // Called directly, because setting a control to the value it already has sends no signal, and
  // the level just set may be out of reach for this shape.
  ShapeChanged();
  if (exec() != QDialog::Accepted) return false;
  options.boxWidth = Columns->value();
  options.boxHeight = Rows->value();
  options.level = static_cast<Level>(LevelBox->currentIndex());
  options.symmetry = static_cast<Symmetry>(SymmetryBox->currentIndex());
  if (options.symmetry == Symmetry::Diagonal && options.boxWidth != options.boxHeight)
    options.symmetry = Symmetry::None;
  bool ok = false;
  // Empty text fails to convert, which leaves the caller's seed alone and reports that none was
  // given.
  const qulonglong seed = SeedEdit->text().toULongLong(&ok);
  seedGiven = ok;
  if (ok) options.seed = seed;
  return true;
}

// Resetting the symmetry below sends a signal that enters this method again; the inner call finds
// None chosen and goes no deeper.
void NewPuzzleDialog::ShapeChanged() {
  // A diagonal mirror needs square boxes.
  if (SymmetryBox && Columns->value() != Rows->value() &&
      SymmetryBox->currentIndex() == static_cast<int>(Symmetry::Diagonal))
    SymmetryBox->setCurrentIndex(static_cast<int>(Symmetry::None));
  // Levels the shape cannot reach are greyed, and one of them chosen gives way to the default.
  if (LevelBox) {
    // Runs after the symmetry is settled and again for every shape, so a level greyed for one
    // shape is enabled again for the next.
    const int w = Columns->value(), h = Rows->value();
    auto* model = qobject_cast<QStandardItemModel*>(LevelBox->model());
    for (int k = 0; k < LevelBox->count(); ++k)
      if (QStandardItem* item = model ? model->item(k) : nullptr)
        item->setEnabled(LevelReachable(w, h, static_cast<Level>(k)));
    if (!LevelReachable(w, h, static_cast<Level>(LevelBox->currentIndex())))
      LevelBox->setCurrentIndex(static_cast<int>(DefaultLevel(w, h)));
  }
  update();
}

void NewPuzzleDialog::paintEvent(QPaintEvent*) {
  // One pixel larger than the preview each way, so that coordinates 0 to 240 all fall inside the
  // image.
  QImage image(previewArea_.size() + QSize(1, 1), QImage::Format_RGB32);
  image.fill(ToQColor(clBtnFace, palette()));
  Canvas canvas(image, palette());
  PaintSizePreview(canvas, 0, 0, kPreviewSide, Columns->value(), Rows->value());
  QPainter painter(this);
  painter.drawImage(previewArea_.topLeft(), image);
}

}  // namespace numquill
