/*
 * Fills a combo box with the system window colour and sixteen fixed colours, each item holding its
 * colour number as item data and a small painted swatch as its icon. Selected reads that number
 * back, and SetSelected finds it among the items or appends a new item for it. ToQColor turns a
 * number into a QColor, and every negative number becomes the application palette's base colour.
 */
#include "platform/qt/colour_box.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace jidelna {

namespace {

struct NamedColour {
  int number;
  const char* name;  // UTF-8
};

// The system window colour and the sixteen colours of the standard palette.
const NamedColour kColours[] = {
    {ColourBox::kWindowColour, "Barva okna"}, {0x000000, "Černá"},     {0x000080, "Kaštanová"},
    {0x008000, "Zelená"},                     {0x008080, "Olivová"},   {0x800000, "Námořnická"},
    {0x800080, "Fialová"},                    {0x808000, "Modrozelená"}, {0x808080, "Šedá"},
    {0xC0C0C0, "Stříbrná"},                   {0x0000FF, "Červená"},   {0x00FF00, "Limetková"},
    {0x00FFFF, "Žlutá"},                      {0xFF0000, "Modrá"},     {0xFF00FF, "Purpurová"},
    {0xFFFF00, "Azurová"},                    {0xFFFFFF, "Bílá"},
};

}  // namespace

ColourBox::ColourBox(QWidget* parent) : QComboBox(parent) {
  for (const NamedColour& c : kColours) AddColour(c.number, QString::fromUtf8(c.name));
  SetSelected(kWindowColour);
}

QColor ColourBox::ToQColor(int colour) {
  if (colour < 0) return QApplication::palette().color(QPalette::Base);
  // The number is 0x00BBGGRR, so the low byte is red: 0x0000FF gives QColor(255, 0, 0) and
  // 0xFF0000 gives QColor(0, 0, 255).
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void ColourBox::AddColour(int colour, const QString& name) {
  QPixmap swatch(16, 12);
  swatch.fill(ToQColor(colour));
  addItem(QIcon(swatch), name, colour);
}

// With no current item the window colour is reported, so a caller always gets a number that
// ToQColor can paint.
int ColourBox::Selected() const { return currentIndex() < 0 ? kWindowColour : currentData().toInt(); }

void ColourBox::SetSelected(int colour) {
  int index = findData(colour);
  if (index < 0) {
    const QColor c = ToQColor(colour);
    // An unknown system colour is labelled with its decimal number, and an unknown fixed colour
    // with QColor's "#rrggbb" name.
    AddColour(colour, colour < 0 ? QString::number(colour) : c.name());
    index = count() - 1;
  }
  setCurrentIndex(index);
}

QColor ColourBox::Colour() const { return ToQColor(Selected()); }

}  // namespace jidelna
