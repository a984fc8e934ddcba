// The posted-message transport and the scripts that carry answers back to the page.

#include <gtest/gtest.h>

#include "bridge/callback_script.h"
#include "bridge/message_transport.h"

namespace zora {
namespace {

using nlohmann::json;

// Each call builds a fresh object, so a test can erase or overwrite one key and leave the rest
// valid. There is no "document" key here, which is why the first parse below yields nullopt for
// it.
json validMessage() {
  return {{"cmd", "plugin:app|name"},
          {"callback", 1},
          {"error", 2},
          {"payload", {{"a", 1}}},
          {"options", {{"headers", {{"X-Thing", "v"}}}, {"customProtocolIpcBlocked", true}}},
          {"__NATIVE_INVOKE_KEY__", "key"}};
}

TEST(MessageTransport, ReadsAPostedCall) {
  auto call = parsePostedMessage(validMessage().dump(), "https://app.example/page");
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "plugin:app|name");
  EXPECT_EQ(call->callback, 1u);
  EXPECT_EQ(call->error, 2u);
  EXPECT_EQ(call->url, "https://app.example/page");
  EXPECT_EQ(call->invokeKey, "key");
  EXPECT_EQ(std::get<PageJson>(call->payload), PageJson({{"a", 1}}));
  // The header was posted as "X-Thing"; finding it as "x-thing" shows that the lookup ignores
  // case.
  EXPECT_EQ(call->headers.get("x-thing"), "v");
  EXPECT_EQ(call->document, std::nullopt);

  json withDocument = validMessage();
  // 4000000000 lies above the signed 32-bit limit of 2147483647 but below 2^32, so it comes back
  // intact only if the token is handled as unsigned.
  withDocument["document"] = 4000000000u;
  call = parsePostedMessage(withDocument.dump(), "https://app.example/page");
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->document, 4000000000u);
}

TEST(MessageTransport, RefusesMalformedMessages) {
  auto without = [](const char* key) {
    json m = validMessage();
    m.erase(key);
    return m.dump();
  };
  // Indexing with a JSON pointer creates a missing member, so "/document", absent from
  // validMessage, is added here while "/callback" is replaced.
  auto withValue = [](json::json_pointer at, json value) {
    json m = validMessage();
    m[at] = std::move(value);
    return m.dump();
  };
  // Each message has a single fault, so the expected text does not depend on the order of the
  // checks. "[1]" is valid JSON of the wrong shape and gets a type error; "{nope" fails before
  // that, in the JSON parser.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {without("__NATIVE_INVOKE_KEY__"), "missing field `__NATIVE_INVOKE_KEY__`"},
      {without("cmd"), "missing field `cmd`"},
      {without("payload"), "missing field `payload`"},
      {withValue(json::json_pointer("/callback"), "1"), "invalid type: string \"1\", expected u32"},
      {withValue(json::json_pointer("/error"), -1), "invalid value: integer `-1`, expected u32"},
      {withValue(json::json_pointer("/options/headers"), {{"Bad Name", "v"}}),
       "invalid header `Bad Name` `v`"},
      {withValue(json::json_pointer("/options/headers"), {{"X", "line\nbreak"}}),
       "invalid header `X` `line\nbreak`"},
      {withValue(json::json_pointer("/document"), "7"), "invalid type: string \"7\", expected u32"},
      {withValue(json::json_pointer("/options/customProtocolIpcBlocked"), "yes"),
       "invalid type: string \"yes\", expected a boolean"},
      {"[1]", "invalid type: sequence, expected a map"},
      {"{nope", "the message is not JSON"},
  };
  for (const auto& [text, error] : cases) {
    auto call = parsePostedMessage(text, "u");
    ASSERT_FALSE(call) << text;
    EXPECT_EQ(call.error(), error);
  }
}

