/*
 * Builds a modal message box from a Message: a style icon, a plain-text label and a centred row of
 * one to three buttons, where button n closes the dialog with result n. The constructor lays
 * everything out, fixes the dialog at its natural size and centres it on a screen.
 * QtMessageService::Show runs the dialog over the active window and returns exec()'s result;
 * ShowModal only runs the given window's own exec().
 */
#include "platform/qt/message_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/codec_qt.h"

namespace jidelna {
namespace {

QStyle::StandardPixmap IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QStyle::SP_MessageBoxInformation;
    case MessageIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Stop: return QStyle::SP_MessageBoxCritical;
    case MessageIcon::Question: return QStyle::SP_MessageBoxQuestion;
  }
  // Reached only for a value outside the four cases, which falls back to the information icon.
  return QStyle::SP_MessageBoxInformation;
}

// Texts break lines with "\n", some with "\r" or "\r\n".
QString DisplayText(const std::string& cp1250) {
  QString text = ToQString(cp1250);
  // Pairs go first: replacing lone '\r' first would turn each "\r\n" into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

MessageDialog::MessageDialog(const Message& message, QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQString(message.caption));
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(IconOf(message.icon), nullptr, this).pixmap(iconSize, iconSize));
  icon->setAlignment(Qt::AlignTop);

  auto* text = new QLabel(DisplayText(message.text), this);
  text->setObjectName(QStringLiteral("text"));
  // Plain text, so a message containing '<' or '&' is shown as written and not read as markup.
  text->setTextFormat(Qt::PlainText);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* body = new QHBoxLayout;
  body->addWidget(icon);
  body->addWidget(text, 1);

  auto* row = new QHBoxLayout;
  row->addStretch();
  std::vector<std::string> captions = message.buttons;
  if (captions.empty()) captions.push_back("OK");
  // No captions give a single OK, and extra ones are dropped: four captions leave the first three,
  // with results 1, 2 and 3.
  if (captions.size() > 3) captions.resize(3);
  for (size_t i = 0; i < captions.size(); ++i) {
    // Results start at 1 because exec() returns 0 when the dialog is rejected.
    int result = static_cast<int>(i) + 1;
    auto* button = new QPushButton(ToQString(captions[i]), this);
    button->setObjectName(QStringLiteral("button%1").arg(result));
    button->setAutoDefault(false);
    // Auto-default is off on every button, so Enter presses button 1, the only default.
    button->setDefault(i == 0);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    row->addWidget(button);
    buttons_.push_back(button);
  }
  row->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(row);
  // captions is never empty at this point, so front() exists.
  buttons_.front()->setFocus();

  adjustSize();
  setFixedSize(size());
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // Centred on the parent's screen, or on the primary one without a parent; with no screen at all
  // the dialog stays where Qt places it.
  if (screen) move(screen->availableGeometry().center() - rect().center());
}

QPushButton* MessageDialog::Button(int number) const {
  // Numbers outside 1..count give nullptr; the rest index buttons_ at number - 1.
  if (number < 1 || number > static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[number - 1];
}

int QtMessageService::Show(const Message& message) {
  MessageDialog dialog(message, QApplication::activeWindow());
  // Escape and the frame's close button reject, which is result 0 = kMessageClosed.
  return dialog.exec();
}

int QtMessageService::ShowModal(QDialog& window) { return window.exec(); }

}  // namespace jidelna
