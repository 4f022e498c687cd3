#include "platform/qt/pracuji.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/codec_qt.h"
#include "platform/pause.h"

namespace jidelna {

namespace {
constexpr int kWidth = 240;
constexpr int kHeight = 58;
}  // namespace

Tpracuji::Tpracuji(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("pracuji"));

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);

  // A range of 0..0 makes the bar run without an end, as long as the window is shown.
  busyBar = new QProgressBar(this);
  busyBar->setObjectName(QStringLiteral("busyBar"));
  busyBar->setRange(0, 0);
  busyBar->setTextVisible(false);
  busyBar->setFixedHeight(12);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(Label1, 1);
  layout->addWidget(busyBar);
  // The box as designed, or as its text needs it at the running fonts.
  setFixedSize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
}

void Tpracuji::ShowWorking(const std::string& text) {
  Label1->setText(ToQString(text));
  setFixedSize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
  show();
  raise();
  ProcessMessages();
}

}  // namespace jidelna
