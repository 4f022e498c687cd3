/*
 * Puts a row of tool buttons on a dataset and runs the dataset's moves and changes from them. Each
 * button is made from the table below, at the index its Button value has. The navigator observes
 * the dataset it is given, and every dataset event and every click recomputes which buttons are
 * enabled. The dataset pointer is dropped on removal or when the dataset reports its destruction,
 * so no later call reaches it.
 */
#include "platform/data_controls/db_navigator.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

#include "platform/codec_qt.h"
#include "platform/data_controls/db_action.h"

namespace jidelna {

namespace {

struct ButtonLook {
  const char* name;
  const char* caption;  // UTF-8
  const char* hint;     // UTF-8
};

// Indexed by the Button enum, so the order must follow the enum's order; kButtons sizes the array,
// so a missing entry leaves a null name.
constexpr ButtonLook kLooks[DbNavigator::kButtons] = {
    {"nbFirst", "|<", "První záznam"},   {"nbPrior", "<", "Předchozí záznam"},
    {"nbNext", ">", "Další záznam"},     {"nbLast", ">|", "Poslední záznam"},
    {"nbInsert", "+", "Vložit záznam"},  {"nbDelete", "-", "Smazat záznam"},
    {"nbEdit", "Opravit", "Opravit záznam"}, {"nbPost", "Uložit", "Uložit změny"},
    {"nbCancel", "Zrušit", "Zrušit změny"},  {"nbRefresh", "Obnovit", "Znovu načíst"},
};

}  // namespace

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  for (int b = 0; b < kButtons; ++b) {
    auto* button = new QToolButton(this);
    button->setObjectName(kLooks[b].name);
    button->setText(QString::fromUtf8(kLooks[b].caption));
    button->setToolTip(QString::fromUtf8(kLooks[b].hint));
    // The index is captured by value, so each button's click reaches BtnClick with its own Button.
    connect(button, &QToolButton::clicked, this, [this, b] { BtnClick(static_cast<Button>(b)); });
    layout->addWidget(button);
    buttons_[b] = button;
  }
  // With no dataset yet, active is false and every button starts disabled.
  UpdateButtons();
}

DbNavigator::~DbNavigator() {
  if (dataSet_) dataSet_->RemoveObserver(this);
}

void DbNavigator::SetDataSet(TDataSet* dataSet) {
  // The old dataset is left before the new one is taken, so events from it no longer update these
  // buttons.
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddObserver(this);
  UpdateButtons();
}

void DbNavigator::DataSetDestroyed(TDataSet&) {
  dataSet_ = nullptr;
  UpdateButtons();
}

void DbNavigator::SetVisibleButtons(const std::vector<Button>& visible) {
  for (int b = 0; b < kButtons; ++b)
    buttons_[b]->setVisible(std::find(visible.begin(), visible.end(), static_cast<Button>(b)) != visible.end());
}

void DbNavigator::BtnClick(Button button) {
  // An inactive or missing dataset makes a click do nothing, also for hidden or disabled buttons.
  if (!dataSet_ || !dataSet_->Active()) return;
  TDataSet& ds = *dataSet_;
  switch (button) {
    case nbFirst: RunDataAction([&] { ds.First(); }); break;
    case nbPrior: RunDataAction([&] { ds.Prior(); }); break;
    case nbNext: RunDataAction([&] { ds.Next(); }); break;
    case nbLast: RunDataAction([&] { ds.Last(); }); break;
    case nbInsert: RunDataAction([&] { ds.Insert(); }); break;
    case nbDelete: DeleteWithConfirmation(ds); break;
    case nbEdit: RunDataAction([&] { ds.Edit(); }); break;
    case nbPost: RunDataAction([&] { ds.Post(); }); break;
    case nbCancel: RunDataAction([&] { ds.Cancel(); }); break;
    case nbRefresh: RunDataAction([&] { ds.Refresh(); }); break;
  }
  // Recomputed after the action as well, including a delete the user declined.
  UpdateButtons();
}

void DbNavigator::UpdateButtons() {
  const bool active = dataSet_ && dataSet_->Active();
  // Edit and insert count as changing; in them only Post and Cancel are enabled.
  const bool changing = active && (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert);
  const bool browsing = active && !changing;
  const bool hasRecord = active && !dataSet_->IsEmpty();
  const bool modifiable = active && dataSet_->CanModify();
  // The && chains stop at browsing, so Bof and Eof are read only when the dataset exists and is
  // active.
  buttons_[nbFirst]->setEnabled(browsing && hasRecord && !dataSet_->Bof());
  buttons_[nbPrior]->setEnabled(browsing && hasRecord && !dataSet_->Bof());
  buttons_[nbNext]->setEnabled(browsing && hasRecord && !dataSet_->Eof());
  buttons_[nbLast]->setEnabled(browsing && hasRecord && !dataSet_->Eof());
  buttons_[nbInsert]->setEnabled(browsing && modifiable);
  // Since modifiable already implies active, this equals browsing && modifiable && hasRecord.
  buttons_[nbDelete]->setEnabled(modifiable && hasRecord && !changing);
  buttons_[nbEdit]->setEnabled(browsing && modifiable && hasRecord);
  buttons_[nbPost]->setEnabled(changing);
  buttons_[nbCancel]->setEnabled(changing);
  buttons_[nbRefresh]->setEnabled(browsing);
}

}  // namespace jidelna
