#pragma once
// Every key of jidelna.ini in one place: its section and name, and the default each reader uses when the
// key (or the whole file) is missing. Sections are window class names; keys that a window's form storage
// writes are "<component>_<property>". Readers use these constants or the accessors in app/settings/settings.h.
//
// Texts are cp1250. No password has a default here: [LogON] FTPpassword and the web database password
// come only from the settings file that the installation provides.

namespace jidelna::settings {

struct SettingKey {
  const char* section;
  const char* key;
};

// --- [TFdenik]: serving days and meal settings, written by that window's form storage ----------------
// Captions of the price components CENA1..CENA7: "suiEdit<n>_Text", n = 1..7; default "cena <n>".
inline constexpr const char* kDenik = "TFdenik";
inline constexpr const char* kPriceCaptionKeyFormat = "suiEdit%d_Text";
inline constexpr const char* kPriceCaptionDefaultFormat = "cena %d";
inline constexpr int kPriceComponents = 7;
// Meals also on Saturday and Sunday; "True" means yes, default no (start-up).
inline constexpr SettingKey kWeekendMeals{kDenik, "suiCheckBoxVikennd_Checked"};
// Names of meal kinds 1..6: "suiEditJ<n>_Text". Each reader has its own default (MealNameUse).
inline constexpr const char* kMealNameKeyFormat = "suiEditJ%d_Text";
inline constexpr int kMealKindSlots = 6;
// Number of meal kinds per day, 1..5; start-up reads the text (default "1"), the web upload the integer 1.
inline constexpr SettingKey kMealCount{kDenik, "suiSpinEditPocetJidel_Value"};
inline constexpr const char* kMealCountDefault = "1";
// Colours of meal kinds 1..6: "suiColorBox<n>_Selected", a colour number; the diner card reads 1..5 with
// the system window colour as default.
inline constexpr const char* kMealColourKeyFormat = "suiColorBox%d_Selected";
inline constexpr int kSystemWindowColour = static_cast<int>(0x80000005u);
// VAT basis: 0 ordered ("Objednáno", the default), 1 issued ("Vydáno").
inline constexpr SettingKey kVatBasis{kDenik, "suiComboBoxDPH_ItemIndex"};
inline constexpr int kVatBasisDefault = 0;
// Meal kind whose rows carry the other prices; the calculation reads it as text, default "1".
inline constexpr SettingKey kOtherPricesMealKind{kDenik, "suiSpinEditCisloJidla_Value"};
inline constexpr const char* kOtherPricesMealKindDefault = "1";
// Number of alternatives offered for meal kinds 1..6 (0..5): "suiSpinEditVybJ<n>_Value", default 0.
inline constexpr const char* kAlternativesKeyFormat = "suiSpinEditVybJ%d_Value";
inline constexpr int kAlternativesDefault = 0;

// --- [TFskola]: school, bank and payment-file settings, written by that window's form storage --------
inline constexpr const char* kSkola = "TFskola";
// School name (first address line): bank and savings-bank files "nazev skoly", web upload "adr1".
inline constexpr SettingKey kSchoolName{kSkola, "suiEdit1_Text"};
inline constexpr const char* kSchoolNameDefaultBankFiles = "nazev skoly";
inline constexpr const char* kSchoolNameDefaultWeb = "adr1";
// Second address line: web upload, default "adr2".
inline constexpr SettingKey kSchoolAddress2{kSkola, "suiEdit2_Text"};
inline constexpr const char* kSchoolAddress2DefaultWeb = "adr2";
inline constexpr SettingKey kPostcode{kSkola, "suiEdit3_Text"};  // report templates only
inline constexpr SettingKey kTown{kSkola, "suiEdit4_Text"};      // report templates only
// School's account, "<account>/<bank code>"; bank collection file, default "ucet/banka".
inline constexpr SettingKey kSchoolAccount{kSkola, "suiEdit5_Text"};
inline constexpr const char* kAccountDefault = "ucet/banka";
inline constexpr SettingKey kBankName{kSkola, "suiEdit6_Text"};  // not read by code
// Savings-bank collection account; empty = savings-bank payments not used. Start-up default empty,
// savings-bank file default kAccountDefault.
inline constexpr SettingKey kSavingsBankAccount{kSkola, "suiEdit7_Text"};
// Due day of the month, default "15".
inline constexpr SettingKey kDueDay{kSkola, "suiNumberEdit1_Text"};
inline constexpr const char* kDueDayDefault = "15";
// Number of the last savings-bank file, default "1"; the savings-bank window writes the next number.
inline constexpr SettingKey kLastSavingsBankFile{kSkola, "suiNumberEdit2_Text"};
inline constexpr const char* kLastSavingsBankFileDefault = "1";
// The school's customer number at the savings bank (5 digits).
inline constexpr SettingKey kSavingsBankCustomer{kSkola, "suiNumberEdit3_Text"};
inline constexpr const char* kSavingsBankCustomerDefault = "00000";
// Largest number of order rows per bank collection file, read as an integer, default 180.
inline constexpr SettingKey kBankFileMaxRows{kSkola, "suiNumberEdit4_Text"};
inline constexpr int kBankFileMaxRowsDefault = 180;
// Name stem of the postal payment files, default "*" (every file).
inline constexpr SettingKey kPostalFileStem{kSkola, "suiEdit8_Text"};
inline constexpr const char* kPostalFileStemDefault = "*";
// The school's organisation number (IČO), key of every row on the web server; empty = no web functions.
inline constexpr SettingKey kOrganisationNumber{kSkola, "suiEdit9_Text"};
// Diners paying from one account share one order row when exactly "True"; default "False".
inline constexpr SettingKey kSumAccounts{kSkola, "suiCheckBoxSumarizovatUcty_Checked"};

// --- [TFrok]: the chosen school year, written by the school-year window --------------------------------
// Index 0..6 = 2007-2008 .. 2013-2014, as decimal text; readers' default "1" (2008-2009).
inline constexpr SettingKey kSchoolYearIndex{"TFrok", "suiComboBox1_ItemIndex"};
inline constexpr const char* kSchoolYearIndexDefault = "1";
// The chosen school year as text, "2013-2014"; written only.
inline constexpr SettingKey kSchoolYearText{"TFrok", "SkolniRok"};

// --- [Lusena]: prepared outside the program, read only ----------------------------------------------
// Folder of the companion terminal program, ending in "\"; empty = no terminals.
inline constexpr SettingKey kTerminalFolder{"Lusena", "cesta"};

// --- [LogON]: the update server, prepared outside the program, read only ---------------------------
inline constexpr SettingKey kFtpHost{"LogON", "FTP"};
inline constexpr const char* kFtpHostDefault = "";  // the installation's file names the server
inline constexpr SettingKey kFtpUser{"LogON", "FTPuser"};
inline constexpr const char* kFtpUserDefault = "kalvio";
inline constexpr SettingKey kFtpPassword{"LogON", "FTPpassword"};  // no default: only the file holds it
inline constexpr SettingKey kFtpPort{"LogON", "FTPport"};
inline constexpr const char* kFtpPortDefault = "21";
// Passive mode unless exactly "False".
inline constexpr SettingKey kFtpPassive{"LogON", "FTPpassive"};
inline constexpr const char* kFtpPassiveDefault = "True";

// --- [WebDB]: the web site's database, prepared by the installation, read only ----------------------
// Host, Port, Database, User, Password: see app/web/web_settings.h (no password default either).
// The web password of a diner saved without one; only the installation's file holds it (default empty).
inline constexpr SettingKey kNewDinerWebPassword{"WebDB", "NewDinerPassword"};

// --- Keys of the form storage (app/settings/form_storage.h) -------------------------------------------------
// Every form-storage section holds FormVersion; sections whose window stores its placement also hold
// Flags, ShowCmd, PixelsPerInch, MinMaxPos, NormPos and Visible. The folder windows keep
// "DirectoryEdit1_Text" in [TFbanka], [TFsporo], [TFzbanky] and [TFslozen]; [TFzaloha] also
// "DirectoryEdit1_InitialDir"; [TFtisksl] "suiComboBox1_ItemIndex"; [TFvypnepla]
// "suiCheckBox1_Checked".."suiCheckBox5_Checked".
inline constexpr const char* kFormVersionKey = "FormVersion";

}  // namespace jidelna::settings