// One value that is not a string empties the whole header map and the call still goes through.
// That differs from the test above, where a text header with a bad name or a line break refuses
// the message.
TEST(MessageTransport, AHeaderMapThatIsNotTextCountsAsEmpty) {
  json m = validMessage();
  m["options"]["headers"] = {{"X", 5}};
  auto call = parsePostedMessage(m.dump(), "u");
  ASSERT_TRUE(call);
  EXPECT_TRUE(call->headers.all().empty());
}

TEST(MessageTransport, ParseErrorsGoToTheConsole) {
  EXPECT_EQ(consoleErrorScript("missing field `cmd`"), R"(console.error("missing field `cmd`"))");
  // The text ends up inside a script, so quotes and line breaks must be escaped; a raw newline
  // would end the string literal and break the statement.
  EXPECT_EQ(consoleErrorScript("a \"quote\"\n"), R"(console.error("a \"quote\"\n"))");
}

TEST(CallbackScript, ValuesAreInsertedPlainOrAsJsonParse) {
  EXPECT_EQ(scriptValue(R"({"a":1})"), R"({"a":1})");
  EXPECT_EQ(scriptValue("\"text\""), "\"text\"");
  EXPECT_EQ(scriptValue("42"), "42");

  // Just above the threshold: JSON.parse with backslashes and single quotes escaped.
  std::string big = json({{"s", std::string(kLargeJsonThreshold, 'x') + "'\\"}}).dump();
  // The JSON around the x characters adds eleven more, which puts this object over the threshold.
  auto value = scriptValue(big);
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->starts_with("JSON.parse('{\"s\":\"xxx"));
  // The value ends in a quote and one backslash. JSON doubles the backslash, and the single-quoted
  // script literal doubles both again, giving four; the quote gets one backslash of its own.
  EXPECT_TRUE(value->ends_with("x\\'\\\\\\\\\"}')"));

  // Two brackets plus the digits make exactly kLargeJsonThreshold characters. The text stays
  // plain, so wrapping starts one character later.
  std::string atThreshold = "[" + std::string(kLargeJsonThreshold - 2, '1') + "]";
  EXPECT_EQ(scriptValue(atThreshold), atThreshold);
  // A long string is never wrapped.
  std::string longString = json(std::string(kLargeJsonThreshold * 2, 'y')).dump();
  EXPECT_EQ(scriptValue(longString), longString);
}

TEST(CallbackScript, AnswersGoToTheirCallback) {
  // Ids 7 and 8 are the success and error callbacks. The kind of the response picks which one the
  // script calls.
  EXPECT_NE(answerScript(CommandResponse::json("ok"), 7, 8).find("window[\"_7\"]"),
            std::string::npos);
  std::string error = answerScript(CommandResponse::error("no"), 7, 8);
  EXPECT_NE(error.find("window[\"_8\"]"), std::string::npos);
  EXPECT_NE(error.find("callback(\"no\")"), std::string::npos);
  // Raw bytes reach the page as an array of unsigned numbers: 250 must not turn into -6.
  EXPECT_NE(answerScript(CommandResponse::raw({1, 2, 250}), 7, 8).find("callback([1,2,250])"),
            std::string::npos);
  EXPECT_NE(callbackCall(9, "1").find("console.warn"), std::string::npos);
}

TEST(CallbackScript, AnAnswerForADocumentGoesThroughThePagesDeliveryWithItsToken) {
  // With a token the whole script is fixed: the token 42 first, then the callback id chosen by
  // success or failure, then the value. The optional chaining makes the script do nothing, rather
  // than throw, on a page that lacks the object or the function.
  EXPECT_EQ(answerScript(CommandResponse::json("ok"), 7, 8, 42),
            R"(window.__NATIVE_INTERNALS__?.deliverAnswer?.(42, 7, "ok");)");
  EXPECT_EQ(answerScript(CommandResponse::error("no"), 7, 8, 42),
            R"(window.__NATIVE_INTERNALS__?.deliverAnswer?.(42, 8, "no");)");
}

}  // namespace
}  // namespace zora
