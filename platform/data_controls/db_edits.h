#pragma once
// Data-aware controls: each shows one field of a dataset's current record and writes what the user
// changes back into it. The first change puts the dataset into edit mode; the value goes into the field
// when the control is left (Enter or focus out) and, at the latest, before the record is posted.
// Number fields take only digits, a sign and a decimal comma while typed. A value that the field cannot
// take is refused with one Czech message that names the field by its caption (the text of the label whose
// buddy the control is, or SetCaption); the message is not repeated until the user changes the value.
//
//   auto* edit = new DbEdit(this);
//   edit->setObjectName("EditM");
//   edit->SetDataField(&DbfDni, "M9");
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <functional>
#include <string>

#include "dbf/dataset/dataset.h"
#include "platform/typed_date.h"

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
  const std::string& FieldName() const { return fieldName_; }
  // The field's name for the user (cp1250): the caption set, else the buddy label's text, else the field's
  // name.
  void SetCaption(const std::string& caption) { caption_ = caption; }
  std::string Caption() const;
  TField* Field() const;  // nullptr while the dataset is closed or lacks the field
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // The user changed the control: the dataset goes into edit mode. False when it cannot (the control
  // then shows the field again).
  bool UserChanged();
  // The control was left: its value goes into the field. False (after the message) when it cannot.
  bool Commit();
  bool Pending() const { return pending_; }
  // The value was refused and the user has not changed it since.
  bool Refused() const { return refused_; }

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
  std::string caption_;
  bool readOnly_ = false;
  bool refused_ = false;   // the message about the pending value has been shown
  bool pending_ = false;   // the control holds a value the field does not have yet
  bool showing_ = false;   // the control is being filled from the field
  bool writing_ = false;
};

// The name of a control for the user (cp1250): the text of the label whose buddy it is, without "&" and a
// closing ":"; empty when no label names it.
std::string BuddyCaption(const QWidget& control);

// The messages about a typed value that a field cannot take (cp1250).
std::string NotANumberText(const std::string& caption, const std::string& typed);
// `largest`: the largest number the field holds, as the user writes it ("999999999,99").
std::string NumberTooLargeText(const std::string& caption, const std::string& typed, const std::string& largest);
// (The refusals of a typed date are those of every date field: platform/typed_date.h.)

// How a field takes what is typed into it: a number field only digits, a sign and a decimal comma, and no
// number larger than its room in the file it is stored in (N(12,2): length 12 with 2 decimals).
struct NumberInput {
  bool number = false;  // a number field at all
  bool whole = false;   // an integer field
  int length = 0;       // 0: no room known
  int decimals = -1;    // -1: any

  // The field's kind and, when its dataset is a dBASE table, its room there.
  static NumberInput Of(const TField& field, TDataSet* dataSet);
  // The pattern of a validator that refuses what is not a number while it is typed; empty for text.
  QString Pattern() const;
  // The largest number as the user writes it ("999999999,99"); empty without a room.
  std::string Largest() const;
  // Writes the typed text into the field. A number field refuses a text that is no number, or a number
  // too large, with EDatabaseError carrying the Czech message that names `caption` (cp1250).
  void Write(TField& field, const std::string& typed, const std::string& caption) const;
};

// Text, or a number typed as text (right-aligned for numeric fields). Character fields limit the length.
// The edit is wide enough for its whole text, and asks for room for as many characters as the field holds.
class DbEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DbEdit(QWidget* parent = nullptr);
  void SetDataField(TDataSet* dataSet, const std::string& fieldName);
  DbFieldLink& Link() { return link_; }
  // The room of a number where it is stored, as a dBASE number field gives it: N(12,2) is length 12 with
  // 2 decimals. Without it the room in the field's own table is taken, when that is a dBASE table. More
  // decimals cannot be typed; a larger number is refused.
  void SetNumberRoom(int length, int decimals);

  QSize sizeHint() const override;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void TakeFieldType(const TField& field);
  void TakeValidator();

  DbFieldLink link_;
  int capacity_ = 0;  // characters the field holds
  NumberInput number_;
  bool roomGiven_ = false;
};

// A date typed as every date field of the program takes it (ReadTypedDate); empty clears the field.
class DbDateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DbDateEdit(QWidget* parent = nullptr);
  void SetDataField(TDataSet* dataSet, const std::string& fieldName);
  DbFieldLink& Link() { return link_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Writes the typed date into the field and shows it as dd.mm.yyyy.
  void Take();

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
