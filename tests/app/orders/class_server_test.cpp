// The class grid's save asks the school's row on the private MariaDB server: its download and upload times
// and the hours in which the grid may be written.
#include "app/web/web_query.h"
#include "app/orders/class_cancellations.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

class ClassServerSaveTest : public testing_web::WebServerTest {
 protected:
  // Gives the connection the base fixture's settings before any test asks anything through query_.
  void SetUp() override {
    WebServerTest::SetUp();
    connection_.SetSettings(settings_);
  }
  // Passes a marker path that does not exist, so no marker is found; the day is fixed at 29
  // October 2026 and only the time varies.
  std::string Refusal(int hour, int minute) {
    return ClassGridSaveRefusal(std::filesystem::temp_directory_path() / "no_such_marker", keyText_, query_,
                                EncodeDateTime(2026, 10, 29, hour, minute, 0));
  }
  void SetSchool(const std::string& assignments) {
    admin_.Execute("UPDATE skola SET " + assignments + " WHERE ICO='" + keyText_ + "'");
  }

  // Declared before query_, which is built from it, so the connection exists first.
  WebConnection connection_;
  WebQuery query_{connection_};
};

TEST_F(ClassServerSaveTest, TheSchoolsHoursAndItsReceivedChangesDecide) {
  SetSchool("stop_od='07:00', stop_do='13:30', precteno='2026-10-29 08:00:00', poslzmena='2026-10-29 07:00:00', "
            "ZAPSANO='2026-10-28 15:00:00'");
  // The end of the window is inclusive: 13:30 passes and 13:31 is refused.
  EXPECT_EQ(Refusal(13, 30), "");
  EXPECT_EQ(Refusal(13, 31), Utf8ToCp1250("Nelze! Pouze v čase od 07:00 do 13:30"));

  // Only the named columns change, so the hours set above still hold and 10:00 lies inside them.
  SetSchool("poslzmena='2026-10-29 09:00:00'");
  EXPECT_EQ(Refusal(10, 0), Utf8ToCp1250("Na serveru jsou změny, proveďte příjem dat."));
  SetSchool("poslzmena=NULL, ZAPSANO='2026-10-29 09:30:00'");
  EXPECT_EQ(Refusal(10, 0), Utf8ToCp1250("Bylo odesláno na server, proveďte příjem dat."));
}

TEST_F(ClassServerSaveTest, WithoutTheSchoolsRowOrItsHoursEverySaveIsRefused) {
  // The fixture's row has no hours, so both are blank in the refusal, just as when the row is
  // gone.
  EXPECT_EQ(Refusal(10, 0), Utf8ToCp1250("Nelze! Pouze v čase od  do "));
  admin_.Execute("DELETE FROM skola WHERE ICO='" + keyText_ + "'");
  EXPECT_EQ(Refusal(10, 0), Utf8ToCp1250("Nelze! Pouze v čase od  do "));
}

}  // namespace
}  // namespace jidelna
