#pragma once
// Data-aware controls: each shows one field of a dataset's current record and writes what the user
// changes back into it. The first change puts the dataset into edit mode; the value goes into the field
// when the control is left (Enter or focus out) and, at the latest, before the record is posted.
//
//   auto* edit = new DbEdit(this);
//   edit->setObjectName("EditM");
//   edit->SetDataField(&DbfDni, "M9");
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <string>

#include "dbf/dataset/dataset.h"

namespace jidelna {

// The bond between a control and a field; the control supplies how it shows and reads a value.
class DbFieldLink : public TDataSetObserver {
 public:
  // show: puts the field's value into the control (nullptr: no record to show);
  // write: writes the control's value into the field (may raise a conversion error).
  DbFieldLink(QWidget& control, std::function<void(const TField*)> show, std::function<void(TField&)> write);
  ~DbFieldLink() override;
  DbFieldLink(const DbFieldLink&) = delete;
  DbFieldLink& operator=(const DbFieldLink&) = delete;

  void SetDataField(TDataSet* dataSet, const std::string& fieldName);
  TDataSet* DataSet() const { return dataSet_; }
  TField* Field() const;  // nullptr while the dataset is closed or lacks the field
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // The user changed the control: the dataset goes into edit mode. False when it cannot (the control
  // then shows the field again).
  bool UserChanged();
  // The control was left: its value goes into the field. False (after the message) when it cannot.
  bool Commit();
  bool Pending() const { return pending_; }

  void DataSetChanged(TDataSet&) override { Refresh(); }
  void DataSetScrolled(TDataSet&) override { Refresh(); }
  void RecordChanged(TDataSet&, const TField* field) override;
  void StateChanged(TDataSet&) override { Refresh(); }
  void UpdateRecord(TDataSet&) override;
  void DataSetDestroyed(TDataSet&) override;

 private:
  void Refresh();

  QWidget& control_;
  std::function<void(const TField*)> show_;
  std::function<void(TField&)> write_;
  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  bool readOnly_ = false;
  bool pending_ = false;   // the control holds a value the field does not have yet
  bool showing_ = false;   // the control is being filled from the field
  bool writing_ = false;
};

// Text, or a number typed as text (right-aligned for numeric fields). Character fields limit the length.
class DbEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DbEdit(QWidget* parent = nullptr);
  void SetDataField(TDataSet* dataSet, const std::string& fieldName);
  DbFieldLink& Link() { return link_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  DbFieldLink link_;
};

// A date typed as "dd.mm.yyyy"; empty clears the field.
class DbDateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DbDateEdit(QWidget* parent = nullptr);
  void SetDataField(TDataSet* dataSet, const std::string& fieldName);
  DbFieldLink& Link() { return link_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  DbFieldLink link_;
};

// A whole number with arrows.
class DbSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit DbSpinEdit(QWidget* parent = nullptr);
  void SetDataField(TDataSet* dataSet, const std::string& fieldName);
  DbFieldLink& Link() { return link_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  DbFieldLink link_;
};

// A logical field.
class DbCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit DbCheckBox(QWidget* parent = nullptr);
  void SetDataField(TDataSet* dataSet, const std::string& fieldName);
  DbFieldLink& Link() { return link_; }

 private:
  DbFieldLink link_;
};

}  // namespace jidelna
