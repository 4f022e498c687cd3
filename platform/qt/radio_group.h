#pragma once
// A framed group of radio buttons with an item index, -1 while no item is chosen (a group can be made to
// show none, which QButtonGroup alone does not allow). Clicked() fires only when the user picks an item.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace jidelna {

class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  // The items are named <objectName>Item0, Item1, ... once the group has its object name.
  RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const;
  // -1 (or any index out of range) shows no item.
  void SetItemIndex(int index);
  int Count() const;
  QRadioButton* Item(int index) const;

 signals:
  void Clicked();

 private:
  QButtonGroup* buttons_;
};

}  // namespace jidelna
