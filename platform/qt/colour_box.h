#pragma once
// A colour choice whose value is the colour number Windows gives it: 0x00BBGGRR for a fixed colour, a
// negative number (0x80000000 + index) for a colour of the system palette. The settings store that number,
// so a stored system colour comes back as the same number. A number not in the list is added to it.
#include <QComboBox>

namespace jidelna {

class ColourBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(int selected READ Selected WRITE SetSelected USER true)
 public:
  // The system palette's window colour.
  static constexpr int kWindowColour = static_cast<int>(0x80000005u);

  explicit ColourBox(QWidget* parent = nullptr);

  int Selected() const;
  void SetSelected(int colour);
  // The colour to paint with (the system window colour as the palette has it).
  QColor Colour() const;
  static QColor ToQColor(int colour);

 private:
  void AddColour(int colour, const QString& name);
};

}  // namespace jidelna
