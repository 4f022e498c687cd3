#pragma once
// The navigator of a dataset: buttons that move, insert, delete (after a question), edit, post and cancel,
// each enabled only when it can act in the dataset's present state.
//
//   auto* nav = new DbNavigator(this);
//   nav->SetDataSet(&DbfSv);
//   nav->SetVisibleButtons({DbNavigator::nbInsert, DbNavigator::nbDelete, DbNavigator::nbPost, DbNavigator::nbCancel});
#include <QWidget>
#include <array>
#include <vector>

#include "dbf/dataset/dataset.h"

class QToolButton;

namespace jidelna {

class DbNavigator : public QWidget, public TDataSetObserver {
  Q_OBJECT
 public:
  enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
  static constexpr int kButtons = nbRefresh + 1;

  explicit DbNavigator(QWidget* parent = nullptr);
  ~DbNavigator() override;

  void SetDataSet(TDataSet* dataSet);
  TDataSet* DataSet() const { return dataSet_; }
  void SetVisibleButtons(const std::vector<Button>& buttons);
  // The button; its objectName is "nbInsert" and so on.
  QToolButton* ButtonOf(Button button) const { return buttons_[button]; }
  // What a click on the button does (also when it is hidden or disabled, for callers that know better).
  void BtnClick(Button button);

  void DataSetChanged(TDataSet&) override { UpdateButtons(); }
  void DataSetScrolled(TDataSet&) override { UpdateButtons(); }
  void StateChanged(TDataSet&) override { UpdateButtons(); }
  void RecordChanged(TDataSet&, const TField*) override { UpdateButtons(); }
  void DataSetDestroyed(TDataSet&) override;

 private:
  void UpdateButtons();

  TDataSet* dataSet_ = nullptr;
  std::array<QToolButton*, kButtons> buttons_{};
};

}  // namespace jidelna
