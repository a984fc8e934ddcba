// The check's answer: exactly these keys in this order, and the display form of the date.

#include "services/updater/metadata.h"

#include <gtest/gtest.h>

namespace zora::services::updater {
namespace {

// Compares the complete dump() text of the metadata, so key order, nulls and number format are
// pinned together, first without an update and then for a registered one with and without its
// optional fields.
TEST(UpdaterMetadata, WithoutAnUpdate) {
  EXPECT_EQ(noUpdateMetadata().dump(),
            R"({"rid":null,"available":false,"currentVersion":"","version":"","date":null,)"
            R"("body":null,"rawJson":null})");
}

TEST(UpdaterMetadata, ForARegisteredUpdate) {
  UpdateData update{
      .currentVersion = "1.0.0",
      .version = "1.0.1",
      .date = rfc3339::DateTime::parse("2024-03-01T08:05:09.120+08:00").value(),
      .body = "notes",
      .downloadUrl = "https://d.example/p.tar.gz",
      .signature = "c2ln",
      .rawJson = nlohmann::json::parse(R"({"version":"v1.0.1","b":[1],"a":null})"),
  };
  // 4294967295 is the largest 32-bit unsigned value, so a rid that went through a signed int would
  // print as -1. In the date the hour 08 becomes 8, .120 becomes .12 and the offset gains seconds.
  EXPECT_EQ(updateMetadata(4294967295u, update).dump(),
            R"({"rid":4294967295,"available":true,"currentVersion":"1.0.0","version":"1.0.1",)"
            R"("date":"2024-03-01 8:05:09.12 +08:00:00","body":"notes",)"
            R"("rawJson":{"a":null,"b":[1],"version":"v1.0.1"}})");

  // An absent date or body must still appear as null, not drop its key.
  update.date.reset();
  update.body.reset();
  EXPECT_EQ(updateMetadata(7, update).dump(),
            R"({"rid":7,"available":true,"currentVersion":"1.0.0","version":"1.0.1",)"
            R"("date":null,"body":null,"rawJson":{"a":null,"b":[1],"version":"v1.0.1"}})");
}

}  // namespace
}  // namespace zora::services::updater
