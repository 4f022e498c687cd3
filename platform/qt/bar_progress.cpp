/*
 * Drives a Qt progress bar and optional label from a run's reports. Begin, Step and Text each
 * process pending window messages, so the changes are drawn during the run.
 */
#include "platform/qt/bar_progress.h"

#include <QLabel>
#include <QProgressBar>

#include "platform/codec_qt.h"
#include "platform/pause.h"

namespace jidelna {

QProgressBar* CreateHiddenProgressBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->hide();
  return bar;
}

BarProgress::BarProgress(QProgressBar& bar, QLabel* label, bool hideAtEnd)
    : bar_(bar), label_(label), hide_at_end_(hideAtEnd) {}

void BarProgress::Begin(int maximum) {
  // The range starts at 0, so Step's positions count up to maximum.
  bar_.setRange(0, maximum);
  bar_.setValue(0);
  bar_.show();
  ProcessMessages();
}

void BarProgress::Step(int position) {
  bar_.setValue(position);
  ProcessMessages();
}

void BarProgress::Text(const std::string& text) {
  // Without a label the text is dropped and no messages are processed.
  if (!label_) return;
  label_->setText(ToQString(text));
  ProcessMessages();
}

void BarProgress::End() {
  // Messages are not processed here; the bar keeps its last value when left showing.
  if (hide_at_end_) bar_.hide();
}

}  // namespace jidelna
