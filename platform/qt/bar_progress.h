#pragma once
// Shows a run's progress on a window's progress bar (and optionally a label) and keeps processing window
// messages at each step, so the window never freezes.
#include "platform/progress.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace jidelna {

// A window's progress bar, named for the tests and hidden until a run shows it.
QProgressBar* CreateHiddenProgressBar(QWidget* parent, const char* name);

class BarProgress : public Progress {
 public:
  // hideAtEnd: the bar is hidden again when the run ends (some windows leave it showing).
  explicit BarProgress(QProgressBar& bar, QLabel* label = nullptr, bool hideAtEnd = true);

  void Begin(int maximum) override;
  void Step(int position) override;
  void Text(const std::string& text) override;
  void End() override;

 private:
  QProgressBar& bar_;
  QLabel* label_;
  bool hide_at_end_;
};

}  // namespace jidelna
