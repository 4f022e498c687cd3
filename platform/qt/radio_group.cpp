/*
 * A group box holding one radio button per item, each registered in a QButtonGroup with its
 * position as its id, so ItemIndex, SetItemIndex and Item all count in positions. User clicks are
 * passed on as Clicked, and renaming the group renames its items.
 */
#include "platform/qt/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace jidelna {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    buttons_->addButton(item, i);
    layout->addWidget(item);
  }
  // idClicked follows clicks only, so the setChecked calls in SetItemIndex emit no Clicked.
  connect(buttons_, &QButtonGroup::idClicked, this, [this] { emit Clicked(); });
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    // This runs again on each rename: a group named "typ" gets "typItem0", "typItem1", and so on.
    for (int i = 0; i < Count(); ++i) Item(i)->setObjectName(name + QString("Item%1").arg(i));
  });
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* item = buttons_->button(index)) {
    item->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked; clearing needs the exclusivity off for a moment.
  buttons_->setExclusive(false);
  if (QAbstractButton* checked = buttons_->checkedButton()) checked->setChecked(false);
  buttons_->setExclusive(true);
}

int RadioGroup::Count() const { return static_cast<int>(buttons_->buttons().size()); }

QRadioButton* RadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(buttons_->button(index)); }

}  // namespace jidelna
