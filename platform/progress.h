#pragma once
// Progress of a long run as the logic units report it, without knowing the window that shows it.
// A window passes a BarProgress (platform/qt/bar_progress.h); its steps keep processing window messages.
#include <string>
#include <vector>

namespace jidelna {

class Progress {
 public:
  virtual ~Progress() = default;
  // The run starts: positions will go up to maximum.
  virtual void Begin(int /*maximum*/) {}
  // Now at position (of maximum).
  virtual void Step(int /*position*/) {}
  // A line describing what is being done now (cp1250).
  virtual void Text(const std::string& /*text*/) {}
  virtual void End() {}
};

// Reports nowhere.
Progress& NoProgress();

// Begins a run on construction and ends it however the run ends.
class ProgressRun {
 public:
  ProgressRun(Progress& progress, int maximum) : progress_(progress) { progress_.Begin(maximum); }
  ~ProgressRun() { progress_.End(); }
  ProgressRun(const ProgressRun&) = delete;
  ProgressRun& operator=(const ProgressRun&) = delete;

 private:
  Progress& progress_;
};

// Test double: keeps what was reported.
class RecordedProgress : public Progress {
 public:
  void Begin(int maximum) override {
    maximum_ = maximum;
    ++begun_;
  }
  void Step(int position) override { positions_.push_back(position); }
  void Text(const std::string& text) override { texts_.push_back(text); }
  void End() override { ++ended_; }

  int Maximum() const { return maximum_; }
  const std::vector<int>& Positions() const { return positions_; }
  const std::vector<std::string>& Texts() const { return texts_; }
  int BegunCount() const { return begun_; }
  int EndedCount() const { return ended_; }

 private:
  int maximum_ = 0;
  int begun_ = 0;
  int ended_ = 0;
  std::vector<int> positions_;
  std::vector<std::string> texts_;
};

}  // namespace jidelna
