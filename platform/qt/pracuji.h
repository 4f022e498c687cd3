#pragma once
// The "working" window: a small box without title bar over its owner, with a text and a running busy bar,
// shown without being modal while a long run works on the same thread.
#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;

namespace jidelna {

class Tpracuji : public QDialog {
  Q_OBJECT
 public:
  explicit Tpracuji(QWidget* owner);

  // Sets Label1 (cp1250), shows the box over the owner, brings it to the front and lets it paint.
  void ShowWorking(const std::string& text);

  QLabel* Label1;
  QProgressBar* busyBar;
};

}  // namespace jidelna
