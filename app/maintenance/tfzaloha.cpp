/*
 * Dialog that lets the user pick a backup folder and runs the data backup for the chosen school
 * year's directory in Form1's cestaDat. It shows either the backup's error or a success note. The
 * form storage keeps the folder box's text and initial folder between runs.
 */
#include "app/maintenance/tfzaloha.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/maintenance/backup.h"
#include "app/settings/form_storage.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/fit.h"
#include "platform/qt/pracuji.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kCaption = "Záloha dat";

}  // namespace

TFzaloha::TFzaloha(QWidget* owner) : QDialog(owner) {
  setObjectName("Fzaloha");
  setWindowTitle(U(kCaption));

  Label1 = new QLabel(U("Nastavení ukládání souboru pro zálohu"), this);
  Label1->setObjectName("Label1");
  DirectoryEdit1 = NewFolderBox(this);
  suiButton1 = new QPushButton(U("Zálohuj"), this);
  suiButton1->setObjectName("suiButton1");
  suiButton2 = new QPushButton(U("Zpět"), this);
  suiButton2->setObjectName("suiButton2");
  connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(DirectoryEdit1);
  layout->addLayout(buttons);

  FormStorage1 = new TFormStorage(this);
  FormStorage1->SetOptions(0);
  // These two properties of the folder box are what the storage saves and restores.
  FormStorage1->SetStoredProps({"DirectoryEdit1.InitialDir", "DirectoryEdit1.Text"});
}

void TFzaloha::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show that the program asks for resizes the window; spontaneous show events from the
  // window system skip it.
  if (!event->spontaneous()) FormShow();
}

void TFzaloha::FormShow() { FitWindow(*this, QSize(480, 125)); }

void TFzaloha::suiButton1Click() {
  const std::string caption = Utf8ToCp1250(kCaption);
  // Without the main window there is no data directory to back up.
  if (!Form1) {
    ShowError(Utf8ToCp1250("Školní rok není zvolen."), caption);
    return;
  }
  BackupResult result;
  {
    // The working indicator lives only for the backup call, so it is gone before any message
    // appears.
    Tpracuji working(this);
    working.ShowWorking(caption);
    result = ZalohujData(FromQString(DirectoryEdit1->folder()), Form1->cestaDat, Today());
  }
  // On failure the dialog stays open, so the user can choose another folder and try again.
  if (!result.ok) {
    ShowError(result.error, caption);
    return;
  }
  ShowInfo(Utf8ToCp1250("Záloha dat byla úspěšně dokončena."), caption);
  accept();
}

void TFzaloha::suiButton2Click() { reject(); }

}  // namespace jidelna
